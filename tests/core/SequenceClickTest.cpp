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

}  // namespace
}  // namespace sylmor
