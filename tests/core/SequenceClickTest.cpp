// SPDX-License-Identifier: GPL-3.0-or-later
// No step and no glide of a sequence may click. A click is a jump between two
// samples; a sine of frequency f and peak A never moves by more than
// 2 pi f A / 44100 from one sample to the next. So the largest step in every
// block is held against that bound summed over the voices of each channel,
// worked out here from the programmes alone: for each generator the larger of
// its settings in the block's step and, for the first second of a step while
// voices still reach their loop points, in the step before.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "SequenceSupport.h"
#include "sequence/SequenceStream.h"

namespace sylmor {
namespace {

using test::Gen;
using test::Glide;
using test::Held;
using test::kSecond;
using test::Programme;
using test::Steps;

constexpr double kPi = 3.141592653589793;

// The largest sample step a generator's voice can make in a step: its highest
// frequency and its highest peak at either end, plus one for the truncation
// of each sample. 1% more for the loop point, which may sit a little off the
// zero of a table of the usual builder.
double VoiceBound(const Sequence& s, const SequenceStep& step, int g, int ear)
{
    double bound = 0.0;
    const ProgrammeRecord* ends[] = {&s.From(step), &s.To(step)};
    double frequency = 0.0;
    double peak = 0.0;
    for (const ProgrammeRecord* p : ends) {
        if (!p->genOn[g])
            continue;
        const double half = p->side[g] * p->diff[g] * 0.5;
        frequency = std::max(frequency, std::abs(ear == 0 ? p->freq[g] - half : p->freq[g] + half));
        peak = std::max(peak, p->volume[g] * 327.67);
    }
    if (peak > 0.0)
        bound = 1.01 * 2.0 * kPi * frequency * peak / 44100.0 + 1.0;
    return bound;
}

// Per channel: the voices' bounds summed, through the mixer's division by 8
// (and one for its rounding).
double ChannelBound(const Sequence& s, std::size_t step, bool settling, int ear)
{
    double sum = 0.0;
    for (int g = 0; g < kGenerators; ++g) {
        double bound = VoiceBound(s, s.steps[step], g, ear);
        if (settling && step > 0)
            bound = std::max(bound, VoiceBound(s, s.steps[step - 1], g, ear));
        sum += bound;
    }
    return sum / 8.0 + 1.0;
}

struct BlockMeasure {
    std::size_t step;
    int largest[2];
    double bound[2];
};

// Plays the whole sequence and measures every block's largest step per
// channel, the step into its first frame included.
std::vector<BlockMeasure> Measure(const Sequence& sequence)
{
    ToneEngine engine;
    SequenceStream stream(engine, sequence);
    EXPECT_TRUE(stream.Start());
    std::vector<std::int64_t> starts;
    std::int64_t total = 0;
    for (const auto& step : sequence.steps) {
        starts.push_back(total);
        total += step.frames;
    }
    std::vector<BlockMeasure> blocks;
    int previous[2] = {0, 0};
    std::int64_t at = 0;
    while (const std::int16_t* block = stream.Next()) {
        BlockMeasure m{};
        while (m.step + 1 < starts.size() && at >= starts[m.step + 1])
            ++m.step;
        const bool settling = at - starts[m.step] < kSecond;
        for (int ear = 0; ear < 2; ++ear) {
            m.bound[ear] = ChannelBound(sequence, m.step, settling, ear);
            for (int i = 0; i < stream.Frames(); ++i) {
                const int sample = block[2 * i + ear];
                m.largest[ear] = std::max(m.largest[ear], std::abs(sample - previous[ear]));
                previous[ear] = sample;
            }
        }
        blocks.push_back(m);
        at += kBlockFrames;
    }
    return blocks;
}

// Every kind of change: values that jump at a step, generators that come on
// and go off at steps and within glides, a side that flips in a glide, long
// glides up and down, a glide that moves nothing, all eight at full volume.
Sequence EveryKindOfChange()
{
    const ProgrammeRecord a = Programme({{0, 200.0, 10.0, 60}, {1, 440.0, 4.0, 40}});
    const ProgrammeRecord b = Programme(
        {{0, 300.0, 10.0, 90}, {2, 123.4, 7.0, 70}, {4, 250.0, 8.0, 50, 1}, {5, 377.7, 0.0, 1}});
    const ProgrammeRecord c =
        Programme({{0, 150.0, 3.0, 30}, {3, 500.0, 2.0, 100}, {4, 250.0, 4.0, 50, -1}});
    const ProgrammeRecord d =
        Programme({{0, 900.0, 40.0, 80}, {3, 180.0, 2.0, 20}, {4, 250.0, 4.0, 50, -1}});
    const ProgrammeRecord e = Programme({{0, 100.0, 1.0, 100},
                                         {1, 150.0, 2.5, 100},
                                         {2, 220.0, 5.0, 100},
                                         {3, 330.0, 7.83, 100},
                                         {4, 440.0, 10.0, 100, -1},
                                         {5, 550.0, 12.5, 100},
                                         {6, 660.0, 0.5, 100},
                                         {7, 1234.5, 40.0, 100}});
    return Steps({Held(2 * kSecond, a), Held(2 * kSecond, b), Glide(6 * kSecond, b, c),
                  Held(2 * kSecond, c), Glide(3 * kSecond, c, d), Held(2 * kSecond, a),
                  Glide(2 * kSecond, a, a), Held(2 * kSecond, e), Glide(3 * kSecond, e, a),
                  Glide(4 * kSecond, a, d)});
}

TEST(SequenceClicks, NoBlockStepsFurtherThanItsSettingsAllow)
{
    const Sequence sequence = EveryKindOfChange();
    const auto blocks = Measure(sequence);
    ASSERT_EQ(blocks.size(), static_cast<std::size_t>(sequence.TotalFrames() / kBlockFrames));
    double worst = 0.0;
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        for (int ear = 0; ear < 2; ++ear) {
            EXPECT_LE(blocks[b].largest[ear], blocks[b].bound[ear])
                << "block " << b << " (step " << blocks[b].step << "), ear " << ear;
            worst = std::max(worst, blocks[b].largest[ear] / blocks[b].bound[ear]);
        }
    }
    RecordProperty("worst_step_over_bound", std::to_string(worst));
}

// The measure itself: a generator switched on where its voices stood frozen
// in the middle of their sines, as a player that only set m_genOn could leave
// them, is seen at once.
TEST(SequenceClicks, MeasureSeesAGeneratorResumedMidSine)
{
    const ProgrammeRecord a = Programme({{0, 200.0, 10.0, 60}, {1, 440.0, 4.0, 40}});
    const Sequence sequence = Steps({Held(4 * kSecond, a)});
    ToneEngine engine;
    ApplyProgramme(a, engine);
    engine.m_genOn[1] = 0;
    BlockStream stream(engine);
    ASSERT_TRUE(stream.Start());
    int previous = 0;
    int largest = 0;
    for (int block = 0; block < 6; ++block) {
        if (block == 3) {
            engine.m_pos[2] = 25;  // a quarter period of 438 Hz: near the peak
            engine.m_genOn[1] = 1;
        }
        const std::int16_t* samples = stream.Next();
        for (int i = 0; i < kBlockFrames; ++i) {
            largest = std::max(largest, std::abs(samples[2 * i] - previous));
            previous = samples[2 * i];
        }
    }
    EXPECT_GT(largest, 5 * ChannelBound(sequence, 0, false, 0));
}

// --- a generator that comes or goes at a step --------------------------------

enum class Change { GoesOff, ComesOn, OffAndOnAgain, FadesOutInAGlide, FadesInInAGlide };

struct ComeGoCase {
    const char* name;
    int g;
    double freq;
    double diff;
    Change change;
    std::int64_t first;   // frames of the first step
    std::int64_t second;  // of the second, for a change that has three
};

void PrintTo(const ComeGoCase& c, std::ostream* os) { *os << c.name; }

// One generator at full volume, so that a cut anywhere but at a zero is a
// jump of thousands; the others stay off.
Sequence ComeGo(const ComeGoCase& c)
{
    const ProgrammeRecord on = Programme({{c.g, c.freq, c.diff, 100, -1}});
    const ProgrammeRecord off = Programme({});
    switch (c.change) {
    case Change::GoesOff:
        return Steps({Held(c.first, on), Held(3 * kSecond, off)});
    case Change::ComesOn:
        return Steps({Held(c.first, off), Held(2 * kSecond, on)});
    case Change::OffAndOnAgain:
        return Steps({Held(c.first, on), Held(c.second, off), Held(2 * kSecond, on)});
    case Change::FadesOutInAGlide:
        return Steps({Held(c.first, on), Glide(c.second, on, off), Held(3 * kSecond, off)});
    case Change::FadesInInAGlide:
        return Steps({Held(c.first, off), Glide(c.second, off, on), Held(2 * kSecond, on)});
    }
    return {};
}

// The whole sound, one channel after the other.
std::vector<int> Channel(const Sequence& sequence, int ear)
{
    ToneEngine engine;
    SequenceStream stream(engine, sequence);
    EXPECT_TRUE(stream.Start());
    std::vector<int> samples;
    while (const std::int16_t* block = stream.Next())
        for (int i = 0; i < stream.Frames(); ++i)
            samples.push_back(block[2 * i + ear]);
    return samples;
}

class ComingAndGoing : public ::testing::TestWithParam<ComeGoCase> {};

// Going, a generator's voices each take a silent table at their loop point,
// where the sine is at a zero; coming, they start at a zero. Either way no
// sample moves further than the sine itself can. A step takes effect at the
// next block's start and a voice reaches its loop point within the second
// after it, so a generator that goes is silent 1.5 s after its step.
TEST_P(ComingAndGoing, StartsAndStopsAtAZeroCrossing)
{
    const ComeGoCase& c = GetParam();
    const Sequence sequence = ComeGo(c);
    std::int64_t silentFrom = -1;  // the frame from which all must be silence
    std::int64_t silentTo = -1;
    std::int64_t at = 0;
    for (const auto& step : sequence.steps) {
        const bool goesOff = !step.glide && sequence.From(step).genOn[c.g] == 0 && at > 0;
        if (goesOff && step.frames > kSecond + kSecond / 2) {
            silentFrom = at + kSecond + kSecond / 2;
            silentTo = at + step.frames;
        }
        at += step.frames;
    }
    for (int ear = 0; ear < 2; ++ear) {
        SCOPED_TRACE(ear == 0 ? "left" : "right");
        double bound = 0.0;
        for (std::size_t step = 0; step < sequence.steps.size(); ++step)
            bound = std::max(bound, ChannelBound(sequence, step, false, ear));
        const std::vector<int> samples = Channel(sequence, ear);
        ASSERT_EQ(static_cast<std::int64_t>(samples.size()), sequence.TotalFrames());
        int previous = 0;
        int largest = 0;
        std::size_t where = 0;
        bool heard = false;
        for (std::size_t i = 0; i < samples.size(); ++i) {
            if (std::abs(samples[i] - previous) > largest) {
                largest = std::abs(samples[i] - previous);
                where = i;
            }
            heard = heard || samples[i] != 0;
            previous = samples[i];
        }
        EXPECT_LE(largest, bound) << "at frame " << where << " (" << where / 44100.0 << " s)";
        EXPECT_TRUE(heard) << "the generator never sounded";
        if (silentFrom >= 0) {
            const auto loud = std::find_if(samples.begin() + silentFrom, samples.begin() + silentTo,
                                           [](int sample) { return sample != 0; });
            EXPECT_EQ(loud, samples.begin() + silentTo)
                << "still sounding at frame " << loud - samples.begin();
        }
    }
}

constexpr std::int64_t kBlock = kBlockFrames;

INSTANTIATE_TEST_SUITE_P(
    Steps, ComingAndGoing,
    ::testing::Values(
        // Frequencies whose sines are not at a zero at every block's start,
        // as even ones are: a cut there would be silent by chance.
        ComeGoCase{"OffAtABlock_203_7Hz", 0, 203.7, 10.0, Change::GoesOff, 2 * kBlock, 0},
        ComeGoCase{"OffAtABlock_447_3Hz", 3, 447.3, 0.0, Change::GoesOff, 3 * kBlock, 0},
        ComeGoCase{"OffInsideABlock_123_4Hz", 7, 123.4, 7.0, Change::GoesOff, 33075, 0},
        ComeGoCase{"OffInsideABlock_1011_1Hz", 2, 1011.1, 40.0, Change::GoesOff, 57001, 0},
        ComeGoCase{"OffAfterAQuarter_37_7Hz", 5, 37.7, 1.3, Change::GoesOff, 11025, 0},
        ComeGoCase{"OffAt_5987Hz", 1, 5987.0, 12.5, Change::GoesOff, 4 * kBlock, 0},
        ComeGoCase{"OnAtABlock_301_9Hz", 4, 301.9, 4.0, Change::ComesOn, 2 * kBlock, 0},
        ComeGoCase{"OnInsideABlock_777_7Hz", 6, 777.7, 3.3, Change::ComesOn, 30000, 0},
        ComeGoCase{"OffAndOnAgain_203_7Hz", 0, 203.7, 10.0, Change::OffAndOnAgain, 2 * kBlock,
                   2 * kBlock},
        ComeGoCase{"OffAndOnAgain_333_3Hz", 3, 333.3, 5.0, Change::OffAndOnAgain, 40000, 70000},
        ComeGoCase{"OffAndOnAgainQuickly_436_1Hz", 5, 436.1, 8.0, Change::OffAndOnAgain, 3 * kBlock,
                   kBlock},
        ComeGoCase{"OffAndOnAgain_129_9Hz", 6, 129.9, 3.0, Change::OffAndOnAgain, 50000, 61000},
        ComeGoCase{"OffAndOnAgain_613_3Hz", 2, 613.3, 11.0, Change::OffAndOnAgain, 2 * kBlock,
                   3 * kBlock + 1234},
        ComeGoCase{"OffAndOnAgain_2345_6Hz", 7, 2345.6, 25.0, Change::OffAndOnAgain, 45000,
                   5 * kBlock},
        ComeGoCase{"FadesOut_257_3Hz", 4, 257.3, 6.0, Change::FadesOutInAGlide, kBlock, 3 * kBlock},
        ComeGoCase{"FadesOut_1234_5Hz", 7, 1234.5, 20.0, Change::FadesOutInAGlide, 30000, 50000},
        ComeGoCase{"FadesIn_181_3Hz", 2, 181.3, 2.0, Change::FadesInInAGlide, kBlock, 3 * kBlock},
        ComeGoCase{"FadesIn_555_5Hz", 1, 555.5, 9.0, Change::FadesInInAGlide, 25000, 60000}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sylmor
