// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Dialog.h"

#include "platform/DataExchange.h"
#include "platform/Services.h"
#include "platform/SliderCtrl.h"
#include "platform/WinApp.h"
#include "platform/detail/Backend.h"

namespace sylmor::platform {

CDialog::CDialog(UINT templateId, CWnd* parent) : m_pParentWnd(parent), m_templateId(templateId) {}

CDialog::CDialog(const DialogTemplate& tmpl, CWnd* parent)
    : m_pParentWnd(parent), m_ownTemplate(std::make_unique<DialogTemplate>(tmpl))
{}

// Bound wrappers are members of the derived class and already gone here, so
// they must not be touched; DoModal detached them when the window closed.
CDialog::~CDialog() = default;

const DialogTemplate* CDialog::Template() const
{
    // The dialog's own copy wins; otherwise each call looks the id up afresh, and callers check
    // for null.
    return m_ownTemplate ? m_ownTemplate.get() : FindDialogTemplate(static_cast<int>(m_templateId));
}

detail::DialogPeer* CDialog::DialogWindow() const
{
    // DoModal stores a DialogPeer in m_peer, so the downcast holds; it clears the pointer again
    // once the window has finished.
    return static_cast<detail::DialogPeer*>(m_peer);
}

int CDialog::DoModal()
{
    const DialogTemplate* tmpl = Template();
    // A nested call on a dialog already running would overwrite m_peer, so it fails with -1 just
    // as a missing template does.
    if (!tmpl || m_running)
        return -1;
    CWnd* owner = m_pParentWnd;
    // The main window stands in for a missing parent, except when this dialog is the main window
    // and would own itself.
    if (!owner)
        if (CWinApp* app = AfxGetApp(); app && app->m_pMainWnd != this)
            owner = app->m_pMainWnd;
    auto* ownerPeer = owner ? dynamic_cast<detail::DialogPeer*>(owner->Peer()) : nullptr;
    if (!ownerPeer)
        owner = nullptr;

    std::unique_ptr<detail::DialogPeer> peer = detail::CreateDialogPeer(*tmpl, ownerPeer, this);
    if (!peer)
        return -1;
    // Must precede RunModal: GetDlgItem, UpdateData and the default processing reach the window
    // through m_peer while it runs.
    m_peer = peer.get();
    m_running = true;
    m_endRequested = false;
    m_endResult = IDCANCEL;
    // Only an owner that was enabled is disabled here, so one switched off for another reason
    // stays off afterwards.
    bool disableOwner = owner && owner->IsWindowEnabled();
    if (disableOwner)
        owner->EnableWindow(FALSE);

    int result = peer->RunModal();

    if (disableOwner)
        owner->EnableWindow(TRUE);
    if (ITimerService* timers = CurrentServices().timers)
        timers->KillAllTimers(this);
    // Wrappers point to controls of the window, which goes when peer is destroyed on return, so
    // they must let go first.
    DetachControls();
    m_peer = nullptr;
    m_running = false;
    return result;
}

void CDialog::EndDialog(int result)
{
    m_endRequested = true;
    m_endResult = result;
    if (auto* dp = DialogWindow())
        dp->End(result);
}

BOOL CDialog::UpdateData(BOOL saveAndValidate)
{
    // A fresh exchange for each call, so an earlier failure does not block the next attempt.
    CDataExchange dx(this, saveAndValidate);
    DoDataExchange(&dx);
    return dx.Failed() ? FALSE : TRUE;
}

void CDialog::BindControl(int id, CWnd& control)
{
    auto* dp = DialogWindow();
    detail::WindowPeer* peer = dp ? dp->Control(id) : nullptr;
    if (!peer)
        return;
    control.Attach(peer);
    m_bound[id] = &control;
    // The bound wrapper replaces a temporary one, which is destroyed here; a pointer to it from an
    // earlier GetDlgItem must not be used again.
    m_temporary.erase(id);
}

// Bound wrappers come first, then those made earlier, and only then a new one, which is kept so
// that repeated calls return the same pointer until the control is bound or the window closes.
CWnd* CDialog::GetDlgItem(int id)
{
    auto* dp = DialogWindow();
    if (!dp)
        return nullptr;
    if (auto it = m_bound.find(id); it != m_bound.end())
        return it->second;
    if (auto it = m_temporary.find(id); it != m_temporary.end())
        return it->second.get();
    detail::WindowPeer* peer = dp->Control(id);
    if (!peer)
        return nullptr;
    std::unique_ptr<CWnd> wrapper;
    // Trackbars need the derived type, or SliderFor's cast would yield null and OnVScroll would
    // get no sender.
    if (peer->Kind() == ControlKind::Trackbar)
        wrapper = std::make_unique<CSliderCtrl>();
    else
        wrapper = std::make_unique<CWnd>();
    wrapper->Attach(peer);
    return (m_temporary[id] = std::move(wrapper)).get();
}

CSliderCtrl* CDialog::SliderFor(int id) { return dynamic_cast<CSliderCtrl*>(GetDlgItem(id)); }

void CDialog::DetachControls()
{
    // Bound wrappers are not owned here and outlive the window, so they are detached; temporary
    // ones are simply destroyed.
    for (auto& [id, control] : m_bound)
        control->Detach();
    m_bound.clear();
    m_temporary.clear();
}

void CDialog::GotoDlgCtrl(CWnd* control)
{
    if (!control || !control->Peer())
        return;
    control->SetFocus();
    if (control->Peer()->Kind() == ControlKind::Edit)
        control->Peer()->SetSelection(0, -1);
}

CWnd* CDialog::GetFocus()
{
    const DialogTemplate* tmpl = Template();
    if (!tmpl || !DialogWindow())
        return nullptr;
    // Statics may share IDC_STATIC, so an id lookup could not tell them apart. The search wraps
    // each control it passes, up to the focused one.
    for (const ControlTemplate& c : tmpl->controls)
        if (CWnd* control = c.id != IDC_STATIC ? GetDlgItem(c.id) : nullptr;
            control && control->Peer()->HasFocus())
            return control;
    return nullptr;
}

void CDialog::CheckRadioButton(int firstId, int lastId, int checkId)
{
    // Both ends are included and absent ids are skipped: with 10, 12 and 11, button 11 is checked
    // while 10 and 12 are cleared. A checkId outside the range clears them all.
    for (int id = firstId; id <= lastId; ++id)
        if (CWnd* button = GetDlgItem(id))
            button->Peer()->SetCheck(id == checkId ? BST_CHECKED : BST_UNCHECKED);
}

void CDialog::CheckDlgButton(int id, UINT check)
{
    if (CWnd* button = GetDlgItem(id))
        button->Peer()->SetCheck(static_cast<int>(check));
}

UINT CDialog::IsDlgButtonChecked(int id)
{
    CWnd* button = GetDlgItem(id);
    return button ? static_cast<UINT>(button->Peer()->GetCheck()) : 0;
}

void CDialog::SetDlgItemText(int id, const std::string& text)
{
    if (CWnd* control = GetDlgItem(id))
        control->SetWindowText(text);
}

std::string CDialog::GetDlgItemText(int id)
{
    CWnd* control = GetDlgItem(id);
    return control ? control->GetWindowText() : std::string();
}

BOOL CDialog::IsIconic() const
{
    auto* dp = DialogWindow();
    return dp && dp->IsMinimized() ? TRUE : FALSE;
}

HICON CDialog::SetIcon(HICON icon, BOOL bigIcon)
{
    HICON previous = m_icons[bigIcon ? 1 : 0];
    m_icons[bigIcon ? 1 : 0] = icon;
    if (auto* dp = DialogWindow())
        dp->SetIcon(icon, bigIcon != FALSE);
    return previous;
}

CMenu* CDialog::GetSystemMenu(BOOL revert)
{
    const DialogTemplate* tmpl = Template();
    if (!tmpl || !(tmpl->style & DialogStyle::SystemMenu))
        return nullptr;
    // Built once and then reused, so entries a caller appends persist; revert builds a new menu
    // and invalidates pointers to the old one.
    if (!m_systemMenu || revert) {
        m_systemMenu = std::make_unique<CMenu>();
        if (tmpl->style & DialogStyle::MinimizeBox) {
            m_systemMenu->AppendMenu(MF_STRING, SC_RESTORE, "&Przywróć");
            m_systemMenu->AppendMenu(MF_STRING, SC_MINIMIZE, "Mi&nimalizuj");
            m_systemMenu->AppendMenu(MF_SEPARATOR);
        }
        m_systemMenu->AppendMenu(MF_STRING, SC_CLOSE, "&Zamknij\tAlt+F4");
    }
    return m_systemMenu.get();
}

const CMenu* CDialog::SystemMenu() const
{
    return const_cast<CDialog*>(this)->GetSystemMenu(FALSE);
}

bool CDialog::InitDialog() { return OnInitDialog() != FALSE; }

LRESULT CDialog::Dispatch(UINT msg, WPARAM wParam, LPARAM lParam)
{
    return WindowProc(msg, wParam, lParam);
}

BOOL CDialog::OnInitDialog()
{
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::DoDataExchange(CDataExchange*) {}

BOOL CDialog::OnCommand(UINT id, UINT code)
{
    // A map entry for a click on IDOK or IDCANCEL therefore replaces OnOK or OnCancel.
    if (const MessageMap::Handler* handler = m_messageMap.Find(code, static_cast<int>(id))) {
        (*handler)(id);
        return TRUE;
    }
    if (code == BN_CLICKED && id == IDOK) {
        OnOK();
        return TRUE;
    }
    if (code == BN_CLICKED && id == IDCANCEL) {
        OnCancel();
        return TRUE;
    }
    return FALSE;
}

void CDialog::OnVScroll(UINT code, UINT pos, CSliderCtrl* sender)
{
    // lParam carries the control's id, as WindowProc expects for WM_VSCROLL.
    DefWindowProc(WM_VSCROLL, MAKEWPARAM(code, pos), sender ? sender->GetDlgCtrlID() : 0);
}

void CDialog::OnTimer(UINT id) { DefWindowProc(WM_TIMER, id, 0); }

void CDialog::OnSysCommand(UINT id, LPARAM lParam) { DefWindowProc(WM_SYSCOMMAND, id, lParam); }

LRESULT CDialog::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_COMMAND:
        if (OnCommand(LOWORD(wParam), HIWORD(wParam)))
            return 0;
        break;
    case WM_VSCROLL:
        OnVScroll(LOWORD(wParam), HIWORD(wParam), SliderFor(static_cast<int>(lParam)));
        return 0;
    case WM_TIMER:
        OnTimer(static_cast<UINT>(wParam));
        return 0;
    case WM_SYSCOMMAND:
        OnSysCommand(static_cast<UINT>(wParam), lParam);
        return 0;
    default:
        break;
    }
    return DefWindowProc(msg, wParam, lParam);
}

LRESULT CDialog::DefWindowProc(UINT msg, WPARAM wParam, LPARAM)
{
    auto* dp = DialogWindow();
    if (msg == WM_SYSCOMMAND) {
        // The low four bits are not part of the command: 0xF063 is treated as 0xF060.
        switch (wParam & 0xFFF0) {
        case SC_CLOSE:
            // Closing passes through WM_CLOSE and then a click on IDCANCEL, so a map entry or an
            // overridden OnCancel decides what happens.
            return SendMessage(WM_CLOSE);
        case SC_MINIMIZE:
            if (dp)
                dp->Minimize();
            return 0;
        case SC_RESTORE:
            if (dp)
                dp->Restore();
            return 0;
        default:
            return 0;
        }
    }
    if (msg == WM_CLOSE) {
        SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        return 0;
    }
    return 0;
}

}  // namespace sylmor::platform
