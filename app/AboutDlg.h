// SPDX-License-Identifier: GPL-3.0-or-later
// The About box, dialog 100: nothing of its own; OK, Esc and its close box end it.
#pragma once

#include "platform/Dialog.h"

namespace sylmor {

class CAboutDlg : public platform::CDialog {
public:
    CAboutDlg();
};

}  // namespace sylmor
