// SPDX-License-Identifier: GPL-3.0-or-later
// Text, icons and windows between the framework's data and the system's.
#pragma once

#include <string>

#include "platform/win32/Win32Api.h"

namespace sylmor::platform::win32 {

// The framework's texts are UTF-8; the system is called through its wide
// functions, so Polish letters are right whatever the code page.
std::wstring Widen(const std::string& utf8);
std::string Narrow(const wchar_t* wide, int length = -1);
std::string Narrow(const std::wstring& wide);

// A system icon of one image; null when it cannot be made. The caller owns it.
::HICON CreateNativeIcon(const IconImage& image);
// The system icon for a resource icon at one width, made once and kept for
// the whole process, as icons loaded from a module are.
::HICON NativeIconFor(HICON icon, int width);

// The top-level window of a framework window, or null.
::HWND WindowOf(CWnd* wnd);
// The window of a peer: the dialog's or the control's own.
::HWND HandleOf(detail::WindowPeer* peer);

}  // namespace sylmor::platform::win32
