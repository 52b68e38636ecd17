// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ToneApp.h"

#include <cstdio>

#include "app/CommandLine.h"
#include "app/ToneDlg.h"

namespace sylmor {

BOOL CToneApp::InitInstance()
{
    const CommandLine line = ParseCommandLine(m_args);
    if (!line.error.empty()) {
        std::fprintf(stderr, "%s: %s\n%s", m_pszAppName.c_str(), line.error.c_str(),
                     kCommandLineUsage);
        m_exitCode = 2;
        return platform::FALSE;
    }
    Enable3dControls();
    CToneDlg dlg;
    dlg.m_startupFile = line.programme;
    m_pMainWnd = &dlg;
    dlg.DoModal();
    m_pMainWnd = nullptr;
    return platform::FALSE;  // no event loop of our own after the window has closed
}

}  // namespace sylmor
