// SPDX-License-Identifier: GPL-3.0-or-later
// The application object: runs the main window modally and ends with it.
#pragma once

#include "platform/WinApp.h"

namespace sylmor {

class CToneApp : public platform::CWinApp {
public:
    BOOL InitInstance() override;
    int ExitInstance() override { return m_exitCode; }

private:
    int m_exitCode = 0;  // 2 after a command line it could not use
};

}  // namespace sylmor
