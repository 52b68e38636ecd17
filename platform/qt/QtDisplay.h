// SPDX-License-Identifier: GPL-3.0-or-later
// Whether Qt will find a screen for its windows. Without one, Qt's window
// system plugins abort the process; asking first lets the program say so
// and end normally.
#pragma once

namespace sylmor::platform::qt {

// argv as given to the program: -platform and -display count as Qt reads
// them, then QT_QPA_PLATFORM, DISPLAY and WAYLAND_DISPLAY. A platform other
// than X11 or Wayland (offscreen, vnc, eglfs, ...) is trusted to manage.
bool HasUsableDisplay(int argc, char** argv);

}  // namespace sylmor::platform::qt
