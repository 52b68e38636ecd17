// SPDX-License-Identifier: GPL-3.0-or-later
// The example programmes the packages install: one for each brainwave band,
// each loading as the window loads a programme, with its beat inside its
// band and every value where the window shows it as stored; and the example
// sequences made from them, each reading with the program's reader and doing
// what its name says.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "files/ProgrammeFile.h"
#include "platform/files/StoredFiles.h"
#include "sequence/SequenceFile.h"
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

std::string BandOf(double beat)
{
    for (const auto& [name, band] : kBands)
        if (beat >= band.from && beat < band.to)
            return name;
    return "none";
}

// The names of the folder's files with this extension.
std::set<std::string> Examples(const std::string& extension)
{
    std::set<std::string> found;
    for (const auto& entry : fs::directory_iterator(SYLMOR_EXAMPLES_DIR))
        if (entry.path().extension() == extension)
            found.insert(entry.path().stem().string());
    return found;
}

TEST(ExampleProgrammes, OneForEachBandAndThreeSequences)
{
    std::set<std::string> bands;
    for (const auto& [name, band] : kBands)
        bands.insert(name);
    EXPECT_EQ(Examples(".syl"), bands);
    EXPECT_EQ(Examples(".sylseq"), (std::set<std::string>{"wyciszenie", "skupienie", "drzemka"}));
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(SYLMOR_EXAMPLES_DIR))
        ++files;
    EXPECT_EQ(files, bands.size() + 3) << "a file of another kind";
}

class ExampleProgramme : public testing::TestWithParam<std::string> {};

TEST_P(ExampleProgramme, LoadsWithItsBeatInItsBand)
{
    const std::string name = GetParam();
    const fs::path path = fs::path(SYLMOR_EXAMPLES_DIR) / (name + ".syl");
    ASSERT_EQ(fs::file_size(path), 300u);
    ToneState state;
    state.ApplyBuiltInDefaults();
    ASSERT_TRUE(LoadProgrammeFile(path.string(), state).Ok());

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

struct Promise {
    const char* name;
    int minMinutes, maxMinutes;
    const char* starts;          // the band of the beat where it starts
    const char* ends;            // and where it ends
    const char* mostly;          // held for more than half the time; null: none
    bool fallsAllAlong = false;  // the beat never rises
    friend void PrintTo(const Promise& p, std::ostream* os) { *os << p.name; }
};

class ExampleSequence : public testing::TestWithParam<Promise> {};

TEST_P(ExampleSequence, ReadsAndDoesWhatItsNameSays)
{
    const Promise& promise = GetParam();
    const fs::path path = fs::path(SYLMOR_EXAMPLES_DIR) / (std::string(promise.name) + ".sylseq");
    Sequence sequence;
    ASSERT_TRUE(LoadSequence(path.string(), sequence).Ok());
    const std::int64_t seconds = sequence.TotalFrames() / kSampleRate;
    EXPECT_GE(seconds, promise.minMinutes * 60);
    EXPECT_LE(seconds, promise.maxMinutes * 60);

    // The beat at every step's start and end, in order; generator 1 alone
    // plays, as in the programmes above.
    std::vector<double> beats;
    std::int64_t held = 0;
    for (const SequenceStep& step : sequence.steps) {
        for (const ProgrammeRecord* p : {&sequence.From(step), &sequence.To(step)}) {
            if (p == &sequence.To(step) && !step.glide)
                break;
            EXPECT_NE(p->genOn[0], 0);
            beats.push_back(p->diff[0]);
        }
        if (!step.glide && promise.mostly && BandOf(sequence.From(step).diff[0]) == promise.mostly)
            held += step.frames;
    }
    ASSERT_FALSE(beats.empty());
    EXPECT_EQ(BandOf(beats.front()), promise.starts);
    EXPECT_EQ(BandOf(beats.back()), promise.ends);
    if (promise.mostly) {
        EXPECT_GT(2 * held, sequence.TotalFrames());
    }
    if (promise.fallsAllAlong) {
        for (std::size_t i = 1; i < beats.size(); ++i)
            EXPECT_LE(beats[i], beats[i - 1]) << "at " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Examples, ExampleSequence,
                         testing::Values(Promise{"wyciszenie", 25, 35, "alpha", "delta", nullptr,
                                                 true},
                                         Promise{"skupienie", 10, 20, "alpha", "alpha", "beta"},
                                         Promise{"drzemka", 15, 30, "alpha", "beta", "theta"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sylmor::test
