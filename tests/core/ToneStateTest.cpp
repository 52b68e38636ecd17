// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "state/ToneState.h"

namespace sylmor {
namespace {

// Checks how a tone state gets its defaults and how it records that a generator needs rebuilding.
// The defaults tests first put other values in the members, call one method, then look at what
// changed and what was left alone. Limits are whole units, two per generator: index 2g for the
// frequency and 2g + 1 for the difference.
TEST(BuiltInDefaults, OnlyGeneratorOneOnWithTheStandardRanges)
{
    // Every value the defaults set starts out as something else, so that
    // a value the defaults leave alone shows.
    ToneState s;
    for (int g = 0; g < kGenerators; ++g) {
        // Generator 0 starts off and the others on, the reverse of the expected result, so each
        // switch has to be written.
        s.m_genOn[g] = g == 0 ? 0 : static_cast<std::uint8_t>(g + 1);
        s.m_enableBox[g] = g == 0 ? 0 : 1;
        s.m_rangeMin[2 * g] = 2000u + g;
        s.m_rangeMax[2 * g] = 9000u + g;
        s.m_rangeMin[2 * g + 1] = 100u + g;
        s.m_rangeMax[2 * g + 1] = 7000u + g;
        s.m_side[g] = -1;
        s.m_freq[g] = 321.5 + g;
        s.m_diff[g] = 12.25 + g;
        s.m_volume[g] = static_cast<std::uint16_t>(90 + g);
    }
    s.ApplyBuiltInDefaults();
    for (int g = 0; g < kGenerators; ++g) {
        SCOPED_TRACE(g);
        EXPECT_EQ(s.m_genOn[g], g == 0 ? 1 : 0);
        EXPECT_EQ(s.m_enableBox[g], g == 0 ? 1 : 0);
        EXPECT_EQ(s.m_rangeMin[2 * g], 1000u);
        EXPECT_EQ(s.m_rangeMax[2 * g], 5000u);
        EXPECT_EQ(s.m_rangeMin[2 * g + 1], 0u);
        EXPECT_EQ(s.m_rangeMax[2 * g + 1], 5000u);
        EXPECT_EQ(s.m_side[g], 1);
        EXPECT_EQ(s.m_freq[g], 500.0);
        EXPECT_EQ(s.m_diff[g], 0.0);
        EXPECT_EQ(s.m_volume[g], 50);
    }
}

// The frequency comes from its upper limit and the difference from its lower one. Indexes 14 and
// 15 belong to generator 7.
TEST(SetDefaultValues, MultipliesTheLimitsByTheUnitConstants)
{
    ToneState s;
    s.m_rangeMax[0] = 1234;
    s.m_rangeMin[1] = 250;
    s.m_rangeMax[14] = 3;
    s.m_rangeMin[15] = 29;
    s.m_genOn[0] = 7;
    s.SetDefaultValues();
    EXPECT_EQ(s.m_freq[0], 1234 * 0.1);
    EXPECT_EQ(s.m_diff[0], 250 * 0.01);
    // 3 x 0.1 is not 0.3: the constant is multiplied, never divided.
    EXPECT_EQ(s.m_freq[7], 0.30000000000000004);
    EXPECT_EQ(s.m_diff[7], 0.29);
    EXPECT_EQ(s.m_volume[3], 50);
    // The odd value 7 survives because SetDefaultValues leaves the on switches alone.
    EXPECT_EQ(s.m_genOn[0], 7);
}

TEST(DirtyFlags, GeneratorMarksBothItsVoicesAndRegen)
{
    ToneState s;
    // Generator g owns voices 2g and 2g + 1, so generator 2 marks 4 and 5.
    s.MarkGeneratorDirty(2);
    for (int v = 0; v < kVoices; ++v)
        EXPECT_EQ(s.m_voiceDirty[v], (v == 4 || v == 5) ? 1 : 0) << v;
    EXPECT_EQ(s.m_regen, 1);
}

}  // namespace
}  // namespace sylmor
