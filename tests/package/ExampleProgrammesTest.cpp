// SPDX-License-Identifier: GPL-3.0-or-later
// The example programmes the packages install: one for each brainwave band,
// each loading as the window loads a programme, with its beat inside its
// band and every value where the window shows it as stored.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "platform/files/StoredFiles.h"
#include "state/ToneState.h"

namespace sylmor::test {
namespace {

namespace fs = std::filesystem;

struct Band {
    double from, to;  // Hz, the beat; from inclusive, to exclusive
};

// The usual EEG bands.
const std::map<std::string, Band> kBands = {
    {"delta", {0.5, 4.0}},  {"theta", {4.0, 8.0}},    {"alpha", {8.0, 13.0}},
    {"beta", {13.0, 30.0}}, {"gamma", {30.0, 100.0}},
};

TEST(ExampleProgrammes, OneForEachBand)
{
    std::set<std::string> found;
    for (const auto& entry : fs::directory_iterator(SYLMOR_EXAMPLES_DIR))
        found.insert(entry.path().filename().string());
    std::set<std::string> expected;
    for (const auto& [name, band] : kBands)
        expected.insert(name + ".syl");
    EXPECT_EQ(found, expected);
}

class ExampleProgramme : public testing::TestWithParam<std::string> {};

TEST_P(ExampleProgramme, LoadsWithItsBeatInItsBand)
{
    const std::string name = GetParam();
    const fs::path path = fs::path(SYLMOR_EXAMPLES_DIR) / (name + ".syl");
    ASSERT_EQ(fs::file_size(path), 300u);
    ToneState state;
    state.ApplyBuiltInDefaults();
    ASSERT_EQ(LoadProgrammeFile(path.string(), state), FileStatus::Ok);

    int on = 0;
    for (int g = 0; g < kGenerators; ++g) {
        SCOPED_TRACE(g);
        on += state.m_genOn[g] != 0;
        EXPECT_EQ(state.m_enableBox[g], state.m_genOn[g] != 0);
        EXPECT_TRUE(state.m_side[g] == 1 || state.m_side[g] == -1);
        EXPECT_GE(state.m_volume[g], 1);
        EXPECT_LE(state.m_volume[g], 100);
        // Limits in tenths and hundredths of a hertz; inside them the window
        // shows each value as stored.
        const double freqFrom = state.m_rangeMin[2 * g] / 10.0;
        const double freqTo = state.m_rangeMax[2 * g] / 10.0;
        const double diffFrom = state.m_rangeMin[2 * g + 1] / 100.0;
        const double diffTo = state.m_rangeMax[2 * g + 1] / 100.0;
        EXPECT_LT(freqFrom, freqTo);
        EXPECT_LE(diffFrom, diffTo);
        EXPECT_GE(state.m_freq[g], freqFrom);
        EXPECT_LE(state.m_freq[g], freqTo);
        EXPECT_GE(state.m_diff[g], diffFrom);
        EXPECT_LE(state.m_diff[g], diffTo);
    }
    EXPECT_EQ(on, 1);
    EXPECT_NE(state.m_genOn[0], 0) << "generator 1 plays";

    const Band band = kBands.at(name);
    EXPECT_GE(state.m_diff[0], band.from);
    EXPECT_LT(state.m_diff[0], band.to);
    // A low carrier, where the beat is heard best, with the lower tone still
    // well inside hearing.
    EXPECT_GE(state.m_freq[0], 100.0);
    EXPECT_LE(state.m_freq[0], 500.0);
    EXPECT_GE(state.m_freq[0] - state.m_diff[0] / 2, 20.0);
    EXPECT_GE(state.m_duration, 1u);
    EXPECT_LE(state.m_duration, 999999u);
}

INSTANTIATE_TEST_SUITE_P(Bands, ExampleProgramme,
                         testing::Values("delta", "theta", "alpha", "beta", "gamma"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace sylmor::test
