// SPDX-License-Identifier: GPL-3.0-or-later
// The Win32 backend's entry points: dialogs, services and the application.
#include "platform/win32/Win32Api.h"
#include "platform/win32/Win32Dialog.h"
#include "platform/win32/Win32Services.h"
#include "platform/win32/Win32Settings.h"
#include "platform/win32/Win32Support.h"

#include <shellapi.h>

namespace sylmor::platform::detail {

// Joins the framework to its Win32 implementations: it creates dialog peers, hands out the service
// objects and runs the application body followed by the thread's message loop.
std::unique_ptr<DialogPeer> CreateDialogPeer(const DialogTemplate& tmpl, DialogPeer* owner,
                                             DialogSink* sink)
{
    return std::make_unique<win32::DialogPeerImpl>(tmpl, owner, sink);
}

// The services are function statics, so the returned pointers stay valid after the call and every
// call hands out the same objects.
Services BackendServices()
{
    static win32::MessageBoxService messageBox;
    static win32::BeepService beep;
    static win32::TimerService timers;
    static win32::FileDialogService fileDialog;
    static win32::ThreadService threads;
    static win32::SettingsService settings;
    Services services{&messageBox, &beep, &timers, &fileDialog, &win32::TheWaveOutService()};
    services.threads = &threads;
    services.settings = &settings;
    return services;
}

int RunBackendApplication(int, char**, ApplicationBody body, void* context)
{
    // argv is in the ANSI code page, which cannot hold every file name.
    std::vector<std::string> args;
    // Starts at 1 to skip the program name: a count of 3 gives two arguments. If the split fails,
    // the body runs with none.
    int count = 0;
    if (wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count)) {
        for (int i = 1; i < count; ++i)
            args.push_back(win32::Narrow(wide[i]));
        ::LocalFree(wide);
    }
    // A body that returns false ends the program with 0, without a message loop.
    if (!body(context, std::move(args)))
        return 0;
    ::MSG msg;
    // GetMessageW gives 0 for WM_QUIT and -1 on error; both end the loop.
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    return static_cast<int>(msg.wParam);
}

}  // namespace sylmor::platform::detail
