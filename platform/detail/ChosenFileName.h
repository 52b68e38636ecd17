// SPDX-License-Identifier: GPL-3.0-or-later
// What the file dialogs do with the name the user chose, the same for every
// implementation: the default extension added to a name without one, the flag
// for a different extension, and the caller's buffer limit.
#pragma once

#include <string>

#include "platform/FileDialog.h"

namespace sylmor::platform::detail {

// False, with FNERR_BUFFERTOOSMALL in error, when the name does not fit.
bool TakeChosenName(OPENFILENAME& ofn, std::string path, DWORD& error);

}  // namespace sylmor::platform::detail
