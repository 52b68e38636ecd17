// SPDX-License-Identifier: GPL-3.0-or-later
// Which of a resource icon's images a backend shows at a given size, the
// same for every backend.
#pragma once

#include "platform/Resources.h"

namespace sylmor::platform::detail {

// The image of the given width, or the first one; null for no icon or one
// without images.
const IconImage* PickImage(HICON icon, int width);

}  // namespace sylmor::platform::detail
