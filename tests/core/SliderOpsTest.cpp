// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <vector>

#include "controls/SliderOps.h"

namespace sylmor {
namespace {

// Behaves as a trackbar does: the thumb is kept inside the limits.
class FakeSlider : public ISlider {
public:
    // A new range also pulls the stored thumb back inside, so the position is within the limits
    // after any order of calls. std::clamp is undefined when its upper bound is below its lower
    // one, so the std::max turns a reversed range into the single position m_lower.
    void SetRange(std::int32_t lower, std::int32_t upper) override
    {
        m_lower = lower;
        m_upper = upper;
        m_pos = std::clamp(m_pos, m_lower, std::max(m_lower, m_upper));
    }
    void SetTicFreq(std::int32_t interval) override { m_tic = interval; }
    void SetPageSize(std::int32_t size) override { m_page = size; }
    void SetPos(std::int32_t position) override
    {
        m_pos = std::clamp(position, m_lower, std::max(m_lower, m_upper));
    }
    std::int32_t GetPos() const override { return m_pos; }

    // The -1 in m_tic and m_page means the setter was never called, which keeps it apart from a
    // real tick interval of 0, a result one of the tests expects.
    std::int32_t m_lower = 0, m_upper = 100, m_pos = 0, m_tic = -1, m_page = -1;
};

class SliderOpsTest : public testing::Test {
protected:
    SliderOpsTest()
    {
        // The set holds pointers into the fixture's own arrays, so what the functions do through
        // ISlider can be read back from the fakes' members.
        for (int g = 0; g < kGenerators; ++g) {
            set.freq[g] = &freq[g];
            set.diff[g] = &diff[g];
            set.vol[g] = &vol[g];
        }
        state.ApplyBuiltInDefaults();
    }

    ToneState state;
    FakeSlider freq[kGenerators], diff[kGenerators], vol[kGenerators];
    SliderSet set;
};

// The expected ticks and pages fit a twentieth of the span in whole numbers: 4000 / 20 = 200, 5000
// / 20 = 250, 119 / 20 = 5 and 19 / 20 = 0.
TEST_F(SliderOpsTest, RangesGiveLimitsTicksAndPages)
{
    state.m_rangeMin[2] = 1000;  // generator 1's frequency: span 119, step 5
    state.m_rangeMax[2] = 1119;
    state.m_rangeMin[3] = 1000;  // its difference: span 19, step 0
    state.m_rangeMax[3] = 1019;
    ApplySliderRanges(state, set);
    EXPECT_EQ(freq[0].m_lower, 1000);
    EXPECT_EQ(freq[0].m_upper, 5000);
    EXPECT_EQ(freq[0].m_tic, 200);
    EXPECT_EQ(freq[0].m_page, 200);
    EXPECT_EQ(diff[0].m_tic, 250);
    EXPECT_EQ(freq[1].m_tic, 5);
    EXPECT_EQ(freq[1].m_page, 5);
    EXPECT_EQ(diff[1].m_tic, 0);
    // The volume sliders have no entry in the range arrays, so their limits and steps are the same
    // for each generator.
    for (int g = 0; g < kGenerators; ++g) {
        EXPECT_EQ(vol[g].m_lower, 1);
        EXPECT_EQ(vol[g].m_upper, 100);
        EXPECT_EQ(vol[g].m_tic, 10);
        EXPECT_EQ(vol[g].m_page, 10);
    }
}

TEST_F(SliderOpsTest, SyncPutsThumbsAndCopiesValuesIntoTheEditMembers)
{
    // The ranges have to be set before the thumbs. The fakes start at 0..100, and a thumb put at
    // 4765 then would be clamped to 100.
    ApplySliderRanges(state, set);
    state.m_freq[3] = 123.45;
    state.m_diff[3] = 0.29;
    state.m_volume[3] = 71;
    state.m_freq[4] = 900.0;  // above its upper limit
    // Both flags are cleared here so that the checks at the end show that syncing the sliders does
    // not ask for a rebuild.
    state.m_voiceDirty[0] = 0;
    state.m_regen = 0;
    SyncSlidersFromValues(state, set);
    EXPECT_EQ(freq[0].GetPos(), 1000);  // 500 Hz at the top
    EXPECT_EQ(diff[0].GetPos(), 5000);  // 0 Hz at the bottom
    EXPECT_EQ(vol[0].GetPos(), 51);
    // 123.45 Hz is 1234.5 units, taken up to 1235, and 1000 + 5000 - 1235 = 4765.
    EXPECT_EQ(freq[3].GetPos(), 4765);
    EXPECT_EQ(diff[3].GetPos(), 4971);
    EXPECT_EQ(vol[3].GetPos(), 30);
    EXPECT_EQ(state.m_freqEdit[3], 123.45);
    EXPECT_EQ(state.m_diffEdit[3], 0.29);
    EXPECT_EQ(state.m_volEdit[3], 71u);
    // Out of range: the thumb stops at the top, the value is kept as it is.
    EXPECT_EQ(freq[4].GetPos(), 1000);
    EXPECT_EQ(state.m_freq[4], 900.0);
    EXPECT_EQ(state.m_freqEdit[4], 900.0);
    EXPECT_EQ(state.m_regen, 0);
    EXPECT_EQ(state.m_voiceDirty[0], 0);
}

struct ClampCase {
    const char* name;
    friend void PrintTo(const ClampCase& c, std::ostream* os) { *os << c.name; }
    double freq, diff;
    double freqAfter, diffAfter;
};

class ClampTest : public testing::TestWithParam<ClampCase> {};

TEST_P(ClampTest, PullsIntoTheLimitsAndKeepsEqualValues)
{
    const auto& c = GetParam();
    ToneState s;
    s.m_rangeMin[0] = 1005;
    s.m_rangeMax[0] = 5005;
    s.m_rangeMin[1] = 50;
    s.m_rangeMax[1] = 3000;
    s.m_freq[0] = c.freq;
    s.m_diff[0] = c.diff;
    // The edit value and the volume are both far out of range, to show that the clamp works on
    // m_freq and m_diff and leaves these two as they are.
    s.m_freqEdit[0] = -1.0;
    s.m_volume[0] = 500;
    ClampValuesToRanges(s);
    EXPECT_EQ(s.m_freq[0], c.freqAfter);
    EXPECT_EQ(s.m_diff[0], c.diffAfter);
    EXPECT_EQ(s.m_freqEdit[0], -1.0);
    EXPECT_EQ(s.m_volume[0], 500);
}

// The limits are written as products, such as 1005 * 0.1, because the test compares doubles
// exactly and a decimal literal could differ in the last bit.
INSTANTIATE_TEST_SUITE_P(Cases, ClampTest,
                         testing::Values(ClampCase{"below_both", 100.2, 0.2, 1005 * 0.1, 50 * 0.01},
                                         ClampCase{"above_freq", 500.7, 30.0, 5005 * 0.1, 30.0},
                                         ClampCase{"inside", 500.3, 1.0, 500.3, 1.0},
                                         ClampCase{"at_limits", 1005 * 0.1, 3000 * 0.01, 1005 * 0.1,
                                                   3000 * 0.01},
                                         ClampCase{"above_diff", 300.0, 99.0, 300.0, 3000 * 0.01}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sylmor
