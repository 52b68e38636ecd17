// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "sequence/GlideTable.h"
#include "state/ToneState.h"

namespace sylmor {
namespace {

constexpr double kPi = 3.141592653589793;

// Whole periods in the loop: the start at sample 0 and every rising crossing.
int Periods(const std::vector<std::int16_t>& table, std::int32_t length)
{
    int periods = 1;
    for (std::int32_t i = 1; i < length; ++i)
        if (table[i - 1] < 0 && table[i] >= 0)
            ++periods;
    return periods;
}

// A loop of k periods in L samples plays k * 44100 / L. The search over loops
// of up to 8192 samples always has one of at least 4096 samples ending within
// half a sample of a period boundary, so the pitch is off by at most
// 0.5 / 4096 of the frequency.
double PitchTolerance(double frequency) { return frequency * 0.5 / 4096.0; }

struct ToneCase {
    const char* name;
    double frequency;
    std::uint16_t volume;
};

class GlideTable : public testing::TestWithParam<ToneCase> {};

TEST_P(GlideTable, LoopsWholePeriodsNearThePitchWithoutAJump)
{
    const double f = GetParam().frequency;
    const double peak = GetParam().volume * 327.67;
    std::vector<std::int16_t> table(kTableSamples, 12345);
    const std::int32_t length = BuildGlideTable(table.data(), f, GetParam().volume);
    ASSERT_GE(length, 4);
    ASSERT_LE(length, 22050);

    const double played = Periods(table, length) * 44100.0 / length;
    EXPECT_NEAR(played, f, PitchTolerance(f));
    EXPECT_EQ(table[0], 0);
    EXPECT_GT(table[1], 0);  // rising from the zero

    int largest = 0;
    int highest = 0;
    for (std::int32_t i = 0; i < length; ++i) {
        const int next = table[(i + 1) % length];  // the loop's end runs into its start
        largest = std::max(largest, std::abs(next - table[i]));
        highest = std::max(highest, std::abs(static_cast<int>(table[i])));
    }
    EXPECT_LE(largest, 2.0 * kPi * played * peak / 44100.0 + 1.0);
    EXPECT_LE(highest, peak);
    EXPECT_GE(highest, peak * std::cos(kPi * f / 44100.0) - 1.0);
}

INSTANTIATE_TEST_SUITE_P(
    Tones, GlideTable,
    testing::Values(ToneCase{"Lowest", 2.0, 100}, ToneCase{"OneLoopLongerThanTheSearch", 10.7, 80},
                    ToneCase{"Carrier", 195.0, 100}, ToneCase{"WholeSamplesPerPeriod", 441.0, 50},
                    ToneCase{"FarFromAnyWholeLoop", 1917.63, 100},
                    ToneCase{"QuarterOfTheRate", 11025.0, 100}, ToneCase{"Quiet", 333.3, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GlideTableSweep, PitchStaysNearAcrossTheCarriers)
{
    std::vector<std::int16_t> table(kTableSamples);
    for (double f = 20.0; f < 1500.0; f += 0.731) {
        const std::int32_t length = BuildGlideTable(table.data(), f, 100);
        ASSERT_GT(length, 0) << f;
        ASSERT_NEAR(Periods(table, length) * 44100.0 / length, f, PitchTolerance(f)) << f;
    }
}

TEST(GlideTableRange, LeavesOtherFrequenciesToTheUsualBuilder)
{
    const double outside[] = {1.99,
                              11025.5,
                              0.0,
                              -200.0,
                              std::numeric_limits<double>::quiet_NaN(),
                              std::numeric_limits<double>::infinity()};
    for (double f : outside) {
        std::vector<std::int16_t> table(kTableSamples, 12345);
        EXPECT_EQ(BuildGlideTable(table.data(), f, 100), 0) << f;
        EXPECT_TRUE(std::all_of(table.begin(), table.end(), [](auto s) { return s == 12345; }))
            << f;
    }
}

}  // namespace
}  // namespace sylmor
