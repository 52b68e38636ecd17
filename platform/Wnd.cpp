// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Wnd.h"

#include "platform/MessageBox.h"
#include "platform/Services.h"
#include "platform/detail/Peers.h"

namespace sylmor::platform {

// Forwards window operations to the attached peer and gives FALSE, 0 or an empty string without
// one. SendMessage runs the virtual WindowProc at once in the caller's stack, while PostMessage
// queues through the peer. WindowProc handles four control messages itself and leaves the rest to
// DefWindowProc. Timers belong to this object in the timer service, not to the peer, so the
// destructor has to remove them there.
CWnd::~CWnd()
{
    if (ITimerService* timers = CurrentServices().timers)
        timers->KillAllTimers(this);
}

BOOL CWnd::EnableWindow(BOOL enable)
{
    if (!m_peer)
        return FALSE;
    // Read before the change, since the result tells the former state: enabling a disabled window
    // gives TRUE, enabling an enabled one FALSE.
    BOOL wasDisabled = m_peer->IsEnabled() ? FALSE : TRUE;
    m_peer->SetEnabled(enable != FALSE);
    return wasDisabled;
}

BOOL CWnd::IsWindowEnabled() const { return m_peer && m_peer->IsEnabled() ? TRUE : FALSE; }

void CWnd::SetFocus()
{
    if (m_peer)
        m_peer->SetFocus();
}

int CWnd::GetDlgCtrlID() const { return m_peer ? m_peer->ControlId() : 0; }

void CWnd::SetWindowText(const std::string& text)
{
    if (m_peer)
        m_peer->SetText(text);
}

std::string CWnd::GetWindowText() const { return m_peer ? m_peer->Text() : std::string(); }

LRESULT CWnd::SendMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    return WindowProc(msg, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    return m_peer && m_peer->Post(msg, wParam, lParam) ? TRUE : FALSE;
}

UINT CWnd::SetTimer(UINT id, UINT elapseMs)
{
    ITimerService* timers = CurrentServices().timers;
    if (!timers || !timers->SetTimer(this, id, elapseMs))
        return 0;
    // Zero already means failure, so success with id 0 is reported as 1.
    return id != 0 ? id : 1;
}

BOOL CWnd::KillTimer(UINT id)
{
    ITimerService* timers = CurrentServices().timers;
    return timers && timers->KillTimer(this, id) ? TRUE : FALSE;
}

int CWnd::MessageBox(const std::string& text, const std::string& caption, UINT type)
{
    return platform::MessageBox(this, text, caption, type);
}

LRESULT CWnd::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Detached, these four messages go to DefWindowProc as well, whose base version returns 0.
    if (m_peer) {
        switch (msg) {
        case EM_SETSEL:
            m_peer->SetSelection(static_cast<int>(wParam), static_cast<int>(lParam));
            return 0;
        case EM_SCROLLCARET:
            m_peer->ScrollCaret();
            return 1;
        case BM_GETCHECK:
            return m_peer->GetCheck();
        case BM_SETCHECK:
            m_peer->SetCheck(static_cast<int>(wParam));
            return 0;
        default:
            break;
        }
    }
    return DefWindowProc(msg, wParam, lParam);
}

LRESULT CWnd::DefWindowProc(UINT, WPARAM, LPARAM) { return 0; }

}  // namespace sylmor::platform
