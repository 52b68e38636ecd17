// SPDX-License-Identifier: GPL-3.0-or-later
// The Win32 backend on real windows (Wine's null display under CTest): the
// templates of res/ as system controls, trackbar limits beyond 16 bits and
// its scroll codes, the system menu, posted and device messages in order,
// timers, held kill-focus reports, the icons, the progress bar, and work on
// other threads reporting back.
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "platform/DataExchange.h"
#include "platform/ProgressDialog.h"
#include "platform/SliderCtrl.h"
#include "platform/WaveOut.h"
#include "platform/WorkerThread.h"
#include "res/Resources.h"
// After every framework header: windows.h's macros would rename them.
#include "platform/detail/IconImages.h"
#include "platform/win32/Win32Api.h"
#include "platform/win32/Win32Settings.h"
#include "platform/win32/Win32Support.h"

#include <gtest/gtest.h>

namespace sylmor::platform::win32 {
namespace {

constexpr UINT kRun = WM_USER + 77;
constexpr UINT kWatchdog = 999;

// Runs a test body inside a real modal dialog, once its window is up.
class ProbeDialog : public CDialog {
public:
    explicit ProbeDialog(const DialogTemplate& tmpl) : CDialog(tmpl) {}

    std::function<void()> onInit;
    std::function<void(ProbeDialog&)> body;
    std::vector<std::pair<UINT, UINT>> commands;  // id, code
    std::vector<UINT> sysCommands;
    std::vector<UINT> timers;
    std::vector<std::tuple<UINT, WPARAM, LPARAM>> defaults;  // what reached DefWindowProc
    struct Scroll {
        UINT code;
        CSliderCtrl* sender;
    };
    std::vector<Scroll> scrolls;
    bool initDone = false;

    ::HWND Hwnd() const
    {
        auto* peer = static_cast<detail::DialogPeer*>(Peer());
        return peer ? static_cast<::HWND>(peer->NativeWindow()) : nullptr;
    }
    using CDialog::DefWindowProc;

protected:
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        if (onInit)
            onInit();
        SetTimer(kWatchdog, 10000);
        PostMessage(kRun);
        initDone = true;
        return TRUE;
    }
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        if (msg == kRun) {
            if (body)
                body(*this);
            EndDialog(IDOK);
            return 0;
        }
        return CDialog::WindowProc(msg, wParam, lParam);
    }
    void OnOK() override {}  // Enter must not end the probe
    BOOL OnCommand(UINT id, UINT code) override
    {
        commands.push_back({id, code});
        return CDialog::OnCommand(id, code);
    }
    void OnSysCommand(UINT id, LPARAM lParam) override
    {
        sysCommands.push_back(id);
        CDialog::OnSysCommand(id, lParam);
    }
    void OnTimer(UINT id) override
    {
        if (id == kWatchdog) {
            ADD_FAILURE() << "the dialog was still open after ten seconds";
            EndDialog(IDCANCEL);
            return;
        }
        timers.push_back(id);
    }
    void OnVScroll(UINT code, UINT pos, CSliderCtrl* sender) override
    {
        scrolls.push_back({code, sender});
        CDialog::OnVScroll(code, pos, sender);
    }
    LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        defaults.emplace_back(msg, wParam, lParam);
        return CDialog::DefWindowProc(msg, wParam, lParam);
    }
};

// Dispatches messages until done() holds or the time is up.
bool PumpUntil(const std::function<bool()>& done, int milliseconds = 3000)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        ::MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // As the modal loop does: keys go to the dialog manager first.
            ::HWND dialog = msg.hwnd ? ::GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
            if (dialog && ::IsDialogMessageW(dialog, &msg))
                continue;
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        ::Sleep(1);
    }
    return true;
}

void PumpAll()
{
    PumpUntil([] { return false; }, 50);
}

int RunModal(ProbeDialog& dialog)
{
    const int result = dialog.DoModal();
    EXPECT_TRUE(dialog.initDone) << "the dialog never came up";
    return result;
}

std::wstring ClassOf(::HWND w)
{
    wchar_t name[64] = {};
    ::GetClassNameW(w, name, 64);
    return name;
}

std::wstring TextOf(::HWND w)
{
    wchar_t text[256] = {};
    ::GetWindowTextW(w, text, 256);
    return text;
}

class Win32Backend : public ::testing::Test {
protected:
    void SetUp() override { SetResources(&res::Resources()); }
    void TearDown() override { SetResources(nullptr); }
};

// Every control of the main window, in template order, as the dialog
// manager made it: class, place in dialog units, text and the styles the
// window relies on; the tab order; the window's own frame.
TEST_F(Win32Backend, MainWindowTemplateBecomesTheSystemsControls)
{
    const DialogTemplate& tmpl = res::MainDialog();
    ProbeDialog dialog(tmpl);
    dialog.body = [&](ProbeDialog& d) {
        ::HWND hwnd = d.Hwnd();
        ASSERT_NE(hwnd, nullptr);
        EXPECT_EQ(TextOf(hwnd), L"Sylmor 1.0");
        const ::LONG style = ::GetWindowLongW(hwnd, GWL_STYLE);
        EXPECT_TRUE(style & WS_MINIMIZEBOX);
        EXPECT_TRUE(style & WS_SYSMENU);
        EXPECT_FALSE(style & WS_MAXIMIZEBOX);
        EXPECT_FALSE(style & WS_THICKFRAME);

        std::vector<::HWND> children;
        for (::HWND w = ::GetWindow(hwnd, GW_CHILD); w; w = ::GetWindow(w, GW_HWNDNEXT))
            children.push_back(w);
        ASSERT_EQ(children.size(), tmpl.controls.size());
        std::vector<int> tabStops;
        for (std::size_t i = 0; i < children.size(); ++i) {
            const ControlTemplate& c = tmpl.controls[i];
            ::HWND w = children[i];
            SCOPED_TRACE("control " + std::to_string(i) + ", id " + std::to_string(c.id));
            EXPECT_EQ(::GetDlgCtrlID(w), c.id);
            // The dialog manager maps place and size each on its own.
            ::RECT expected{c.x, c.y, c.cx, c.cy};
            ::MapDialogRect(hwnd, &expected);
            expected.right += expected.left;
            expected.bottom += expected.top;
            ::RECT actual;
            ::GetWindowRect(w, &actual);
            ::MapWindowPoints(nullptr, hwnd, reinterpret_cast<::POINT*>(&actual), 2);
            EXPECT_EQ(
                std::make_tuple(actual.left, actual.top, actual.right, actual.bottom),
                std::make_tuple(expected.left, expected.top, expected.right, expected.bottom));
            const ::LONG s = ::GetWindowLongW(w, GWL_STYLE);
            EXPECT_EQ((s & WS_DISABLED) != 0, (c.style & ControlStyle::Disabled) != 0);
            if (s & WS_TABSTOP)
                tabStops.push_back(c.id);
            switch (c.kind) {
            case ControlKind::Trackbar:
                EXPECT_EQ(ClassOf(w), L"msctls_trackbar32");
                EXPECT_EQ(s & (TBS_VERT | TBS_BOTH | TBS_AUTOTICKS),
                          TBS_VERT | TBS_BOTH | TBS_AUTOTICKS);
                break;
            case ControlKind::Edit:
                EXPECT_EQ(ClassOf(w), L"Edit");
                // A dialog turns an edit's border into the sunken edge.
                EXPECT_TRUE((s & WS_BORDER) ||
                            (::GetWindowLongW(w, GWL_EXSTYLE) & WS_EX_CLIENTEDGE));
                EXPECT_TRUE(s & ES_AUTOHSCROLL || c.id == 1003);
                break;
            case ControlKind::CheckBox:
                EXPECT_EQ(ClassOf(w), L"Button");
                EXPECT_EQ(s & BS_TYPEMASK, BS_AUTOCHECKBOX);
                EXPECT_EQ(TextOf(w), L"W\u0142\u0105cz");
                break;
            case ControlKind::GroupBox:
                EXPECT_EQ(s & BS_TYPEMASK, BS_GROUPBOX);
                break;
            case ControlKind::DefPushButton:
                EXPECT_EQ(s & BS_TYPEMASK, BS_DEFPUSHBUTTON);
                break;
            case ControlKind::PushButton:
                EXPECT_EQ(s & BS_TYPEMASK, BS_PUSHBUTTON);
                break;
            case ControlKind::StaticText:
                EXPECT_EQ(ClassOf(w), L"Static");
                break;
            default:
                break;
            }
        }
        const ::LONG duration = ::GetWindowLongW(::GetDlgItem(hwnd, 1003), GWL_STYLE);
        EXPECT_EQ(duration & (ES_NUMBER | ES_CENTER | ES_MULTILINE),
                  ES_NUMBER | ES_CENTER | ES_MULTILINE);
        EXPECT_TRUE(::GetWindowLongW(::GetDlgItem(hwnd, 1059), GWL_STYLE) & ES_RIGHT);
        ::HWND remaining = ::GetDlgItem(hwnd, 1082);
        EXPECT_TRUE((::GetWindowLongW(remaining, GWL_STYLE) & WS_BORDER) ||
                    (::GetWindowLongW(remaining, GWL_EXSTYLE) & WS_EX_CLIENTEDGE));
        EXPECT_EQ(TextOf(::GetDlgItem(hwnd, 1082)), L"00:00");

        // The dialog manager's tab order is the template's, from the first
        // generator's box to "Koniec"; the focus starts on that box.
        std::vector<int> walked;
        ::HWND first = ::GetNextDlgTabItem(hwnd, nullptr, FALSE);
        for (::HWND w = first; w && walked.size() < tabStops.size();
             w = ::GetNextDlgTabItem(hwnd, w, FALSE))
            walked.push_back(::GetDlgCtrlID(w));
        std::vector<int> enabledTabStops;
        for (int id : tabStops)
            if (::IsWindowEnabled(::GetDlgItem(hwnd, id)))
                enabledTabStops.push_back(id);
        walked.resize(enabledTabStops.size());
        EXPECT_EQ(walked, enabledTabStops);
        EXPECT_EQ(::GetDlgCtrlID(::GetFocus()), 1004);
    };
    EXPECT_EQ(RunModal(dialog), IDOK);
}

// The layout was made for MS Sans Serif. Where the installed font is wider,
// a text on one line grows to show all of it, from the side its alignment
// keeps; a text with room for more lines, or one that fits, stays as laid out.
TEST_F(Win32Backend, OneLineStaticShowsItsWholeTextFromTheSideItKeeps)
{
    const std::string wide = "Czas trwania: tyle minut";  // far beyond 20 units in any font
    enum class Kept { Left, Centre, Right, Everything };
    const struct Row {
        const char* name;
        int id;
        std::string text;
        int cy;
        unsigned style;
        Kept kept;
    } rows[] = {
        {"left", 101, wide, 8, ControlStyle::AlignLeft, Kept::Left},
        {"centred", 102, wide, 8, ControlStyle::AlignCenter, Kept::Centre},
        {"right", 103, wide, 8, ControlStyle::AlignRight, Kept::Right},
        {"bordered", 104, wide, 12, ControlStyle::Border, Kept::Left},
        {"room for lines", 105, wide, 24, 0, Kept::Everything},
        {"fits", 106, "ok", 8, 0, Kept::Everything},
        {"set later", 107, "", 8, ControlStyle::AlignCenter, Kept::Centre},
    };
    DialogTemplate t;
    t.id = 9101;
    t.cx = 200;
    t.cy = 150;
    t.caption = "Teksty";
    t.fontName = "MS Sans Serif";
    t.style = DialogStyle::Popup | DialogStyle::Caption;
    int y = 4;
    for (const Row& r : rows) {
        t.controls.push_back({r.id, ControlKind::StaticText, r.text, 80, y, 20, r.cy, r.style});
        y += r.cy + 4;
    }
    ProbeDialog dialog(t);
    dialog.body = [&](ProbeDialog& d) {
        ::HWND hwnd = d.Hwnd();
        d.SetDlgItemText(107, wide);
        // The text's width, measured here in the dialog's own font.
        ::HDC dc = ::GetDC(hwnd);
        const ::HGDIOBJ old =
            ::SelectObject(dc, reinterpret_cast<::HFONT>(::SendMessageW(hwnd, WM_GETFONT, 0, 0)));
        ::SIZE extent{};
        const std::wstring text = Widen(wide);
        ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
        ::SelectObject(dc, old);
        ::ReleaseDC(hwnd, dc);
        for (const Row& r : rows) {
            SCOPED_TRACE(r.name);
            const ControlTemplate& c = *t.Find(r.id);
            ::RECT laid{c.x, c.y, c.cx, c.cy};
            ::MapDialogRect(hwnd, &laid);
            laid.right += laid.left;
            laid.bottom += laid.top;
            ::HWND w = ::GetDlgItem(hwnd, r.id);
            ::RECT now, client;
            ::GetWindowRect(w, &now);
            ::MapWindowPoints(nullptr, hwnd, reinterpret_cast<::POINT*>(&now), 2);
            ::GetClientRect(w, &client);
            EXPECT_EQ(now.top, laid.top);
            EXPECT_EQ(now.bottom, laid.bottom);
            switch (r.kept) {
            case Kept::Left:
                EXPECT_EQ(now.left, laid.left);
                break;
            case Kept::Centre:
                EXPECT_LE(std::abs((now.left + now.right) - (laid.left + laid.right)), 1);
                break;
            case Kept::Right:
                EXPECT_EQ(now.right, laid.right);
                break;
            case Kept::Everything:
                EXPECT_EQ(now.left, laid.left);
                EXPECT_EQ(now.right, laid.right);
                continue;
            }
            EXPECT_GE(client.right, extent.cx);
        }
    };
    EXPECT_EQ(RunModal(dialog), IDOK);
}

// Frequency limits are tenths of a hertz, 200000 for 20 kHz: the trackbar
// must hold them whole. Keys make the scroll codes, from the slider the
// framework binds to the control.
TEST_F(Win32Backend, TrackbarHoldsLimitsBeyondSixteenBitsAndReportsItsScrollCodes)
{
    ProbeDialog dialog(res::MainDialog());
    dialog.body = [](ProbeDialog& d) {
        auto* slider = dynamic_cast<CSliderCtrl*>(d.GetDlgItem(1000));
        ASSERT_NE(slider, nullptr);
        ::HWND w = ::GetDlgItem(d.Hwnd(), 1000);
        slider->SetRange(1000, 200000);
        slider->SetPageSize(10000);
        slider->SetPos(150000);
        EXPECT_EQ(slider->GetPos(), 150000);
        EXPECT_EQ(::SendMessageW(w, TBM_GETRANGEMAX, 0, 0), 200000);
        slider->SetPos(300000);
        EXPECT_EQ(slider->GetPos(), 200000);
        slider->SetPos(0);
        EXPECT_EQ(slider->GetPos(), 1000);

        const struct {
            ::WPARAM key;
            UINT code;
            std::int32_t pos;
        } keys[] = {
            {VK_DOWN, SB_LINEDOWN, 1001},  {VK_UP, SB_LINEUP, 1000},
            {VK_NEXT, SB_PAGEDOWN, 11000}, {VK_PRIOR, SB_PAGEUP, 1000},
            {VK_END, SB_BOTTOM, 200000},   {VK_HOME, SB_TOP, 1000},
        };
        for (const auto& k : keys) {
            d.scrolls.clear();
            ::SendMessageW(w, WM_KEYDOWN, k.key, 0);
            ::SendMessageW(w, WM_KEYUP, k.key, static_cast<::LPARAM>(0xC0000000u));
            ASSERT_EQ(d.scrolls.size(), 2u) << "key " << k.key;
            EXPECT_EQ(d.scrolls[0].code, k.code);
            EXPECT_EQ(d.scrolls[0].sender, slider);
            EXPECT_EQ(d.scrolls[1].code, SB_ENDSCROLL);
            EXPECT_EQ(slider->GetPos(), k.pos);
        }
    };
    EXPECT_EQ(RunModal(dialog), IDOK);
}

// The entry the program appends goes to the real system menu, after the
// system's own; choosing it, low bits and all, reaches OnSysCommand.
TEST_F(Win32Backend, SystemMenuCarriesTheProgramsEntry)
{
    ProbeDialog dialog(res::MainDialog());
    dialog.onInit = [&dialog] {
        CMenu* menu = dialog.GetSystemMenu(FALSE);
        ASSERT_NE(menu, nullptr);
        menu->AppendMenu(MF_SEPARATOR);
        menu->AppendMenu(MF_STRING, 16, "&O programie...");
    };
    dialog.body = [](ProbeDialog& d) {
        ::HMENU menu = ::GetSystemMenu(d.Hwnd(), FALSE);
        ASSERT_NE(menu, nullptr);
        const int n = ::GetMenuItemCount(menu);
        ASSERT_GE(n, 3);
        EXPECT_EQ(::GetMenuItemID(menu, n - 1), 16u);
        wchar_t text[64] = {};
        ::GetMenuStringW(menu, static_cast<::UINT>(n - 1), text, 64, MF_BYPOSITION);
        EXPECT_STREQ(text, L"&O programie...");
        EXPECT_TRUE(::GetMenuState(menu, static_cast<::UINT>(n - 2), MF_BYPOSITION) & MF_SEPARATOR);
        // Opening the menu again must not add the entry twice.
        ::SendMessageW(d.Hwnd(), WM_INITMENUPOPUP, reinterpret_cast<::WPARAM>(menu),
                       MAKELPARAM(0, TRUE));
        EXPECT_EQ(::GetMenuItemCount(menu), n);

        ::SendMessageW(d.Hwnd(), WM_SYSCOMMAND, 16, 0);
        ::SendMessageW(d.Hwnd(), WM_SYSCOMMAND, 31, 0);
        EXPECT_EQ(d.sysCommands, (std::vector<UINT>{16, 31}));
    };
    EXPECT_EQ(RunModal(dialog), IDOK);
}

// The program's posts and the wave device's notifications share one queue:
// they arrive in the order they were made, the device's with the
// framework's handle (none for a device it does not know).
TEST_F(Win32Backend, PostedAndDeviceMessagesArriveInOrder)
{
    ProbeDialog dialog(res::AboutDialog());
    dialog.body = [](ProbeDialog& d) {
        d.defaults.clear();
        EXPECT_TRUE(d.PostMessage(WM_USER + 1, 10, 20));
        ASSERT_TRUE(::PostMessageW(d.Hwnd(), MM_WOM_DONE, 0x1234, 0x5678));
        EXPECT_TRUE(d.PostMessage(WM_USER + 2, 30, 40));
        EXPECT_TRUE(d.defaults.empty()) << "posted messages arrive later";
        ASSERT_TRUE(PumpUntil([&] { return d.defaults.size() >= 3; }));
        using M = std::tuple<UINT, WPARAM, LPARAM>;
        EXPECT_EQ(d.defaults, (std::vector<M>{M{WM_USER + 1, 10, 20}, M{MM_WOM_DONE, 0, 0x5678},
                                              M{WM_USER + 2, 30, 40}}));
    };
    EXPECT_EQ(RunModal(dialog), IDOK);
}

// The device is never asked to play PCM whose block alignment or byte rate
// is not what its channels and sample size make: such a format is refused at
// once, as the Linux backend refuses it, and nothing is posted.
TEST_F(Win32Backend, WaveOutputRefusesInconsistentPcm)
{
    ProbeDialog dialog(res::AboutDialog());
    dialog.body = [](ProbeDialog& d) {
        struct Case {
            const char* name;
            std::uint16_t blockAlign;
            std::uint32_t bytesPerSecond;
        };
        // 16-bit stereo at 44100 frames a second takes 4 and 176400.
        for (const Case& c : {Case{"block_of_one_channel", 2, 176400},
                              Case{"block_and_rate_of_one_channel", 2, 88200},
                              Case{"rate_of_one_channel", 4, 88200}}) {
            WAVEFORMATEX format;
            format.nChannels = 2;
            format.wBitsPerSample = 16;
            format.nSamplesPerSec = 44100;
            format.nBlockAlign = c.blockAlign;
            format.nAvgBytesPerSec = c.bytesPerSecond;
            HWAVEOUT device = nullptr;
            EXPECT_EQ(waveOutOpen(&device, WAVE_MAPPER, &format, &d, CALLBACK_WINDOW),
                      WAVERR_BADFORMAT)
                << c.name;
            EXPECT_EQ(device, nullptr) << c.name;
        }
        d.defaults.clear();
        PumpAll();
        for (const auto& [msg, wParam, lParam] : d.defaults)
            EXPECT_NE(msg, MM_WOM_OPEN);
    };
    EXPECT_EQ(RunModal(dialog), IDOK);
}

TEST_F(Win32Backend, TimerTicksUntilKilled)
{
    ProbeDialog dialog(res::AboutDialog());
    dialog.body = [](ProbeDialog& d) {
        EXPECT_EQ(d.SetTimer(7, 10), 7u);
        EXPECT_TRUE(PumpUntil([&] { return d.timers.size() >= 2; }));
        EXPECT_TRUE(d.KillTimer(7));
        EXPECT_FALSE(d.KillTimer(7));
        const std::size_t ticks = d.timers.size();
        PumpUntil([] { return false; }, 60);
        EXPECT_EQ(d.timers.size(), ticks);
    };
    EXPECT_EQ(RunModal(dialog), IDOK);
}

// An edit reports that it was left once the focus has arrived elsewhere, not
// while it moves; while the framework moves the focus back after a refused
// entry it does not report at all.
TEST_F(Win32Backend, LeavingAnEditIsReportedAfterTheFocusHasMoved)
{
    ProbeDialog dialog(res::MainDialog());
    dialog.body = [](ProbeDialog& d) {
        auto killFocusOf = [&d](UINT id) {
            int n = 0;
            for (auto [cid, code] : d.commands)
                n += cid == id && code == EN_KILLFOCUS;
            return n;
        };
        d.GotoDlgCtrl(d.GetDlgItem(1059));
        PumpAll();
        d.commands.clear();
        d.GetDlgItem(1060)->SetFocus();
        EXPECT_EQ(killFocusOf(1059), 0) << "reported while the focus was moving";
        PumpAll();
        EXPECT_EQ(killFocusOf(1059), 1);
        EXPECT_EQ(::GetDlgCtrlID(::GetFocus()), 1060);

        d.commands.clear();
        auto* peer = static_cast<detail::DialogPeer*>(d.Peer());
        peer->SetQuietFocus(true);
        d.GotoDlgCtrl(d.GetDlgItem(1059));
        peer->SetQuietFocus(false);
        PumpAll();
        EXPECT_EQ(killFocusOf(1060), 0);
    };
    EXPECT_EQ(RunModal(dialog), IDOK);
}

// Keys as the user presses them, through the dialog manager: Enter in any
// edit, the multi-line duration box included, is PLAY; Tab leaves that box
// for the next tab stop that is enabled.
TEST_F(Win32Backend, EnterInAnEditPressesTheDefaultButtonAndTabMovesOn)
{
    ProbeDialog dialog(res::MainDialog());
    dialog.body = [](ProbeDialog& d) {
        auto press = [&d](int id, ::WPARAM key) {
            ::HWND w = ::GetDlgItem(d.Hwnd(), id);
            d.GotoDlgCtrl(d.GetDlgItem(id));
            PumpAll();
            d.commands.clear();
            ::PostMessageW(w, WM_KEYDOWN, key, 1);
            ::PostMessageW(w, WM_KEYUP, key, static_cast<::LPARAM>(0xC0000001u));
            PumpAll();
        };
        auto pressedPlay = [&d] {
            for (auto [id, code] : d.commands)
                if (id == IDOK && code == BN_CLICKED)
                    return true;
            return false;
        };
        for (int id : {1059, 1060, 1061, 1003}) {
            press(id, VK_RETURN);
            EXPECT_TRUE(pressedPlay()) << "Enter in edit " << id;
        }
        ::SetWindowTextW(::GetDlgItem(d.Hwnd(), 1003), L"30");
        press(1003, VK_TAB);
        EXPECT_EQ(::GetDlgCtrlID(::GetFocus()), 1072);
        EXPECT_EQ(TextOf(::GetDlgItem(d.Hwnd(), 1003)), L"30") << "Tab went into the box";
    };
    EXPECT_EQ(RunModal(dialog), IDOK);
}

// Icon 128 as the window's icons, the drag icon, and the picture drawn with
// its transparent corners.
TEST_F(Win32Backend, IconsComeFromTheResourceImages)
{
    ProbeDialog dialog(res::MainDialog());
    HICON icon = LoadIcon(res::IDR_MAINFRAME);
    ASSERT_NE(icon, nullptr);
    dialog.body = [icon](ProbeDialog& d) {
        d.SetIcon(icon, TRUE);
        d.SetIcon(icon, FALSE);
        const ::LRESULT big = ::SendMessageW(d.Hwnd(), WM_GETICON, ICON_BIG, 0);
        EXPECT_NE(big, 0);
        EXPECT_NE(::SendMessageW(d.Hwnd(), WM_GETICON, ICON_SMALL, 0), 0);
        EXPECT_EQ(::SendMessageW(d.Hwnd(), WM_QUERYDRAGICON, 0, 0), big);
    };
    EXPECT_EQ(RunModal(dialog), IDOK);

    const IconImage* image = detail::PickImage(icon, 32);
    ASSERT_NE(image, nullptr);
    ::HICON native = CreateNativeIcon(*image);
    ASSERT_NE(native, nullptr);
    ::HDC screen = ::GetDC(nullptr);
    ::HDC dc = ::CreateCompatibleDC(screen);
    ::HBITMAP canvas = ::CreateCompatibleBitmap(screen, 32, 32);
    ::ReleaseDC(nullptr, screen);
    ::HGDIOBJ old = ::SelectObject(dc, canvas);
    for (::COLORREF background : {RGB(255, 0, 255), RGB(0, 255, 0)}) {
        ::HBRUSH brush = ::CreateSolidBrush(background);
        ::RECT all{0, 0, 32, 32};
        ::FillRect(dc, &all, brush);
        ::DeleteObject(brush);
        ASSERT_TRUE(::DrawIconEx(dc, 0, 0, native, 32, 32, 0, nullptr, DI_NORMAL));
        for (auto [x, y] :
             {std::pair{0, 0}, std::pair{16, 16}, std::pair{31, 31}, std::pair{5, 16}}) {
            const std::uint32_t argb = image->argb[static_cast<std::size_t>(y) * 32 + x];
            const ::COLORREF want = (argb >> 24) == 0
                                        ? background
                                        : RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
            EXPECT_EQ(::GetPixel(dc, x, y), want) << "pixel " << x << "," << y;
        }
    }
    ::SelectObject(dc, old);
    ::DeleteObject(canvas);
    ::DeleteDC(dc);
    ::DestroyIcon(native);
}

// The progress control of the common controls, with 32-bit limits.
TEST_F(Win32Backend, ProgressBarIsTheSystemsProgressControl)
{
    DialogTemplate t;
    t.cx = 200;
    t.cy = 60;
    t.caption = "Próba";
    t.style = DialogStyle::Popup | DialogStyle::Caption;
    t.controls = {{50, ControlKind::ProgressBar, "", 7, 7, 186, 10, 0}};
    ProbeDialog dialog(t);
    dialog.body = [](ProbeDialog& d) {
        ::HWND w = ::GetDlgItem(d.Hwnd(), 50);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(ClassOf(w), L"msctls_progress32");
        CProgressCtrl bar;
        d.BindControl(50, bar);
        bar.SetRange32(0, 100000);
        EXPECT_EQ(::SendMessageW(w, PBM_GETRANGE, FALSE, 0), 100000);
        EXPECT_EQ(bar.SetPos(75000), 0);
        EXPECT_EQ(bar.GetPos(), 75000);
        bar.SetPos(150000);
        EXPECT_EQ(bar.GetPos(), 100000);
    };
    EXPECT_EQ(RunModal(dialog), IDOK);
}

// What a worker posts reaches the window on the thread that owns it, in
// order, through the message-only window of the backend's thread service.
TEST_F(Win32Backend, WorkerMessagesArriveOnTheWindowsThreadInOrder)
{
    ProbeDialog dialog(res::AboutDialog());
    std::thread::id workThread;
    dialog.body = [&](ProbeDialog& d) {
        d.defaults.clear();
        CWorkerThread worker;
        ASSERT_TRUE(worker.Start(&d, WM_USER + 9, [&](CWorkerThread::Context& context) {
            workThread = std::this_thread::get_id();
            for (WPARAM i = 0; i < 100; ++i)
                context.Post(WM_USER + 8, i);
        }));
        ASSERT_TRUE(PumpUntil([&] { return !worker.IsRunning(); }));
        std::vector<std::tuple<UINT, WPARAM, LPARAM>> expected;
        for (WPARAM i = 0; i < 100; ++i)
            expected.emplace_back(WM_USER + 8, i, 0);
        expected.emplace_back(WM_USER + 9, 0, 0);
        EXPECT_EQ(d.defaults, expected);
    };
    EXPECT_EQ(RunModal(dialog), IDOK);
    EXPECT_NE(workThread, std::this_thread::get_id());
}

// Clicks "Anuluj" of the progress dialog once it is up, from the modal loop.
void CALLBACK ClickAnuluj(::HWND, ::UINT, ::UINT_PTR, ::DWORD)
{
    if (::HWND w = ::FindWindowW(nullptr, L"Próba postępu"))
        ::SendMessageW(w, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                       reinterpret_cast<::LPARAM>(::GetDlgItem(w, IDCANCEL)));
}

// The progress dialog on system windows: it follows the work to its end, and
// its "Anuluj" closes it at once, while a work that pays no heed still runs;
// the work is told to stop and its thread is joined when it has ended.
TEST_F(Win32Backend, ProgressDialogRunsAndStopsItsWork)
{
    std::atomic<int> steps{0};
    CProgressDialog finished("Próba postępu", "Praca", [&](CProgressDialog::Work& work) {
        for (int i = 1; i <= 10; ++i) {
            work.Progress(i, 10);
            ++steps;
        }
    });
    EXPECT_EQ(finished.DoModal(), IDOK);
    EXPECT_EQ(steps, 10);

    std::atomic<bool> open{false};
    std::atomic<bool> returned{false};
    std::atomic<bool> letGo{false};
    CProgressDialog endless("Próba postępu", "Praca", [&](CProgressDialog::Work& work) {
        while (!work.Cancelled())
            ::Sleep(1);
        for (int waited = 0; !open && waited < 5000; ++waited)
            ::Sleep(1);
        letGo = open.load();
        returned = true;
    });
    const ::UINT_PTR timer = ::SetTimer(nullptr, 0, 30, &ClickAnuluj);
    EXPECT_EQ(endless.DoModal(), IDCANCEL);
    ::KillTimer(nullptr, timer);
    EXPECT_FALSE(returned) << "the dialog waited for the work";
    open = true;
    EXPECT_TRUE(PumpUntil([] { return CWorkerThread::AbandonedCount() == 0; }))
        << "the work's thread was not joined";
    EXPECT_TRUE(returned);
    EXPECT_TRUE(letGo) << "the work gave up waiting for the test";
}

// What a run keeps is in the registry for the next one (a service made
// anew), where a user or an administrator would look: a key per section
// under the root, REG_SZ values in UTF-16.
TEST(UserSettings, KeptInTheRegistryForTheNextRun)
{
    const wchar_t* root = L"Software\\Sylmor-test";
    ::RegDeleteTreeW(HKEY_CURRENT_USER, root);
    {
        SettingsService settings(root);
        EXPECT_FALSE(settings.Read("Foldery/programy").has_value());
        EXPECT_TRUE(settings.Write("Foldery/programy", "C:\\Użytkownicy\\łucja\\Muzyka"));
        EXPECT_TRUE(settings.Write("Foldery/eksport", "C:\\x"));
        EXPECT_TRUE(settings.Write("Foldery/eksport", "D:\\nowy"));
    }
    SettingsService next(root);
    EXPECT_EQ(next.Read("Foldery/programy").value_or("?"), "C:\\Użytkownicy\\łucja\\Muzyka");
    EXPECT_EQ(next.Read("Foldery/eksport").value_or("?"), "D:\\nowy");

    wchar_t text[64] = {};
    ::DWORD bytes = sizeof text;
    ::DWORD type = 0;
    ASSERT_EQ(::RegGetValueW(HKEY_CURRENT_USER, L"Software\\Sylmor-test\\Foldery", L"programy",
                             RRF_RT_ANY, &type, text, &bytes),
              ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<::DWORD>(REG_SZ));
    EXPECT_EQ(std::wstring(text), std::wstring(L"C:\\U\u017cytkownicy\\\u0142ucja\\Muzyka"));
    ::RegDeleteTreeW(HKEY_CURRENT_USER, root);
}

}  // namespace
}  // namespace sylmor::platform::win32
