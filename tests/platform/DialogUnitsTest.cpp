// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/DialogUnits.h"

#include <gtest/gtest.h>

namespace sylmor::platform {
namespace {

// Pins the arithmetic that turns dialog units into pixels: MulDiv's rounding, the average width of
// a letter, and the two scales built on them, a quarter of the character width across and an
// eighth of its height down.
TEST(MulDiv, RoundsHalvesAwayFromZero)
{
    EXPECT_EQ(MulDiv(1, 6, 4), 2);              // 1.5
    EXPECT_EQ(MulDiv(3, 6, 4), 5);              // 4.5
    EXPECT_EQ(MulDiv(5, 13, 8), 8);             // 8.125
    EXPECT_EQ(MulDiv(-1, 6, 4), -2);            // -1.5
    EXPECT_EQ(MulDiv(1 << 30, 4, 8), 1 << 29);  // the product needs more than 32 bits
    // A zero divisor gives -1 instead of a trap.
    EXPECT_EQ(MulDiv(7, 1, 0), -1);
}

TEST(AverageCharWidth, RoundsTheMeanOfTheFiftyTwoLetters)
{
    EXPECT_EQ(AverageCharWidth(52 * 6), 6);
    EXPECT_EQ(AverageCharWidth(52 * 6 + 25), 6);  // 6.48
    EXPECT_EQ(AverageCharWidth(52 * 6 + 26), 7);  // 6.5
    EXPECT_EQ(AverageCharWidth(0), 0);
}

TEST(DialogUnitsToPixels, QuarterCharWidthAcrossEighthCharHeightDown)
{
    const BaseUnits classic{6, 13};  // the classic 8-point dialog font
    // 355 * 6 / 4 is 532.5 and rounds up to 533, while 7 * 13 / 8 is 11.375 and gives 11. Width
    // and height are converted on their own, not as differences of edges: 67.5 becomes 68 and
    // 22.75 becomes 23.
    EXPECT_EQ(DialogUnitsToPixels(355, 7, 45, 14, classic), (PixelRect{533, 11, 68, 23}));
    EXPECT_EQ(DialogUnitsToPixelsX(407, classic), 611);
    EXPECT_EQ(DialogUnitsToPixelsY(242, classic), 393);
    const BaseUnits wide{7, 13};
    EXPECT_EQ(DialogUnitsToPixels(4, 11, 25, 85, wide), (PixelRect{7, 18, 44, 138}));
}

}  // namespace
}  // namespace sylmor::platform
