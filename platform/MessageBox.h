// SPDX-License-Identifier: GPL-3.0-or-later
// Message boxes and beeps, through the current services.
#pragma once

#include <string>

#include "platform/Types.h"

namespace sylmor::platform {

class CWnd;

// An empty caption is replaced by the application's name.
int MessageBox(CWnd* owner, const std::string& text, const std::string& caption, UINT flags);
// The framework's own message: titled with the application's name and owned by
// the main window, if there is one.
int AfxMessageBox(const std::string& text, UINT flags = MB_OK);
BOOL MessageBeep(UINT type);

}  // namespace sylmor::platform
