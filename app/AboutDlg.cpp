// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/AboutDlg.h"

#include "res/ResourceIds.h"

namespace sylmor {

CAboutDlg::CAboutDlg() : CDialog(res::IDD_ABOUTBOX) {}

}  // namespace sylmor
