// SPDX-License-Identifier: GPL-3.0-or-later
// A dialog window built from a template and run modally.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/DialogTemplate.h"
#include "platform/Menu.h"
#include "platform/MessageMap.h"
#include "platform/Resources.h"
#include "platform/Wnd.h"
#include "platform/detail/Peers.h"

namespace sylmor::platform {

class CDataExchange;
class CSliderCtrl;

class CDialog : public CWnd, private detail::DialogSink {
public:
    // The template is looked up in the resources when the dialog runs.
    explicit CDialog(UINT templateId, CWnd* parent = nullptr);
    explicit CDialog(const DialogTemplate& tmpl, CWnd* parent = nullptr);
    ~CDialog() override;

    // IDOK, IDCANCEL or what EndDialog was given; -1 without a template. A
    // dialog without a parent is owned by the application's main window.
    // The owner is disabled while the dialog runs.
    virtual int DoModal();
    void EndDialog(int result);

    // FALSE when a value could not be read or failed its validation.
    BOOL UpdateData(BOOL saveAndValidate = TRUE);

    // Null when there is no such control or no window.
    CWnd* GetDlgItem(int id);
    // Focus to the control; an edit gets its whole text selected.
    void GotoDlgCtrl(CWnd* control);
    // The control of this dialog that has the keyboard focus, or null.
    CWnd* GetFocus();
    void CheckRadioButton(int firstId, int lastId, int checkId);
    void CheckDlgButton(int id, UINT check);
    UINT IsDlgButtonChecked(int id);
    void SetDlgItemText(int id, const std::string& text);
    std::string GetDlgItemText(int id);

    BOOL IsIconic() const;
    // Returns the icon set before for that size.
    HICON SetIcon(HICON icon, BOOL bigIcon);
    HICON GetIcon(BOOL bigIcon) const { return m_icons[bigIcon ? 1 : 0]; }
    // The window menu; null when the template has no system menu.
    CMenu* GetSystemMenu(BOOL revert = FALSE);

    const DialogTemplate* Template() const;
    CWnd* GetParent() const { return m_pParentWnd; }

    // Binds a wrapper to a control for the lifetime of the window.
    void BindControl(int id, CWnd& control);

protected:
    // The base version exchanges data into the controls and returns TRUE,
    // which puts the focus on the first tab stop.
    virtual BOOL OnInitDialog();
    // Base: UpdateData(TRUE), and on success EndDialog(IDOK).
    virtual void OnOK();
    // Base: EndDialog(IDCANCEL).
    virtual void OnCancel();
    virtual void DoDataExchange(CDataExchange* pDX);
    // Message map first, then BN_CLICKED of IDOK and IDCANCEL to OnOK and
    // OnCancel. TRUE when handled.
    virtual BOOL OnCommand(UINT id, UINT code);
    // The bases of these three give the message its default processing.
    virtual void OnVScroll(UINT code, UINT pos, CSliderCtrl* sender);
    virtual void OnTimer(UINT id);
    virtual void OnSysCommand(UINT id, LPARAM lParam);

    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    // Closes on SC_CLOSE and WM_CLOSE, minimises and restores; 0 otherwise.
    LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    // Message-map entries, usually added in the derived constructor.
    template <class D>
    void MapCommand(UINT code, int id, void (D::*handler)())
    {
        m_messageMap.Add(code, id, id,
                         [this, handler](UINT) { (static_cast<D*>(this)->*handler)(); });
    }
    template <class D>
    void MapCommandRange(UINT code, int firstId, int lastId, void (D::*handler)(UINT))
    {
        m_messageMap.Add(code, firstId, lastId,
                         [this, handler](UINT id) { (static_cast<D*>(this)->*handler)(id); });
    }

    CWnd* m_pParentWnd = nullptr;

private:
    bool InitDialog() override;
    LRESULT Dispatch(UINT msg, WPARAM wParam, LPARAM lParam) override;
    const CMenu* SystemMenu() const override;
    detail::DialogPeer* DialogWindow() const;
    CSliderCtrl* SliderFor(int id);
    void DetachControls();

    UINT m_templateId = 0;
    std::unique_ptr<DialogTemplate> m_ownTemplate;
    MessageMap m_messageMap;
    std::map<int, CWnd*> m_bound;
    std::map<int, std::unique_ptr<CWnd>> m_temporary;
    std::unique_ptr<CMenu> m_systemMenu;
    HICON m_icons[2] = {nullptr, nullptr};
    bool m_running = false;
    bool m_endRequested = false;
    int m_endResult = IDCANCEL;
};

}  // namespace sylmor::platform
