// SPDX-License-Identifier: GPL-3.0-or-later
// Test helper, a Windows console program run under the same Wine server as
// the program: finds a top-level window by its caption and reports where it
// is, or posts it a message, so a script can photograph and drive dialogs.
//
//   wine-window rect CAPTION            prints "x y width height"
//   wine-window post CAPTION MSG WPARAM posts MSG (numbers in any C base)
//   wine-window wait CAPTION SECONDS    exit 0 once the window exists
//   wine-window text CAPTION ID         prints a control's text (UTF-8)
//   wine-window hold CAPTION            keeps a hidden window of that caption
//                                       until the Wine server ends it
#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The caption as typed: argv is in the ANSI code page, which need not hold it.
std::wstring WideArgument(int index)
{
    int count = 0;
    LPWSTR* args = CommandLineToArgvW(GetCommandLineW(), &count);
    std::wstring arg = args && index < count ? args[index] : L"";
    LocalFree(args);
    return arg;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: wine-window rect|post|wait|text|hold CAPTION ...\n");
        return 2;
    }
    const std::string command = argv[1];
    const std::wstring caption = WideArgument(2);
    if (command == "hold") {
        // The desktop stays open while this window exists, so the Wine
        // processes behind it are started once, by this program, and not by
        // each test that comes and goes.
        if (!CreateWindowW(L"STATIC", caption.c_str(), WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                           nullptr, nullptr))
            return 1;
        MSG msg;
        while (GetMessageW(&msg, nullptr, 0, 0) > 0)
            DispatchMessageW(&msg);
        return 0;
    }
    if (command == "wait" && argc == 4) {
        const DWORD until = GetTickCount() + static_cast<DWORD>(std::atoi(argv[3]) * 1000);
        while (!FindWindowW(nullptr, caption.c_str())) {
            if (static_cast<LONG>(GetTickCount() - until) >= 0)
                return 1;
            Sleep(100);
        }
        return 0;
    }
    HWND window = FindWindowW(nullptr, caption.c_str());
    if (!window) {
        std::fprintf(stderr, "wine-window: no window \"%s\"\n", argv[2]);
        return 1;
    }
    if (command == "rect") {
        RECT r;
        GetWindowRect(window, &r);
        std::printf("%ld %ld %ld %ld\n", r.left, r.top, r.right - r.left, r.bottom - r.top);
        return 0;
    }
    if (command == "text" && argc == 4) {
        wchar_t text[256] = {};
        GetDlgItemTextW(window, std::atoi(argv[3]), text, 256);
        char utf8[1024] = {};
        WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, sizeof utf8, nullptr, nullptr);
        std::printf("%s\n", utf8);
        return 0;
    }
    if (command == "post" && argc == 5) {
        const UINT msg = static_cast<UINT>(std::strtoul(argv[3], nullptr, 0));
        const WPARAM wParam = static_cast<WPARAM>(std::strtoul(argv[4], nullptr, 0));
        return PostMessageW(window, msg, wParam, 0) ? 0 : 1;
    }
    std::fprintf(stderr, "wine-window: unknown command %s\n", argv[1]);
    return 2;
}
