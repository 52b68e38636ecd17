// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/DialogUnits.h"

#include <cstdint>

namespace sylmor::platform {

int MulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    std::int64_t p = static_cast<std::int64_t>(a) * b;
    bool negative = (p < 0) != (c < 0);
    std::int64_t absP = p < 0 ? -p : p;
    std::int64_t absC = c < 0 ? -static_cast<std::int64_t>(c) : c;
    // Adding half the divisor rounds the magnitude, and the sign goes back on afterwards: 7 * 6 /
    // 4 gives (42 + 2) / 4 = 11, and -7 * 6 / 4 gives -11.
    std::int64_t q = (absP + absC / 2) / absC;
    return static_cast<int>(negative ? -q : q);
}

// Dividing by 26 leaves twice the average, which is then halved, rounding up: 338 gives 13, then
// 7.
int AverageCharWidth(int widthOf52Letters) { return (widthOf52Letters / 26 + 1) / 2; }

int DialogUnitsToPixelsX(int du, const BaseUnits& units) { return MulDiv(du, units.cx, 4); }
int DialogUnitsToPixelsY(int du, const BaseUnits& units) { return MulDiv(du, units.cy, 8); }

PixelRect DialogUnitsToPixels(int x, int y, int cx, int cy, const BaseUnits& units)
{
    return {DialogUnitsToPixelsX(x, units), DialogUnitsToPixelsY(y, units),
            DialogUnitsToPixelsX(cx, units), DialogUnitsToPixelsY(cy, units)};
}

}  // namespace sylmor::platform
