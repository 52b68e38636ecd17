// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/MessageBox.h"

#include "platform/Services.h"
#include "platform/WinApp.h"
#include "platform/Wnd.h"

namespace sylmor::platform {

// Passes message boxes and beeps to whichever service is current at the time of the call.
int MessageBox(CWnd* owner, const std::string& text, const std::string& caption, UINT flags)
{
    IMessageBoxService* service = CurrentServices().messageBox;
    // 0 is neither IDOK (1) nor IDCANCEL (2), so a caller can tell that no box was shown.
    if (!service)
        return 0;
    return service->Show(owner, text, caption.empty() ? AfxGetAppName() : caption, flags);
}

int AfxMessageBox(const std::string& text, UINT flags)
{
    CWinApp* app = AfxGetApp();
    // Without an application object the box has no owner.
    return MessageBox(app ? app->m_pMainWnd : nullptr, text, AfxGetAppName(), flags);
}

BOOL MessageBeep(UINT type)
{
    IBeepService* service = CurrentServices().beep;
    if (!service)
        return FALSE;
    service->Beep(type);
    return TRUE;
}

}  // namespace sylmor::platform
