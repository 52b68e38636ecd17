// SPDX-License-Identifier: GPL-3.0-or-later
// Dialog units to pixels, from the base units of the dialog's font: a
// horizontal unit is a quarter of the average character width, a vertical unit
// an eighth of the character height.
#pragma once

namespace sylmor::platform {

struct BaseUnits {
    int cx = 0;  // average character width in pixels
    int cy = 0;  // character height in pixels
};

struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const PixelRect&) const = default;
};

// a * b / c rounded to the nearest integer, halves away from zero.
int MulDiv(int a, int b, int c);

// Average width of the 52 Latin letters, rounded as the dialog manager does.
int AverageCharWidth(int widthOf52Letters);

int DialogUnitsToPixelsX(int du, const BaseUnits& units);
int DialogUnitsToPixelsY(int du, const BaseUnits& units);
PixelRect DialogUnitsToPixels(int x, int y, int cx, int cy, const BaseUnits& units);

}  // namespace sylmor::platform
