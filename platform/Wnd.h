// SPDX-License-Identifier: GPL-3.0-or-later
// A window or a control of a dialog. Wrappers are attached to a backend
// window while it exists; detached, every operation does nothing.
#pragma once

#include <string>

#include "platform/Types.h"

namespace sylmor::platform {

namespace detail {
class WindowPeer;
}

class CWnd {
public:
    CWnd() = default;
    virtual ~CWnd();
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    // Returns nonzero when the window was disabled before.
    BOOL EnableWindow(BOOL enable = TRUE);
    BOOL IsWindowEnabled() const;
    void SetFocus();
    int GetDlgCtrlID() const;
    void SetWindowText(const std::string& text);
    std::string GetWindowText() const;

    // Delivered at once. Controls understand EM_SETSEL, EM_SCROLLCARET,
    // BM_GETCHECK and BM_SETCHECK; dialogs dispatch to their handlers.
    LRESULT SendMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
    // Delivered later, in order, on the UI thread; FALSE without a window.
    BOOL PostMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);

    // Nonzero (the id) on success.
    UINT SetTimer(UINT id, UINT elapseMs);
    BOOL KillTimer(UINT id);

    int MessageBox(const std::string& text, const std::string& caption = {}, UINT type = MB_OK);

    bool IsAttached() const { return m_peer != nullptr; }
    detail::WindowPeer* Peer() const { return m_peer; }
    void Attach(detail::WindowPeer* peer) { m_peer = peer; }
    void Detach() { m_peer = nullptr; }

protected:
    virtual LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam);
    virtual LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam);

    detail::WindowPeer* m_peer = nullptr;
};

}  // namespace sylmor::platform
