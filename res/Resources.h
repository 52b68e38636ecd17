// SPDX-License-Identifier: GPL-3.0-or-later
// The program's resources as plain data: dialogs 100, 102 and 129, strings
// 101 and 103, and icon 128.
#pragma once

#include "platform/Resources.h"
#include "res/ResourceIds.h"

namespace sylmor::res {

const platform::DialogTemplate& AboutDialog();
const platform::DialogTemplate& MainDialog();
const platform::DialogTemplate& RangesDialog();
// A 32x32 and a 16x16 image in the 16 classic colours.
platform::IconResource AppIcon();

// Gives the controls of d the names a screen reader reads for them.
void NameControls(platform::DialogTemplate& d);

// All of them together, built once.
const platform::ResourceSet& Resources();

}  // namespace sylmor::res
