// SPDX-License-Identifier: GPL-3.0-or-later
// Planted for the boundary check of app code: it must refuse the line so
// marked and only that one.
#include <pulse/pulseaudio.h>  // refused
#include "platform/Dialog.h"   // allowed
