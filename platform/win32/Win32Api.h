// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows API for the backend's own files. windows.h defines macros named
// like the framework's functions and constants (MessageBox, LoadIcon,
// PostMessage, OPENFILENAME, WM_COMMAND...), so every framework header the
// backend uses is read first, and the function-name macros are removed after.
// Below this header, constants are the system's macros (same values) and the
// system's own types are written with a leading "::".
#pragma once

#include "platform/Dialog.h"
#include "platform/DialogTemplate.h"
#include "platform/FileDialog.h"
#include "platform/Menu.h"
#include "platform/MessageBox.h"
#include "platform/Resources.h"
#include "platform/Services.h"
#include "platform/Types.h"
#include "platform/WaveOut.h"
#include "platform/WinApp.h"
#include "platform/Wnd.h"
#include "platform/detail/Backend.h"
#include "platform/detail/ChosenFileName.h"
#include "platform/detail/Peers.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <commctrl.h>
#include <commdlg.h>
#include <mmsystem.h>

#undef AppendMenu
#undef CreateDialog
#undef DefWindowProc
#undef DialogBox
#undef GetDlgItemText
#undef GetOpenFileName
#undef GetSaveFileName
#undef GetWindowText
#undef LoadIcon
#undef LoadString
#undef MessageBox
#undef OPENFILENAME
#undef PostMessage
#undef SendMessage
#undef SetDlgItemText
#undef SetWindowText
