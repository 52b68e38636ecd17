// SPDX-License-Identifier: GPL-3.0-or-later
// Planted for the boundary check of app code: it must refuse the line so
// marked and only that one.
#include "platform/Dialog.h"          // allowed
#include "platform/win32/Win32Api.h"  // refused
