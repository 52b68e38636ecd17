// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>

#include "controls/SliderScale.h"

namespace sylmor {
namespace {

// Checks the conversions between a slider's thumb position and its value, in both directions. The
// scale is upside down: position = lower + upper - units, with units of 0.1 Hz for a frequency,
// 0.01 Hz for a difference and 1 for a volume. One table covers position to value, a second runs
// each value through both reverse conversions, which differ in how they round. The remaining tests
// cover huge values, NaN and a round trip over a wide range.
constexpr auto F = SliderKind::Frequency;
constexpr auto D = SliderKind::Difference;
constexpr auto V = SliderKind::Volume;

struct ValueCase {
    const char* name;
    friend void PrintTo(const ValueCase& c, std::ostream* os) { *os << c.name; }
    SliderKind kind;
    std::uint32_t lower, upper;
    std::int32_t position;
    double value;
};

class ValueFromPositionTest : public testing::TestWithParam<ValueCase> {};

TEST_P(ValueFromPositionTest, Converts)
{
    const auto& c = GetParam();
    // The comparison is exact, so an expected value has to come from the same multiplication, as
    // 4766 * 0.1 does for position 1234 (1000 + 5000 - 1234).
    EXPECT_EQ(ValueFromPosition(c.kind, c.lower, c.upper, c.position), c.value);
}

// Two cases differ in width. A frequency of 200000 units does not fit 16 bits and must come
// through whole, while volume position 102 gives 1 + 100 - 102 = -1, which reads as 65535 in 16
// unsigned bits.
INSTANTIATE_TEST_SUITE_P(
    Cases, ValueFromPositionTest,
    testing::Values(ValueCase{"freq_top_is_upper", F, 1000, 5000, 1000, 500.0},
                    ValueCase{"freq_bottom_is_lower", F, 1000, 5000, 5000, 100.0},
                    ValueCase{"freq_inside", F, 1000, 5000, 1234, 4766 * 0.1},
                    ValueCase{"freq_unit_is_multiplied", F, 0, 6, 3, 0.30000000000000004},
                    ValueCase{"freq_beyond_16_bits", F, 0, 200000, 0, 20000.0},
                    ValueCase{"diff_top", D, 0, 5000, 0, 50.0},
                    ValueCase{"diff_bottom", D, 0, 5000, 5000, 0.0},
                    ValueCase{"diff_inside", D, 0, 5000, 4971, 29 * 0.01},
                    ValueCase{"vol_top_is_100", V, 1, 100, 1, 100.0},
                    ValueCase{"vol_bottom_is_1", V, 1, 100, 100, 1.0},
                    ValueCase{"vol_kept_to_16_bits", V, 1, 100, 102, 65535.0}),
    [](const auto& info) { return std::string(info.param.name); });

struct ReverseCase {
    const char* name;
    friend void PrintTo(const ReverseCase& c, std::ostream* os) { *os << c.name; }
    SliderKind kind;
    std::uint32_t lower, upper;
    double value;
    std::int32_t fromEdit;   // rounds the value down to a unit
    std::int32_t fromValue;  // rounds it up
};

class ReverseTest : public testing::TestWithParam<ReverseCase> {};

TEST_P(ReverseTest, PositionFromEditAndFromValue)
{
    const auto& c = GetParam();
    EXPECT_EQ(PositionFromEdit(c.kind, c.lower, c.upper, c.value), c.fromEdit);
    EXPECT_EQ(PositionFromValue(c.kind, c.lower, c.upper, c.value), c.fromValue);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReverseTest,
    testing::Values(ReverseCase{"freq_whole_units_agree", F, 1000, 5000, 500.0, 1000, 1000},
                    ReverseCase{"freq_bottom", F, 1000, 5000, 100.0, 5000, 5000},
                    ReverseCase{"freq_fraction", F, 1000, 5000, 123.45, 4766, 4765},
                    // 0.29 x 100 is 28.999999999999996: the edit form drops to the unit below.
                    ReverseCase{"diff_just_below_whole", D, 0, 5000, 0.29, 4972, 4971},
                    ReverseCase{"diff_top", D, 0, 5000, 50.0, 0, 0},
                    ReverseCase{"vol_50", V, 1, 100, 50, 51, 51},
                    ReverseCase{"vol_100", V, 1, 100, 100, 1, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PositionFromValue, FarOutsideTheLimitsStaysAtTheNearerEnd)
{
    // The slider clamps whatever it gets; the conversion must not wrap a huge
    // value round to a position inside the limits.
    EXPECT_LT(PositionFromValue(F, 1000, 5000, 1e300), 1000);
    // Low values belong to the bottom of the slider, where positions are large, so the comparison
    // turns round for negative input.
    EXPECT_GT(PositionFromValue(F, 1000, 5000, -1e300), 5000);
    EXPECT_LT(PositionFromValue(F, 1000, 5000, std::numeric_limits<double>::infinity()), 1000);
    // -1e9 Hz is -1e10 units, already too large for a 32-bit integer though far smaller than
    // 1e300.
    EXPECT_GT(PositionFromValue(F, 1000, 5000, 1e9 * -1.0), 5000);
}

TEST(PositionFromValue, NanGivesAPositionInsteadOfUndefinedBehaviour)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(PositionFromValue(F, 1000, 5000, nan), 0);
    // 6000 is lower + upper with zero units taken off, whereas the other conversion gives position
    // 0 for the same NaN.
    EXPECT_EQ(PositionFromEdit(F, 1000, 5000, nan), 6000);
}

TEST(Conversions, LeavingAnUntouchedFrequencyBoxKeepsTheThumb)
{
    // The value a thumb gives, handed back through its edit box, must put the
    // thumb where it was, over the widest range the settings dialog accepts.
    for (std::int32_t p = 200; p <= 200000; ++p) {
        const double v = ValueFromPosition(F, 200, 200000, p);
        // PositionFromEdit rounds down, so a value that came back just under a whole unit would
        // move the thumb by one. ASSERT stops at the first such position instead of reporting up
        // to 199801 of them.
        ASSERT_EQ(PositionFromEdit(F, 200, 200000, v), p) << p;
    }
}

}  // namespace
}  // namespace sylmor
