// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win32/Win32Dialog.h"

#include <algorithm>

#include "platform/win32/Win32Services.h"
#include "platform/win32/Win32Support.h"
#include "platform/win32/Win32Template.h"

namespace sylmor::platform::win32 {
namespace {

// Rung once for every message the framework posts; the message itself waits
// in the dialog's own queue, so any number and both parameters survive.
constexpr ::UINT kDoorbell = WM_APP + 0x5359;

bool IsSystemCommandOfTheFramework(::WPARAM command)
{
    const ::WPARAM c = command & 0xFFF0;
    // The program's own entries, and the three the framework carries out
    // itself; moving, the keyboard menu and the rest stay the system's.
    return c < 0xF000 || c == SC_CLOSE || c == SC_MINIMIZE || c == SC_RESTORE;
}

// Lines per wheel notch, as the system is set.
int WheelLines()
{
    ::UINT lines = 3;
    ::SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
    return lines == 0 ? 0 : lines == WHEEL_PAGESCROLL ? -1 : static_cast<int>(lines);
}

// The wheel over a trackbar, the same on every system: each notch moves the
// thumb by the system's lines per notch (a page where it scrolls pages),
// rolled up towards the top, and reports the new position and the end of the
// move to the dialog. Some trackbars ignore the wheel altogether.
::LRESULT CALLBACK TrackbarProc(::HWND hwnd, ::UINT msg, ::WPARAM wParam, ::LPARAM lParam,
                                ::UINT_PTR, ::DWORD_PTR data)
{
    if (msg == WM_NCDESTROY)
        ::RemoveWindowSubclass(hwnd, &TrackbarProc, 0);
    if (msg != WM_MOUSEWHEEL)
        return ::DefSubclassProc(hwnd, msg, wParam, lParam);
    int& pending = *reinterpret_cast<int*>(data);  // the part of a notch not yet moved
    pending += GET_WHEEL_DELTA_WPARAM(wParam);
    const int notches = pending / WHEEL_DELTA;
    pending %= WHEEL_DELTA;
    const int lines = WheelLines();
    if (notches == 0 || lines == 0)
        return 0;
    const auto get = [hwnd](::UINT m) { return static_cast<long>(::SendMessageW(hwnd, m, 0, 0)); };
    const long step = lines < 0 ? get(TBM_GETPAGESIZE) : lines * get(TBM_GETLINESIZE);
    const long before = get(TBM_GETPOS);
    const long after =
        std::clamp(before - notches * step, get(TBM_GETRANGEMIN), get(TBM_GETRANGEMAX));
    if (after == before)
        return 0;
    ::SendMessageW(hwnd, TBM_SETPOS, TRUE, after);
    if (::HWND parent = ::GetParent(hwnd)) {
        const auto lp = reinterpret_cast<::LPARAM>(hwnd);
        ::SendMessageW(parent, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, after), lp);
        ::SendMessageW(parent, WM_VSCROLL, MAKEWPARAM(SB_ENDSCROLL, 0), lp);
    }
    return 0;
}

}  // namespace

// A static text on one line that its rectangle cannot hold in the dialog's
// font grows to show all of it, from the side its alignment keeps: the
// layout was made for a font that may be narrower than the one installed.
void FitOneLineStatic(::HWND w)
{
    wchar_t name[16] = {};
    ::GetClassNameW(w, name, 16);
    const ::LONG style = ::GetWindowLongW(w, GWL_STYLE);
    const ::LONG type = style & SS_TYPEMASK;
    if (::lstrcmpiW(name, L"Static") != 0 ||
        (type != SS_LEFT && type != SS_CENTER && type != SS_RIGHT))
        return;
    const int length = ::GetWindowTextLengthW(w);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    text.resize(static_cast<std::size_t>(::GetWindowTextW(w, text.data(), length + 1)));
    if (text.empty())
        return;
    ::RECT client;
    ::GetClientRect(w, &client);
    ::HDC dc = ::GetDC(w);
    const ::HGDIOBJ old =
        ::SelectObject(dc, reinterpret_cast<::HFONT>(::SendMessageW(w, WM_GETFONT, 0, 0)));
    ::TEXTMETRICW metrics{};
    ::GetTextMetricsW(dc, &metrics);
    ::RECT needed{0, 0, 0, 0};
    const ::UINT prefix = (style & SS_NOPREFIX) ? DT_NOPREFIX : 0;
    ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &needed,
                DT_CALCRECT | DT_SINGLELINE | DT_EXPANDTABS | prefix);
    ::SelectObject(dc, old);
    ::ReleaseDC(w, dc);
    if (client.bottom >= 2 * metrics.tmHeight || needed.right <= client.right)
        return;  // room for a second line, or the text fits
    ::RECT frame;
    ::GetWindowRect(w, &frame);
    ::MapWindowPoints(nullptr, ::GetParent(w), reinterpret_cast<::POINT*>(&frame), 2);
    const int width = needed.right + (frame.right - frame.left - client.right);
    const int grow = width - (frame.right - frame.left);
    const int x = type == SS_CENTER  ? frame.left - grow / 2
                  : type == SS_RIGHT ? frame.left - grow
                                     : frame.left;
    ::SetWindowPos(w, nullptr, x, frame.top, width, frame.bottom - frame.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
}

// --- controls ---

::LRESULT ControlPeerImpl::Send(::UINT msg, ::WPARAM wParam, ::LPARAM lParam) const
{
    return m_hwnd ? ::SendMessageW(m_hwnd, msg, wParam, lParam) : 0;
}

void ControlPeerImpl::Attach(::HWND hwnd)
{
    m_hwnd = hwnd;
    m_wheelPending = 0;
    if (hwnd && m_kind == ControlKind::Trackbar)
        ::SetWindowSubclass(hwnd, &TrackbarProc, 0, reinterpret_cast<::DWORD_PTR>(&m_wheelPending));
}

void ControlPeerImpl::SetEnabled(bool enabled)
{
    if (m_hwnd)
        ::EnableWindow(m_hwnd, enabled ? TRUE : FALSE);
}

bool ControlPeerImpl::IsEnabled() const { return m_hwnd && ::IsWindowEnabled(m_hwnd); }

void ControlPeerImpl::SetFocus()
{
    if (!m_hwnd)
        return;
    // Through the dialog manager, so that the default button follows.
    if (::HWND dialog = ::GetParent(m_hwnd))
        ::SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<::WPARAM>(m_hwnd), TRUE);
    else
        ::SetFocus(m_hwnd);
}

bool ControlPeerImpl::HasFocus() const { return m_hwnd && ::GetFocus() == m_hwnd; }

void ControlPeerImpl::SetText(const std::string& text)
{
    if (!m_hwnd)
        return;
    ::SetWindowTextW(m_hwnd, Widen(text).c_str());
    if (m_kind == ControlKind::StaticText)
        FitOneLineStatic(m_hwnd);
}

std::string ControlPeerImpl::Text() const
{
    if (!m_hwnd)
        return {};
    const int length = ::GetWindowTextLengthW(m_hwnd);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const int n = ::GetWindowTextW(m_hwnd, text.data(), length + 1);
    return Narrow(text.c_str(), n);
}

void ControlPeerImpl::SetCheck(int state) { Send(BM_SETCHECK, static_cast<::WPARAM>(state)); }
int ControlPeerImpl::GetCheck() const { return static_cast<int>(Send(BM_GETCHECK)); }

void ControlPeerImpl::SetSelection(int start, int end)
{
    if (m_kind == ControlKind::Edit)
        Send(EM_SETSEL, static_cast<::WPARAM>(start), end);
}

void ControlPeerImpl::ScrollCaret()
{
    if (m_kind == ControlKind::Edit)
        Send(EM_SCROLLCARET);
}

// The limits are 32-bit: the two-word TBM_SETRANGE would cut them to 16 bits.
// No redraw until the position is set.
void ControlPeerImpl::SetRange(std::int32_t lower, std::int32_t upper)
{
    if (m_kind == ControlKind::ProgressBar)
        Send(PBM_SETRANGE32, static_cast<::WPARAM>(lower), upper);
    if (m_kind != ControlKind::Trackbar)
        return;
    Send(TBM_SETRANGEMIN, FALSE, lower);
    Send(TBM_SETRANGEMAX, FALSE, upper);
}

void ControlPeerImpl::SetTicFreq(std::int32_t interval)
{
    if (m_kind == ControlKind::Trackbar)
        Send(TBM_SETTICFREQ, static_cast<::WPARAM>(interval), 0);
}

void ControlPeerImpl::SetPageSize(std::int32_t size)
{
    if (m_kind == ControlKind::Trackbar)
        Send(TBM_SETPAGESIZE, 0, size);
}

void ControlPeerImpl::SetPos(std::int32_t position)
{
    if (m_kind == ControlKind::Trackbar)
        Send(TBM_SETPOS, TRUE, position);
    else if (m_kind == ControlKind::ProgressBar)
        Send(PBM_SETPOS, static_cast<::WPARAM>(position), 0);
}

std::int32_t ControlPeerImpl::GetPos() const
{
    if (m_kind == ControlKind::ProgressBar)
        return static_cast<std::int32_t>(Send(PBM_GETPOS));
    return m_kind == ControlKind::Trackbar ? static_cast<std::int32_t>(Send(TBM_GETPOS)) : 0;
}

// --- the dialog ---

namespace {
std::vector<DialogPeerImpl*>& LiveDialogs()
{
    static std::vector<DialogPeerImpl*> live;
    return live;
}
}  // namespace

const std::vector<DialogPeerImpl*>& DialogPeerImpl::Live() { return LiveDialogs(); }

DialogPeerImpl::DialogPeerImpl(const DialogTemplate& tmpl, detail::DialogPeer* owner,
                               detail::DialogSink* sink)
    : m_template(tmpl), m_sink(sink)
{
    LiveDialogs().push_back(this);
    m_owner = HandleOf(owner);
    // Taken before the framework disables the owner for the time the dialog
    // runs: the owner has to be usable again before this window goes, or the
    // system hands the activation to some other program.
    m_ownerWasEnabled = m_owner && ::IsWindowEnabled(m_owner);
    for (const ControlTemplate& c : m_template.controls)
        if (c.id != IDC_STATIC && !m_controls.count(c.id))
            m_controls[c.id] = std::make_unique<ControlPeerImpl>(c);
}

DialogPeerImpl::~DialogPeerImpl()
{
    auto& live = LiveDialogs();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    if (m_hwnd) {
        ::SetWindowLongPtrW(m_hwnd, DWLP_USER, 0);
        ::DestroyWindow(m_hwnd);
    }
}

detail::WindowPeer* DialogPeerImpl::Control(int id)
{
    auto it = m_controls.find(id);
    return it != m_controls.end() && it->second->Handle() ? it->second.get() : nullptr;
}

int DialogPeerImpl::RunModal()
{
    if (m_ended || m_destroyed)
        return m_result;
    // The trackbar and progress classes live in the common controls library.
    static const bool registered = [] {
        ::INITCOMMONCONTROLSEX controls{
            sizeof controls, ICC_BAR_CLASSES | ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
        return ::InitCommonControlsEx(&controls) != FALSE;
    }();
    (void)registered;
    const std::vector<std::uint32_t> memory = BuildDialogTemplate(m_template);
    const ::INT_PTR result = ::DialogBoxIndirectParamW(
        ::GetModuleHandleW(nullptr), reinterpret_cast<const ::DLGTEMPLATE*>(memory.data()), m_owner,
        &DialogProc, reinterpret_cast<::LPARAM>(this));
    m_running = false;
    return result == -1 && !m_ended ? -1 : m_result;
}

void DialogPeerImpl::End(int result)
{
    if (m_ended)
        return;
    m_ended = true;
    m_result = result;
    if (!m_hwnd)
        return;
    if (m_owner && m_ownerWasEnabled)
        ::EnableWindow(m_owner, TRUE);
    ::EndDialog(m_hwnd, result);
}

::INT_PTR CALLBACK DialogPeerImpl::DialogProc(::HWND hwnd, ::UINT msg, ::WPARAM wParam,
                                              ::LPARAM lParam)
{
    DialogPeerImpl* self = nullptr;
    if (msg == WM_INITDIALOG) {
        self = reinterpret_cast<DialogPeerImpl*>(lParam);
        ::SetWindowLongPtrW(hwnd, DWLP_USER, reinterpret_cast<::LONG_PTR>(self));
        self->m_hwnd = hwnd;
        return self->OnInitDialog();
    }
    self = reinterpret_cast<DialogPeerImpl*>(::GetWindowLongPtrW(hwnd, DWLP_USER));
    if (!self)
        return FALSE;
    if (msg == WM_NCDESTROY) {
        ::SetWindowLongPtrW(hwnd, DWLP_USER, 0);
        for (auto& [id, control] : self->m_controls)
            control->Attach(nullptr);
        self->m_hwnd = nullptr;
        self->m_destroyed = true;
        return FALSE;
    }
    return self->Proc(msg, wParam, lParam);
}

::INT_PTR DialogPeerImpl::OnInitDialog()
{
    for (auto& [id, control] : m_controls)
        control->Attach(::GetDlgItem(m_hwnd, id));
    for (std::size_t i = 0; i < m_template.controls.size(); ++i) {
        const ControlTemplate& c = m_template.controls[i];
        if (c.kind != ControlKind::Icon)
            continue;
        // Icon controls may share the static id, so they are found by place.
        ::HWND child = nullptr;
        std::size_t n = 0;
        for (::HWND w = ::GetWindow(m_hwnd, GW_CHILD); w; w = ::GetWindow(w, GW_HWNDNEXT), ++n)
            if (n == i)
                child = w;
        if (::HICON icon = NativeIconFor(LoadIcon(static_cast<UINT>(c.imageId)),
                                         ::GetSystemMetrics(SM_CXICON)))
            if (child)
                ::SendMessageW(child, STM_SETICON, reinterpret_cast<::WPARAM>(icon), 0);
    }
    for (::HWND w = ::GetWindow(m_hwnd, GW_CHILD); w; w = ::GetWindow(w, GW_HWNDNEXT))
        FitOneLineStatic(w);
    ApplyIcon(true);
    ApplyIcon(false);
    // Messages posted before the window existed.
    for (std::size_t i = m_rung; i < m_posted.size(); ++i)
        Ring();

    m_running = true;
    const bool defaultFocus = m_sink->InitDialog();
    if (!m_ended)
        SyncSystemMenu();
    return defaultFocus ? TRUE : FALSE;
}

LRESULT DialogPeerImpl::Deliver(UINT msg, WPARAM wParam, LPARAM lParam)
{
    return m_sink->Dispatch(msg, wParam, lParam);
}

::INT_PTR DialogPeerImpl::Proc(::UINT msg, ::WPARAM wParam, ::LPARAM lParam)
{
    switch (msg) {
    case WM_COMMAND:
        return OnCommand(wParam, lParam);
    case WM_VSCROLL:
        // From a trackbar: the framework names the control by its id.
        if (lParam && m_running && !m_ended) {
            DeliverHeldLeaves();
            // One move ends once: some trackbars report the end again when
            // the release of the button gives up the mouse.
            const auto sender = reinterpret_cast<::HWND>(lParam);
            const ::UINT code = LOWORD(wParam);
            const bool again = code == SB_ENDSCROLL && m_lastScroll.sender == sender &&
                               m_lastScroll.code == SB_ENDSCROLL;
            m_lastScroll = {sender, code};
            if (!again)
                Deliver(WM_VSCROLL, wParam, ::GetDlgCtrlID(sender));
        }
        return TRUE;
    case WM_TIMER:
        Deliver(WM_TIMER, wParam, 0);
        return TRUE;
    case WM_SYSCOMMAND:
        return OnSysCommand(wParam, lParam);
    case MM_WOM_OPEN:
    case MM_WOM_DONE:
    case MM_WOM_CLOSE:
        Deliver(msg, WaveDeviceFor(wParam), lParam);
        return TRUE;
    case kDoorbell:
        OnPosted();
        return TRUE;
    case WM_INITMENUPOPUP:
        if (HIWORD(lParam))
            SyncSystemMenu();
        return FALSE;
    case WM_PAINT:
        return PaintIcon() ? TRUE : FALSE;
    case WM_QUERYDRAGICON:
        // Answered through the dialog procedure's own result.
        return reinterpret_cast<::INT_PTR>(
            NativeIconFor(m_icons[1], ::GetSystemMetrics(SM_CXICON)));
    default:
        return FALSE;
    }
}

::INT_PTR DialogPeerImpl::OnCommand(::WPARAM wParam, ::LPARAM lParam)
{
    // Once the dialog is ending its controls have nothing more to say.
    if (!m_running || m_ended)
        return TRUE;
    const UINT code = HIWORD(wParam);
    if (lParam && code == EN_KILLFOCUS) {
        // Held until the focus change is complete; a window that merely stops
        // being active, or the framework moving the focus back after a
        // refused entry, is no leaving.
        if (m_quietFocus)
            return TRUE;
        m_posted.push_back({WM_COMMAND, static_cast<WPARAM>(wParam), 0, true});
        Ring();
        return TRUE;
    }
    // Of the controls' notifications the framework knows clicks and the
    // leaving of an edit; the rest (EN_CHANGE, EN_SETFOCUS...) stay here, as
    // on every backend.
    if (lParam && code != BN_CLICKED)
        return TRUE;
    DeliverHeldLeaves();
    Deliver(WM_COMMAND, static_cast<WPARAM>(wParam), 0);
    return TRUE;
}

::INT_PTR DialogPeerImpl::OnSysCommand(::WPARAM wParam, ::LPARAM lParam)
{
    if (!IsSystemCommandOfTheFramework(wParam))
        return FALSE;
    Deliver(WM_SYSCOMMAND, static_cast<WPARAM>(wParam), static_cast<LPARAM>(lParam));
    ::SetWindowLongPtrW(m_hwnd, DWLP_MSGRESULT, 0);
    return TRUE;
}

void DialogPeerImpl::Ring()
{
    if (m_hwnd && ::PostMessageW(m_hwnd, kDoorbell, 0, 0))
        ++m_rung;
}

bool DialogPeerImpl::Post(UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (m_destroyed)
        return false;
    m_posted.push_back({msg, wParam, lParam, false});
    if (!m_hwnd)
        return true;  // rung once the window exists
    const std::size_t before = m_rung;
    Ring();
    if (m_rung == before) {
        m_posted.pop_back();
        return false;
    }
    return true;
}

void DialogPeerImpl::OnPosted()
{
    if (m_posted.empty())
        return;
    const Posted p = m_posted.front();
    m_posted.pop_front();
    if (m_rung > 0)
        --m_rung;
    DeliverPosted(p);
}

void DialogPeerImpl::DeliverPosted(const Posted& p)
{
    if (p.killFocus) {
        if (!m_running || m_ended)
            return;
        const ::HWND focus = ::GetFocus();
        if (!focus || (focus != m_hwnd && !::IsChild(m_hwnd, focus)))
            return;
    }
    Deliver(p.msg, p.wParam, p.lParam);
}

// Their doorbells stay rung; each finds the next entry, or none.
void DialogPeerImpl::DeliverHeldLeaves()
{
    std::vector<Posted> leaves;
    for (auto it = m_posted.begin(); it != m_posted.end();) {
        if (it->killFocus) {
            leaves.push_back(*it);
            it = m_posted.erase(it);
        } else {
            ++it;
        }
    }
    for (const Posted& p : leaves)
        DeliverPosted(p);
}

bool DialogPeerImpl::PaintIcon()
{
    if (!m_hwnd || !::IsIconic(m_hwnd))
        return false;
    ::HICON icon = NativeIconFor(m_icons[1], ::GetSystemMetrics(SM_CXICON));
    if (!icon)
        return false;
    ::PAINTSTRUCT ps;
    ::HDC dc = ::BeginPaint(m_hwnd, &ps);
    ::SendMessageW(m_hwnd, WM_ICONERASEBKGND, reinterpret_cast<::WPARAM>(dc), 0);
    const int cxIcon = ::GetSystemMetrics(SM_CXICON);
    const int cyIcon = ::GetSystemMetrics(SM_CYICON);
    ::RECT rect;
    ::GetClientRect(m_hwnd, &rect);
    const int x = (rect.right - rect.left - cxIcon + 1) / 2;
    const int y = (rect.bottom - rect.top - cyIcon + 1) / 2;
    ::DrawIcon(dc, x, y, icon);
    ::EndPaint(m_hwnd, &ps);
    return true;
}

void DialogPeerImpl::SetIcon(HICON icon, bool big)
{
    m_icons[big ? 1 : 0] = icon;
    ApplyIcon(big);
}

void DialogPeerImpl::ApplyIcon(bool big)
{
    if (!m_hwnd)
        return;
    const int width = ::GetSystemMetrics(big ? SM_CXICON : SM_CXSMICON);
    ::SendMessageW(m_hwnd, WM_SETICON, big ? ICON_BIG : ICON_SMALL,
                   reinterpret_cast<::LPARAM>(NativeIconFor(m_icons[big ? 1 : 0], width)));
}

void DialogPeerImpl::SyncSystemMenu()
{
    if (!m_hwnd)
        return;
    ::HMENU menu = ::GetSystemMenu(m_hwnd, FALSE);
    if (!menu)
        return;
    for (; m_appendedMenuItems > 0; --m_appendedMenuItems)
        ::DeleteMenu(menu, static_cast<::UINT>(::GetMenuItemCount(menu) - 1), MF_BYPOSITION);
    const CMenu* items = m_sink->SystemMenu();
    if (!items)
        return;
    // The framework's list begins with stand-ins for the system's own
    // entries, up to its close entry; only what follows is the program's.
    const std::vector<MenuItem>& list = items->Items();
    std::size_t first = 0;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (!list[i].IsSeparator() && list[i].id == SC_CLOSE)
            first = i + 1;
    for (std::size_t i = first; i < list.size(); ++i) {
        const MenuItem& item = list[i];
        const BOOL ok = item.IsSeparator()
                            ? ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr)
                            : ::AppendMenuW(menu, MF_STRING, item.id, Widen(item.text).c_str());
        if (ok)
            ++m_appendedMenuItems;
    }
}

void DialogPeerImpl::SetEnabled(bool enabled)
{
    if (m_hwnd)
        ::EnableWindow(m_hwnd, enabled ? TRUE : FALSE);
}

bool DialogPeerImpl::IsEnabled() const { return m_hwnd && ::IsWindowEnabled(m_hwnd); }

void DialogPeerImpl::SetFocus()
{
    if (m_hwnd)
        ::SetActiveWindow(m_hwnd);
}

bool DialogPeerImpl::HasFocus() const { return m_hwnd && ::GetActiveWindow() == m_hwnd; }

void DialogPeerImpl::SetText(const std::string& text)
{
    if (m_hwnd)
        ::SetWindowTextW(m_hwnd, Widen(text).c_str());
}

std::string DialogPeerImpl::Text() const
{
    if (!m_hwnd)
        return m_template.caption;
    const int length = ::GetWindowTextLengthW(m_hwnd);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const int n = ::GetWindowTextW(m_hwnd, text.data(), length + 1);
    return Narrow(text.c_str(), n);
}

bool DialogPeerImpl::IsMinimized() const { return m_hwnd && ::IsIconic(m_hwnd); }

void DialogPeerImpl::Minimize()
{
    if (m_hwnd)
        ::ShowWindow(m_hwnd, SW_MINIMIZE);
}

void DialogPeerImpl::Restore()
{
    if (m_hwnd)
        ::ShowWindow(m_hwnd, SW_RESTORE);
}

}  // namespace sylmor::platform::win32
