#include "app/ToneApp.h"

#include "app/ToneDlg.h"

namespace sylmor {

BOOL CToneApp::InitInstance()
{
    Enable3dControls();
    CToneDlg dlg;
    m_pMainWnd = &dlg;
    dlg.DoModal();
    m_pMainWnd = nullptr;
    return platform::FALSE;  // no event loop of our own after the window has closed
}

}  // namespace sylmor
