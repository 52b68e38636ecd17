// SPDX-License-Identifier: GPL-3.0-or-later
// The widget-test driver over real Win32 dialogs: the controls are found by
// id and worked with the messages the system itself would send for mouse
// and keyboard; the modal helpers poll from thread timers, which every modal
// loop (dialogs, message boxes, file dialogs) dispatches.
#include "platform/testing/DialogDriver.h"
#include "platform/win32/Win32Api.h"
#include "platform/win32/Win32Dialog.h"
#include "platform/win32/Win32Support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>

namespace sylmor::platform::testing {
namespace {

using win32::DialogPeerImpl;

constexpr int kFileNameCombo = 0x047C;  // cmb13
constexpr int kFileNameEdit = 0x0480;   // edt1
// The id a message box gives its text; OnNextMessageBox both recognises a message box by it and
// reads the text through it.
constexpr int kMessageBoxText = 0xFFFF;

// Thread timers with a closure each; a closure may kill its own timer.
std::map<::UINT_PTR, std::function<void()>>& Polls()
{
    // Keyed by the timer id the system hands out; an entry lives from StartPoll to StopPoll.
    static std::map<::UINT_PTR, std::function<void()>> polls;
    return polls;
}

void CALLBACK OnPoll(::HWND, ::UINT, ::UINT_PTR id, ::DWORD)
{
    // KillTimer does not take back a WM_TIMER that is already queued, so a call may still come for
    // a poll that was stopped; its id is gone from the map and the call is ignored.
    auto it = Polls().find(id);
    if (it == Polls().end())
        return;
    std::function<void()> poll = it->second;  // the closure may erase itself
    poll();
}

::UINT_PTR StartPoll(int ms, std::function<void()> poll)
{
    // Without a window the system ignores the id passed in and picks its own, so the returned one
    // is the only way to name the timer. It is 0 on failure; then nothing is stored, and
    // StopPoll(0) does nothing.
    const ::UINT_PTR id = ::SetTimer(nullptr, 0, static_cast<::UINT>(ms), &OnPoll);
    if (id)
        Polls()[id] = std::move(poll);
    return id;
}

void StopPoll(::UINT_PTR id)
{
    if (!id)
        return;
    ::KillTimer(nullptr, id);
    Polls().erase(id);
}

// Polls until find() gives something or the time is up, then runs steps once.
template <class T>
void RunWhenFound(std::function<T*()> find, std::function<void(T*)> steps, int timeoutMs,
                  const char* what)
{
    // The closure has to stop its own timer, but the id is known only once StartPoll has returned.
    // The shared cell is filled then, in time for the first tick, as ticks come only through a
    // message loop.
    auto id = std::make_shared<::UINT_PTR>(0);
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    *id = StartPoll(2, [id, find, steps, until, what] {
        // The search comes before the look at the clock, so a window that is there on the first
        // tick after the deadline still counts as found.
        T* found = find();
        if (!found && std::chrono::steady_clock::now() < until)
            return;
        // Stopped before the steps run: they pump messages themselves, and a live timer would
        // enter this closure again and run the steps a second time. Erasing the map entry here is
        // possible because OnPoll runs a copy.
        StopPoll(*id);
        if (!found) {
            ADD_FAILURE() << what << " did not appear";
            return;
        }
        steps(found);
    });
}

// Searches the live peers from the end of the list, so of several dialogs that are up the last
// listed wins. Null when none is up.
DialogPeerImpl* TopDialog()
{
    const auto& live = DialogPeerImpl::Live();
    for (auto it = live.rbegin(); it != live.rend(); ++it)
        if ((*it)->IsUp())
            return *it;
    return nullptr;
}

bool IsOurDialog(::HWND w)
{
    for (DialogPeerImpl* peer : DialogPeerImpl::Live())
        if (peer->Handle() == w)
            return true;
    return false;
}

// Carried through the LPARAM of the enumeration: accept goes in, found comes out and stays null
// when no window passes.
struct Search {
    bool (*accept)(::HWND);
    ::HWND found;
};

::BOOL CALLBACK Consider(::HWND w, ::LPARAM l)
{
    auto* s = reinterpret_cast<Search*>(l);
    wchar_t name[16] = {};
    ::GetClassNameW(w, name, 16);
    // #32770 is the window class of system dialogs, message boxes included. A longer class name is
    // cut to 15 characters, which still cannot equal these six. Framework dialogs are ruled out by
    // handle, whatever their class.
    if (std::wstring(name) == L"#32770" && ::IsWindowVisible(w) && !IsOurDialog(w) &&
        s->accept(w)) {
        s->found = w;
        // Ends the enumeration, so the first match is kept.
        return FALSE;
    }
    return TRUE;
}

// A dialog-class window of this thread that is not one of the framework's.
::HWND FindSystemDialog(bool (*accept)(::HWND))
{
    Search search{accept, nullptr};
    ::EnumThreadWindows(::GetCurrentThreadId(), &Consider, reinterpret_cast<::LPARAM>(&search));
    return search.found;
}

void CloseTopModal()
{
    // A system dialog is looked for before the framework's own, since a message box or file dialog
    // normally lies over the dialog that opened it. One call deals with one layer; the watchdog in
    // RunModalWith comes back for the next.
    if (::HWND box = FindSystemDialog([](::HWND) { return true; })) {
        ::SendMessageW(box, WM_COMMAND, IDCANCEL, 0);
        ::SendMessageW(box, WM_COMMAND, IDOK, 0);
        return;
    }
    if (DialogPeerImpl* top = TopDialog())
        top->End(IDCANCEL);
}

std::string TextOf(::HWND w)
{
    if (!w)
        return {};
    // The length leaves out the terminator and may be more than the real one, so the buffer gets n
    // + 1 characters and the count GetWindowTextW returns decides how much is converted.
    const int n = ::GetWindowTextLengthW(w);
    std::wstring text(static_cast<std::size_t>(n) + 1, L'\0');
    const int got = ::GetWindowTextW(w, text.data(), n + 1);
    return win32::Narrow(text.c_str(), got);
}

::WPARAM VirtualKey(Key key)
{
    switch (key) {
    case Key::Enter:
        return VK_RETURN;
    case Key::Escape:
        return VK_ESCAPE;
    // Both directions are the same key; PressKey adds the Shift state that tells them apart.
    case Key::Tab:
    case Key::BackTab:
        return VK_TAB;
    case Key::Space:
        return VK_SPACE;
    case Key::Up:
        return VK_UP;
    case Key::Down:
        return VK_DOWN;
    case Key::PageUp:
        return VK_PRIOR;
    case Key::PageDown:
        return VK_NEXT;
    case Key::Home:
        return VK_HOME;
    case Key::End:
        return VK_END;
    }
    return 0;
}

DialogPeerImpl* PeerOf(void* peer) { return static_cast<DialogPeerImpl*>(peer); }

}  // namespace

void ProcessEvents(int ms)
{
    const auto drain = [] {
        ::MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // Keys go to the dialog manager first, as in a modal loop.
            ::HWND root = msg.hwnd ? ::GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
            // A true result means the dialog manager has handled the message, and dispatching it
            // too would handle it twice. Thread timer messages have no window, so they fall
            // through to the dispatch below, which calls OnPoll.
            if (root && IsOurDialog(root) && ::IsDialogMessageW(root, &msg))
                continue;
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    };
    // Twice: what the window does with a feeder's news may give it more work.
    Settle();
    drain();
    Settle();
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    // Drains at least once, even for 0 ms. A longer wait sleeps 1 ms each round, so it does not
    // spin while timers and posted messages keep being served.
    do {
        drain();
        if (ms > 0)
            ::Sleep(1);
    } while (std::chrono::steady_clock::now() < until);
}

// The peer is read once. A driver made while the dialog has none stays without one, and DialogOf
// and ControlOf then give null.
DialogDriver::DialogDriver(CDialog& dialog) : m_peer(dialog.Peer()) {}

namespace {
::HWND DialogOf(void* peer) { return peer ? PeerOf(peer)->Handle() : nullptr; }
::HWND ControlOf(void* peer, int id)
{
    ::HWND dialog = DialogOf(peer);
    return dialog ? ::GetDlgItem(dialog, id) : nullptr;
}
}  // namespace

bool DialogDriver::HasControl(int id) const { return ControlOf(m_peer, id) != nullptr; }
std::string DialogDriver::Text(int id) const { return TextOf(ControlOf(m_peer, id)); }
bool DialogDriver::IsEnabled(int id) const
{
    ::HWND w = ControlOf(m_peer, id);
    return w && ::IsWindowEnabled(w);
}
bool DialogDriver::HasFocus(int id) const
{
    ::HWND w = ControlOf(m_peer, id);
    return w && ::GetFocus() == w;
}
int DialogDriver::FocusedId() const
{
    ::HWND focus = ::GetFocus();
    ::HWND dialog = DialogOf(m_peer);
    // 0 stands for no focus, focus in another window and focus on the dialog window itself.
    // IsChild holds for deeper descendants too, and then it is their own id that is returned.
    return focus && dialog && ::IsChild(dialog, focus) ? ::GetDlgCtrlID(focus) : 0;
}
bool DialogDriver::IsChecked(int id) const
{
    // Only the checked state counts; the indeterminate state of a three-state box gives false.
    return ::SendMessageW(ControlOf(m_peer, id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}
std::string DialogDriver::SelectedText(int id) const
{
    ::HWND w = ControlOf(m_peer, id);
    if (!w)
        return {};
    ::DWORD start = 0, end = 0;
    ::SendMessageW(w, EM_GETSEL, reinterpret_cast<::WPARAM>(&start),
                   reinterpret_cast<::LPARAM>(&end));
    // EM_GETSEL counts UTF-16 units, so the text is widened again before it is cut: in żółw a
    // selection from 1 to 3 gives ół.
    const std::wstring text = win32::Widen(TextOf(w));
    // Equal ends mean a bare caret. The second test keeps substr within the text.
    if (start >= end || end > text.size())
        return {};
    return win32::Narrow(text.substr(start, end - start));
}
int DialogDriver::SliderPos(int id) const
{
    return static_cast<int>(::SendMessageW(ControlOf(m_peer, id), TBM_GETPOS, 0, 0));
}
int DialogDriver::SliderMinimum(int id) const
{
    return static_cast<int>(::SendMessageW(ControlOf(m_peer, id), TBM_GETRANGEMIN, 0, 0));
}
int DialogDriver::SliderMaximum(int id) const
{
    return static_cast<int>(::SendMessageW(ControlOf(m_peer, id), TBM_GETRANGEMAX, 0, 0));
}
int DialogDriver::SliderPageStep(int id) const
{
    return static_cast<int>(::SendMessageW(ControlOf(m_peer, id), TBM_GETPAGESIZE, 0, 0));
}
int DialogDriver::ProgressPos(int id) const
{
    return static_cast<int>(::SendMessageW(ControlOf(m_peer, id), PBM_GETPOS, 0, 0));
}
int DialogDriver::ProgressMaximum(int id) const
{
    // FALSE asks for the upper limit of the range; TRUE would give the lower one.
    return static_cast<int>(::SendMessageW(ControlOf(m_peer, id), PBM_GETRANGE, FALSE, 0));
}
// The control's outer rectangle in client pixels of the dialog. Both corners are mapped from the
// screen in one call; a missing control gives an empty rectangle.
PixelRect DialogDriver::Geometry(int id) const
{
    ::HWND w = ControlOf(m_peer, id);
    if (!w)
        return {};
    ::RECT r;
    ::GetWindowRect(w, &r);
    ::MapWindowPoints(nullptr, DialogOf(m_peer), reinterpret_cast<::POINT*>(&r), 2);
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}
int DialogDriver::InkPixels(int id) const
{
    const PixelRect r = Geometry(id);
    // Three pixels are left out on each side to skip the frame, so a 50 x 20 control is counted
    // over 44 x 14 pixels, and one of 6 or less in either direction has no inside.
    if (r.width <= 6 || r.height <= 6)
        return 0;
    // From the window's own surface, as painted, so that a sibling drawn
    // over the control counts as it looks. The frame is darker than the inside.
    ::HWND dialog = DialogOf(m_peer);
    ::HDC window = ::GetDC(dialog);
    ::HDC dc = ::CreateCompatibleDC(window);
    ::HBITMAP canvas = ::CreateCompatibleBitmap(window, r.width - 6, r.height - 6);
    ::HGDIOBJ old = ::SelectObject(dc, canvas);
    ::BitBlt(dc, 0, 0, r.width - 6, r.height - 6, window, r.x + 3, r.y + 3, SRCCOPY);
    ::ReleaseDC(dialog, window);
    int ink = 0;
    for (int y = 0; y < r.height - 6; ++y)
        for (int x = 0; x < r.width - 6; ++x) {
            const ::COLORREF c = ::GetPixel(dc, x, y);
            // Brightness from 0 to 255 with weights that add up to 1000; the comparison adds 1 for
            // each pixel below 200. Pure red gives 76 and is ink, yellow gives 225 and is not.
            ink += (GetRValue(c) * 299 + GetGValue(c) * 587 + GetBValue(c) * 114) / 1000 < 200;
        }
    ::SelectObject(dc, old);
    ::DeleteObject(canvas);
    ::DeleteDC(dc);
    return ink;
}

int DialogDriver::ClientWidth() const
{
    ::RECT r{};
    ::GetClientRect(DialogOf(m_peer), &r);
    return r.right;
}
int DialogDriver::ClientHeight() const
{
    ::RECT r{};
    ::GetClientRect(DialogOf(m_peer), &r);
    return r.bottom;
}
// Four horizontal and eight vertical dialog units make one base unit each, so mapping a 4 x 8
// rectangle yields the base units in pixels.
BaseUnits DialogDriver::Units() const
{
    ::RECT r{0, 0, 4, 8};
    ::MapDialogRect(DialogOf(m_peer), &r);
    return {r.right, r.bottom};
}
std::string DialogDriver::Title() const { return TextOf(DialogOf(m_peer)); }
bool DialogDriver::IsResizable() const
{
    return ::GetWindowLongW(DialogOf(m_peer), GWL_STYLE) & WS_THICKFRAME;
}
bool DialogDriver::HasMaximizeButton() const
{
    return ::GetWindowLongW(DialogOf(m_peer), GWL_STYLE) & WS_MAXIMIZEBOX;
}
bool DialogDriver::IsVisible() const
{
    ::HWND dialog = DialogOf(m_peer);
    return dialog && ::IsWindowVisible(dialog);
}
// The dialog manager's order: the tab stops in creation order, disabled ones
// included (Tab passes over those only while they are disabled).
std::vector<int> DialogDriver::TabOrder() const
{
    std::vector<int> order;
    ::HWND dialog = DialogOf(m_peer);
    for (::HWND w = dialog ? ::GetWindow(dialog, GW_CHILD) : nullptr; w;
         w = ::GetWindow(w, GW_HWNDNEXT))
        if (::GetWindowLongW(w, GWL_STYLE) & WS_TABSTOP)
            order.push_back(::GetDlgCtrlID(w));
    return order;
}

void DialogDriver::Focus(int id)
{
    ::HWND w = ControlOf(m_peer, id);
    if (!w)
        return;
    // A push button that takes the focus becomes the default one for the
    // time, which the dialog manager arranges; other controls just take it.
    if (::SendMessageW(w, WM_GETDLGCODE, 0, 0) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))
        ::SendMessageW(DialogOf(m_peer), WM_NEXTDLGCTL, reinterpret_cast<::WPARAM>(w), TRUE);
    else
        ::SetFocus(w);
    // Lets the dialog react to the focus change before the caller's next step.
    ProcessEvents();
}

// Replaces the whole content: everything is selected first, so the first character typed
// overwrites the old text.
void DialogDriver::Type(int id, const std::string& text)
{
    ::HWND w = ControlOf(m_peer, id);
    if (!w)
        return;
    // The focus comes before the selection, because handlers that run on the focus change could
    // alter a selection made earlier.
    Focus(id);
    ::SendMessageW(w, EM_SETSEL, 0, -1);
    const std::wstring wide = win32::Widen(text);
    // With no character to overwrite the selection, a single backspace deletes it.
    if (wide.empty())
        ::PostMessageW(w, WM_CHAR, VK_BACK, 1);
    for (wchar_t c : wide)
        ::PostMessageW(w, WM_CHAR, static_cast<::WPARAM>(c), 1);
    ProcessEvents();
}

// The release runs the click's handler inside SendMessageW. If that handler opens a modal dialog,
// this call returns only after the dialog has closed, so OnNextModal and its kin must be set up
// before the click.
void DialogDriver::Click(int id)
{
    ::HWND w = ControlOf(m_peer, id);
    // The system gives a disabled window no mouse input, but messages sent straight to it would
    // arrive, so the test is made here.
    if (!w || !::IsWindowEnabled(w))
        return;
    // Press and release apart, as a real click: what the press sets off (the
    // focus leaving an edit) is handled before the release clicks.
    ::RECT r;
    ::GetClientRect(w, &r);
    // The client rectangle starts at 0,0, so half of its far corner is the centre: 37,11 for a
    // button of 75 x 23.
    const ::LPARAM centre = MAKELPARAM(r.right / 2, r.bottom / 2);
    ::SendMessageW(w, WM_LBUTTONDOWN, MK_LBUTTON, centre);
    ProcessEvents();
    ::SendMessageW(w, WM_LBUTTONUP, 0, centre);
    ProcessEvents();
}

namespace {
// The key is posted, not sent, so that it passes through the loop in ProcessEvents, where the
// dialog manager sees Tab, Enter and Escape before the control does.
void PressKey(::HWND target, Key key)
{
    if (!target)
        return;
    const ::WPARAM vk = VirtualKey(key);
    ::BYTE state[256];
    const bool shifted = key == Key::BackTab;
    if (shifted) {
        ::GetKeyboardState(state);
        // The high bit marks a key as down. The dialog manager reads Shift when it handles the
        // Tab, so the bit must stay set until ProcessEvents has returned.
        state[VK_SHIFT] |= 0x80;
        ::SetKeyboardState(state);
    }
    ::PostMessageW(target, WM_KEYDOWN, vk, 1);
    ::PostMessageW(target, WM_KEYUP, vk, static_cast<::LPARAM>(0xC0000001u));
    ProcessEvents();
    if (shifted) {
        ::GetKeyboardState(state);
        // Clears only the down bit, in a state read afresh, so that other changes made while the
        // key was handled are kept.
        state[VK_SHIFT] &= 0x7F;
        ::SetKeyboardState(state);
    }
}
}  // namespace

void DialogDriver::Press(Key key)
{
    ::HWND dialog = DialogOf(m_peer);
    ::HWND focus = ::GetFocus();
    // With the focus elsewhere the key goes to the dialog window itself.
    PressKey(focus && dialog && ::IsChild(dialog, focus) ? focus : dialog, key);
}

void DialogDriver::PressOn(int id, Key key)
{
    Focus(id);
    // Goes to the control even if a handler moved the focus on; a missing control is passed as
    // null and ignored.
    PressKey(ControlOf(m_peer, id), key);
}

namespace {
// The thumb's centre for a position, found by putting the thumb there; the
// thumb's rectangle follows only a position set with a redraw.
::POINT ThumbCentreAt(::HWND w, int position)
{
    // The position is put back before returning. TBM_SETPOS does not notify the parent, so the
    // dialog does not take the detour for a user's move.
    const ::LRESULT saved = ::SendMessageW(w, TBM_GETPOS, 0, 0);
    ::SendMessageW(w, TBM_SETPOS, TRUE, position);
    ::RECT thumb{};
    ::SendMessageW(w, TBM_GETTHUMBRECT, 0, reinterpret_cast<::LPARAM>(&thumb));
    ::SendMessageW(w, TBM_SETPOS, TRUE, saved);
    return {(thumb.left + thumb.right) / 2, (thumb.top + thumb.bottom) / 2};
}
}  // namespace

// Drags along the vertical axis at the thumb's own x. For positions 20 and 50 the mouse goes to
// the height of 20, then of 50, and is released there; with no positions it is a press and release
// on the spot.
void DialogDriver::Drag(int id, const std::vector<int>& positions)
{
    ::HWND w = ControlOf(m_peer, id);
    if (!w)
        return;
    const int now = static_cast<int>(::SendMessageW(w, TBM_GETPOS, 0, 0));
    const ::POINT start = ThumbCentreAt(w, now);
    ::PostMessageW(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(start.x, start.y));
    // The slider has to take the press and begin tracking before the first move arrives.
    ProcessEvents();
    for (int position : positions) {
        const ::POINT p = ThumbCentreAt(w, position);
        ::PostMessageW(w, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(start.x, start.y + (p.y - start.y)));
        // Each move is handled before the next thumb centre is measured, so the dialog reacts to
        // every position in turn.
        ProcessEvents();
    }
    ::POINT end = positions.empty() ? start : ThumbCentreAt(w, positions.back());
    ::PostMessageW(w, WM_LBUTTONUP, 0, MAKELPARAM(start.x, end.y));
    ProcessEvents();
}

// Positive notches turn the wheel away from the user; -2 becomes a delta of -240 in the high word.
// Unlike the button messages, this one carries screen coordinates, hence the window rectangle.
void DialogDriver::Wheel(int id, int notches)
{
    ::HWND w = ControlOf(m_peer, id);
    if (!w)
        return;
    ::RECT r;
    ::GetWindowRect(w, &r);
    ::PostMessageW(w, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<short>(notches * WHEEL_DELTA)),
                   MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    ProcessEvents();
}

// Clicks where the thumb's centre would be at one end of the range, the low end for nearTop. The
// thumb must stand away from that end, or the click lands on it and not on the channel.
void DialogDriver::ClickChannel(int id, bool nearTop)
{
    ::HWND w = ControlOf(m_peer, id);
    if (!w)
        return;
    const int low = static_cast<int>(::SendMessageW(w, TBM_GETRANGEMIN, 0, 0));
    const int high = static_cast<int>(::SendMessageW(w, TBM_GETRANGEMAX, 0, 0));
    const ::POINT p = ThumbCentreAt(w, nearTop ? low : high);
    ::PostMessageW(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    ::PostMessageW(w, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
    ProcessEvents();
}

namespace {
// The system keeps its menu's states up to date only while the menu is open.
void UpdateSystemMenu(::HWND dialog, ::HMENU menu)
{
    // EnableMenuItem changes nothing for a command the menu lacks, so items missing from this
    // dialog's menu need no test.
    const ::LONG style = ::GetWindowLongW(dialog, GWL_STYLE);
    const bool iconic = ::IsIconic(dialog);
    auto state = [](bool on) {
        return static_cast<::UINT>(MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED));
    };
    ::EnableMenuItem(menu, SC_RESTORE, state(iconic));
    ::EnableMenuItem(menu, SC_MINIMIZE, state(!iconic && (style & WS_MINIMIZEBOX)));
    ::EnableMenuItem(menu, SC_MAXIMIZE, state(!iconic && (style & WS_MAXIMIZEBOX)));
    ::EnableMenuItem(menu, SC_MOVE, state(!iconic));
    ::EnableMenuItem(menu, SC_SIZE, state(!iconic && (style & WS_THICKFRAME)));
}
}  // namespace

std::vector<std::pair<std::string, UINT>> DialogDriver::WindowMenu() const
{
    std::vector<std::pair<std::string, UINT>> items;
    ::HWND dialog = DialogOf(m_peer);
    ::HMENU menu = dialog ? ::GetSystemMenu(dialog, FALSE) : nullptr;
    if (!menu)
        return items;
    UpdateSystemMenu(dialog, menu);
    const int n = ::GetMenuItemCount(menu);
    for (int i = 0; i < n; ++i) {
        if (::GetMenuState(menu, static_cast<::UINT>(i), MF_BYPOSITION) & MF_SEPARATOR) {
            // Separators are kept as an empty text with id 0, so the positions match the menu as
            // shown.
            items.push_back({"", 0});
            continue;
        }
        wchar_t text[128] = {};
        ::GetMenuStringW(menu, static_cast<::UINT>(i), text, 128, MF_BYPOSITION);
        // The text is as stored in the menu, with any & mark and tabbed shortcut.
        items.push_back({win32::Narrow(text), ::GetMenuItemID(menu, i)});
    }
    return items;
}

bool DialogDriver::ChooseWindowMenu(UINT id)
{
    ::HWND dialog = DialogOf(m_peer);
    ::HMENU menu = dialog ? ::GetSystemMenu(dialog, FALSE) : nullptr;
    if (!menu)
        return false;
    UpdateSystemMenu(dialog, menu);
    const ::UINT state = ::GetMenuState(menu, id, MF_BYCOMMAND);
    // GetMenuState gives -1 for a command the menu does not hold. A missing or greyed item returns
    // false and nothing is posted.
    if (state == static_cast<::UINT>(-1) || (state & (MF_GRAYED | MF_DISABLED)))
        return false;
    ::PostMessageW(dialog, WM_SYSCOMMAND, id, 0);  // as the menu sends it once closed
    ProcessEvents();
    return true;
}

void DialogDriver::CloseBox()
{
    ::HWND dialog = DialogOf(m_peer);
    // A dialog disabled by a modal one above it cannot be closed by its user, so it is not closed
    // here either.
    if (!dialog || !::IsWindowEnabled(dialog))
        return;
    ::PostMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
    ProcessEvents();
}

// Both timers are set before DoModal, which blocks; the steps then run from inside its message
// loop. The value returned is DoModal's own.
int RunModalWith(CDialog& dialog, const std::function<void(DialogDriver&)>& steps, int timeoutMs)
{
    auto stepsRan = std::make_shared<bool>(false);
    CDialog* target = &dialog;
    RunWhenFound<DialogPeerImpl>(
        [target] {
            auto* peer = dynamic_cast<DialogPeerImpl*>(target->Peer());
            // The peer can exist before its window is up, and polling goes on until it is.
            return peer && peer->IsUp() ? peer : nullptr;
        },
        [target, steps, stepsRan](DialogPeerImpl* peer) {
            *stepsRan = true;
            DialogDriver driver(*target);
            steps(driver);
            // A dialog the steps left open is cancelled so that DoModal can return; one they ended
            // keeps its own result.
            if (!peer->HasEnded() && target->Peer() == peer)
                peer->End(IDCANCEL);
        },
        timeoutMs, "the dialog");
    // Fires 500 ms after the search gives up, so for 5000 ms at 5500. The timer repeats, closing
    // one modal each time until DoModal returns.
    const ::UINT_PTR watchdog = StartPoll(timeoutMs + 500, [] {
        ADD_FAILURE() << "a dialog was still open after the time allowed";
        CloseTopModal();
    });
    const int result = dialog.DoModal();
    // Left running, it would go on to report and close dialogs of later tests.
    StopPoll(watchdog);
    // Steps that never ran would pass without testing anything.
    if (!*stepsRan)
        ADD_FAILURE() << "the dialog ended before the steps could run (DoModal gave " << result
                      << ")";
    return result;
}

void OnNextModal(const std::function<void(DialogDriver&)>& steps, int timeoutMs)
{
    // The dialog on top at the time of the call is remembered, so this must be called before the
    // action that opens the awaited one.
    DialogPeerImpl* before = TopDialog();
    RunWhenFound<DialogPeerImpl>(
        [before] {
            DialogPeerImpl* top = TopDialog();
            return top != before ? top : nullptr;
        },
        [steps](DialogPeerImpl* peer) {
            DialogDriver driver(DialogDriver::FromBackend{}, peer);
            steps(driver);
            if (!peer->HasEnded())
                peer->End(IDCANCEL);
        },
        timeoutMs, "the expected dialog");
}

void OnNextMessageBox(const std::function<void(const std::string&, const std::string&)>& steps,
                      int timeoutMs)
{
    // An HWND is itself a pointer, so the type it points to stands for T and T* is HWND again.
    RunWhenFound<std::remove_pointer_t<::HWND>>(
        [] {
            return FindSystemDialog(
                [](::HWND w) { return ::GetDlgItem(w, kMessageBoxText) != nullptr; });
        },
        [steps](::HWND box) {
            // The box's text comes first, its caption second. The box is answered with OK only
            // after the steps.
            steps(TextOf(::GetDlgItem(box, kMessageBoxText)), TextOf(box));
            ::SendMessageW(box, WM_COMMAND, IDOK, 0);
        },
        timeoutMs, "the expected message box");
}

void OnNextFileDialog(const std::string& name, int timeoutMs)
{
    OnNextFileDialog(name, nullptr, timeoutMs);
}

void OnNextFileDialog(const std::string& name,
                      const std::function<void(const std::vector<std::string>&)>& look,
                      int timeoutMs)
{
    RunWhenFound<std::remove_pointer_t<::HWND>>(
        [] {
            return FindSystemDialog([](::HWND w) {
                // File dialogs have either a combo box or a plain edit for the name, so either id
                // marks one.
                return ::GetDlgItem(w, kFileNameCombo) != nullptr ||
                       ::GetDlgItem(w, kFileNameEdit) != nullptr;
            });
        },
        [name, look](::HWND dialog) {
            if (look) {
                // The file-type list of the common dialog (cmb1).
                std::vector<std::string> filters;
                ::HWND types = ::GetDlgItem(dialog, 0x470);
                // Without a file-type list the count is 0 and look gets an empty vector.
                const int count =
                    types ? static_cast<int>(::SendMessageW(types, CB_GETCOUNT, 0, 0)) : 0;
                for (int i = 0; i < count; ++i) {
                    wchar_t text[512] = {};
                    ::SendMessageW(types, CB_GETLBTEXT, static_cast<::WPARAM>(i),
                                   reinterpret_cast<::LPARAM>(text));
                    filters.push_back(win32::Narrow(text));
                }
                look(filters);
            }
            // An empty name stands for the user cancelling; look has already run by then.
            if (name.empty()) {
                ::SendMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
                return;
            }
            const int field = ::GetDlgItem(dialog, kFileNameCombo) ? kFileNameCombo : kFileNameEdit;
            ::SetDlgItemTextW(dialog, field, win32::Widen(name).c_str());
            ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                           reinterpret_cast<::LPARAM>(::GetDlgItem(dialog, IDOK)));
        },
        timeoutMs, "the expected file dialog");
}

void EnsureApplication()
{
    // The static's initialiser runs once, however often tests call this.
    static const bool ready = [] {
        ::INITCOMMONCONTROLSEX controls{sizeof controls, ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
        ::InitCommonControlsEx(&controls);
        // A name that is already set is kept.
        if (AfxGetAppName().empty())
            SetAppName("sylmor-tests");
        return true;
    }();
    (void)ready;
}

}  // namespace sylmor::platform::testing
