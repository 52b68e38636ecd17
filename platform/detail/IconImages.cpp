// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/detail/IconImages.h"

namespace sylmor::platform::detail {

// Takes an exact width, not the nearest; the result points into the icon's own list and must not
// outlive it.
const IconImage* PickImage(HICON icon, int width)
{
    if (!icon || icon->images.empty())
        return nullptr;
    for (const auto& image : icon->images)
        if (image.width == width)
            return &image;
    return &icon->images.front();
}

}  // namespace sylmor::platform::detail
