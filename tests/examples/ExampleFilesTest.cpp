// The example files the build writes, read with the program's own readers,
// and judged by the usual bands of the beat: delta below 4 Hz, theta 4 to
// 8 Hz, alpha 8 to 13 Hz, beta 13 to 30 Hz, gamma above.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "files/ProgrammeFile.h"
#include "sequence/SequenceFile.h"

namespace sylmor {
namespace {

namespace fs = std::filesystem;

const fs::path kFolder = SYLMOR_EXAMPLES_DIR;

std::string BandOf(double beat)
{
    if (beat < 4.0)
        return "delta";
    if (beat < 8.0)
        return "theta";
    if (beat < 13.0)
        return "alpha";
    if (beat < 30.0)
        return "beta";
    return "gamma";
}

std::vector<fs::path> FilesEndingIn(const std::string& extension)
{
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(kFolder))
        if (entry.path().extension() == extension)
            files.push_back(entry.path());
    return files;
}

// Generator 1 alone, everything inside the sliders' limits, so that the
// window shows each value as stored.
void ExpectShownAsStored(const ProgrammeRecord& p, const std::string& name)
{
    EXPECT_NE(p.genOn[0], 0) << name;
    for (int g = 1; g < kGenerators; ++g)
        EXPECT_EQ(p.genOn[g], 0) << name << " generator " << g + 1;
    EXPECT_GE(p.freq[0] * 10, p.rangeMin[0]) << name;
    EXPECT_LE(p.freq[0] * 10, p.rangeMax[0]) << name;
    EXPECT_GE(p.diff[0] * 100, p.rangeMin[1]) << name;
    EXPECT_LE(p.diff[0] * 100, p.rangeMax[1]) << name;
    EXPECT_GE(p.volume[0], 1) << name;
    EXPECT_LE(p.volume[0], 100) << name;
    EXPECT_GE(p.duration, 1u) << name;
}

TEST(ExampleProgrammes, EachBandsProgrammeBeatsInItsBand)
{
    std::set<std::string> bands;
    for (const fs::path& file : FilesEndingIn(".syl")) {
        ProgrammeRecord p;
        ASSERT_EQ(ReadProgramme(file.string(), p), FileStatus::Ok) << file;
        const std::string name = file.stem().string();
        ExpectShownAsStored(p, name);
        EXPECT_EQ(BandOf(p.diff[0]), name);
        bands.insert(name);
    }
    EXPECT_EQ(bands, (std::set<std::string>{"delta", "theta", "alpha", "beta", "gamma"}));
}

struct Promise {
    const char* name;
    int minMinutes, maxMinutes;
    const char* starts;          // the band of the first step's start
    const char* ends;            // the band of the last step's end
    const char* mostly;          // held for more than half the time; null: none
    bool fallsAllAlong = false;  // the beat never rises
    friend void PrintTo(const Promise& p, std::ostream* os) { *os << p.name; }
};

class ExampleSequence : public testing::TestWithParam<Promise> {};

TEST_P(ExampleSequence, ReadsAndDoesWhatItsNameSays)
{
    const Promise& promise = GetParam();
    Sequence sequence;
    SequenceError error;
    ASSERT_TRUE(
        LoadSequence((kFolder / (std::string(promise.name) + ".sylseq")).string(), sequence, error))
        << error.Text();
    const std::int64_t seconds = sequence.TotalFrames() / kSampleRate;
    EXPECT_GE(seconds, promise.minMinutes * 60);
    EXPECT_LE(seconds, promise.maxMinutes * 60);

    // The beat at every step's start and end, in order.
    std::vector<double> beats;
    std::int64_t held = 0;
    for (const SequenceStep& step : sequence.steps) {
        ExpectShownAsStored(step.from, promise.name);
        beats.push_back(step.from.diff[0]);
        if (step.glide) {
            ExpectShownAsStored(step.to, promise.name);
            beats.push_back(step.to.diff[0]);
        } else if (promise.mostly && BandOf(step.from.diff[0]) == promise.mostly) {
            held += step.frames;
        }
        // The carrier stays where a beat is heard best.
        EXPECT_LE(step.from.freq[0], 500.0);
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

TEST(ExampleSequences, EveryOneWrittenIsOneOfThoseAbove)
{
    std::set<std::string> names;
    for (const fs::path& file : FilesEndingIn(".sylseq"))
        names.insert(file.stem().string());
    EXPECT_EQ(names, (std::set<std::string>{"wyciszenie", "skupienie", "drzemka"}));
}

}  // namespace
}  // namespace sylmor
