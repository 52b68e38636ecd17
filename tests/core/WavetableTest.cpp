// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <ostream>
#include <random>
#include <string>

#include "EngineFixture.h"

namespace sylmor {
namespace {

using WavetableTest = EngineTest;

struct SampleCase {
    const char* name;
    friend void PrintTo(const SampleCase& c, std::ostream* os) { *os << c.name; }
    double freq;
    std::uint16_t volume;
    int index;
    std::int16_t sample;
};

class WavetableSamples : public EngineTest, public testing::WithParamInterface<SampleCase> {};

TEST_P(WavetableSamples, HasTheTruncatedSineValue)
{
    const auto& c = GetParam();
    // The volume has to be set before the build, because it is worked into the samples.
    engine.m_volume[0] = c.volume;
    engine.BuildWavetable(0, c.freq);
    EXPECT_EQ(engine.m_table[0][c.index], c.sample);
}

// At 441 Hz a period is exactly 100 samples, so the peak is at 25 and the trough at 75; volume 100
// gives 100 x 327.67 = 32767. At 1000 Hz a quarter period is 11.025 samples, and volume 50 has an
// amplitude of 16383.5, which truncates to 16383 near the peak.
INSTANTIATE_TEST_SUITE_P(
    Cases, WavetableSamples,
    testing::Values(SampleCase{"f441_peak", 441.0, 100, 25, 32767},
                    SampleCase{"f441_trough", 441.0, 100, 75, -32767},
                    // sin is about -2e-13 here; truncation toward zero gives 0, not -1.
                    SampleCase{"f441_tiny_negative_is_zero", 441.0, 100, 50, 0},
                    SampleCase{"f1000_v50_positive", 1000.0, 50, 11, 16383},
                    // -16382.56 truncates to -16382.
                    SampleCase{"f1000_v50_negative", 1000.0, 50, 33, -16382}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WavetableTest, ZeroHertzIsSilenceLoopingAlmostTheWholeSecond)
{
    // With no crossing to find, the loop is one sample shorter than the table of 44100.
    EXPECT_EQ(engine.BuildWavetable(3, 0.0), 44099);
    for (int i = 0; i < kTableSamples; ++i)
        ASSERT_EQ(engine.m_table[3][i], 0) << i;
}

TEST_F(WavetableTest, WholeSamplePeriodLoopsOnAMultipleOfIt)
{
    const std::int32_t loop = engine.BuildWavetable(0, 441.0);
    // The computed sine at a whole period can be a hair off zero, so the crossing may be found one
    // sample later; a remainder of 1 is accepted for that.
    EXPECT_TRUE(loop % 100 == 0 || loop % 100 == 1) << loop;
}

// Frequency a looping voice really plays: k whole cycles in its loop.
double EffectiveFrequency(std::int32_t loop, double freq)
{
    // The loop is taken to hold the nearest whole number of cycles. A 101-sample loop at 441 Hz
    // has 1.01 cycles, counted as 1, so it would really play 44100 / 101, about 436.6 Hz.
    const double cycles = std::round(freq * loop / kSampleRate);
    return cycles * kSampleRate / loop;
}

TEST_F(WavetableTest, LoopsKeepTheBeatOfSettingsAcrossTheSliderRanges)
{
    // Settings the range dialog accepts: the difference stays 20 Hz below the
    // carrier, so no voice drops below 20 Hz.
    std::mt19937 random(20261221);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    double worstBeat = 0.0;
    for (int n = 0; n < 200; ++n) {
        // The difference and the carrier are rounded to 0.01 Hz and 0.1 Hz, the steps of their
        // sliders.
        const double diff = std::round(unit(random) * 5000) * 0.01;
        const double low = std::max(20.0, diff + 20.0);
        const double carrier = std::round((low + unit(random) * (1500.0 - low)) * 10) * 0.1;
        engine.m_freq[0] = carrier;
        engine.m_diff[0] = diff;
        const double left = engine.VoiceFrequency(0);
        const double right = engine.VoiceFrequency(1);
        const double playedLeft = EffectiveFrequency(engine.BuildWavetable(0, left), left);
        const double playedRight = EffectiveFrequency(engine.BuildWavetable(1, right), right);
        EXPECT_NEAR(playedLeft, left, 0.02) << carrier << " Hz, " << diff << " Hz";
        EXPECT_NEAR(playedRight, right, 0.02) << carrier << " Hz, " << diff << " Hz";
        // The beat is checked apart from the two voices: each may be 0.02 Hz off, and errors in
        // opposite directions would add up to 0.04 Hz.
        worstBeat = std::max(worstBeat, std::fabs((playedRight - playedLeft) - (right - left)));
    }
    EXPECT_LT(worstBeat, 0.02);
}

// One sample is a larger part of a cycle at high frequencies, almost half of one at 20000 Hz, so
// ending the loop on a whole sample costs more accuracy. The bound here is 0.1 Hz instead of 0.02.
TEST_F(WavetableTest, HighVoicesStayInTune)
{
    for (double freq = 1500.0; freq <= 20000.0; freq += 731.3) {
        const std::int32_t loop = engine.BuildWavetable(0, freq);
        EXPECT_NEAR(EffectiveFrequency(loop, freq), freq, 0.1) << freq;
    }
}

TEST_F(WavetableTest, LoopEndsWhereTheRisingZeroIs)
{
    // The restart at sample 0 (a zero) must continue the sine: the sample the
    // loop skips to is the one nearest the zero, with the sine rising there.
    engine.m_volume[0] = 100;
    for (double freq : {123.4, 195.0, 205.0, 440.0, 987.65, 5000.5, 10990.0, 11025.0, -200.0}) {
        const std::int32_t loop = engine.BuildWavetable(0, freq);
        // These two are assertions because the checks below read the samples on either side of the
        // loop end, which must lie inside the table.
        ASSERT_GE(loop, 3) << freq;
        ASSERT_LT(loop, kTableSamples - 1) << freq;
        const std::int16_t* t = engine.m_table[0].get();
        EXPECT_LE(t[loop - 1], 0) << freq;
        EXPECT_GE(t[loop + 1], 0) << freq;
        // Of the three samples around the crossing, the loop end must be the one nearest zero, or
        // the jump back to sample 0 would make a larger step than needed.
        EXPECT_LE(std::abs(t[loop]), std::abs(t[loop - 1])) << freq;
        EXPECT_LE(std::abs(t[loop]), std::abs(t[loop + 1])) << freq;
    }
}

struct OddCase {
    const char* name;
    friend void PrintTo(const OddCase& c, std::ostream* os) { *os << c.name; }
    double freq;
    std::int32_t loop;  // 0: any length from 1 to 44100
    bool silent;
};

class WavetableOddFrequencies : public EngineTest, public testing::WithParamInterface<OddCase> {};

TEST_P(WavetableOddFrequencies, GiveAPlayableLoop)
{
    const auto& c = GetParam();
    engine.m_volume[0] = 100;
    const std::int32_t loop = engine.BuildWavetable(0, c.freq);
    if (c.loop) {
        EXPECT_EQ(loop, c.loop);
    }
    // The bounds are checked for each case, including those whose exact length is left open with
    // 0.
    EXPECT_GE(loop, 1);
    EXPECT_LE(loop, kTableSamples);
    if (c.silent) {
        for (int i = 0; i < kTableSamples; ++i)
            ASSERT_EQ(engine.m_table[0][i], 0) << i;
    }
}

constexpr double kInf = std::numeric_limits<double>::infinity();

// At 0.5 Hz only half a cycle fits in the table. At 1 Hz the next rising zero would be sample
// 44100, one past the last index, so the whole table is the loop. NaN and the infinities have no
// usable sine and must give silence.
INSTANTIATE_TEST_SUITE_P(
    Cases, WavetableOddFrequencies,
    testing::Values(
        // Every rising crossing rises by a little more than 1.0 here.
        OddCase{"quarter_rate_11025", 11025.0, 0, false},
        OddCase{"near_quarter_rate", 11060.0, 0, false},
        // No rising crossing after sample 2 within the second.
        OddCase{"half_hertz", 0.5, kTableSamples, false},
        OddCase{"one_hertz", 1.0, kTableSamples, false},
        OddCase{"nan", std::numeric_limits<double>::quiet_NaN(), kTableSamples, true},
        OddCase{"infinite", kInf, kTableSamples, true},
        OddCase{"minus_infinite", -kInf, kTableSamples, true}, OddCase{"huge", 1e300, 0, false},
        OddCase{"nyquist", 22050.0, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

// With side 1 the left voice gets 200 - 10 / 2 = 195 Hz and the right one 205 Hz; side -1 swaps
// them.
TEST_F(WavetableTest, VoiceFrequenciesFollowTheSide)
{
    engine.m_freq[1] = 200.0;
    engine.m_diff[1] = 10.0;
    engine.m_side[1] = 1;
    EXPECT_EQ(engine.VoiceFrequency(2), 195.0);
    EXPECT_EQ(engine.VoiceFrequency(3), 205.0);
    engine.m_side[1] = -1;
    EXPECT_EQ(engine.VoiceFrequency(2), 205.0);
    EXPECT_EQ(engine.VoiceFrequency(3), 195.0);
}

TEST_F(WavetableTest, InitialBuildFillsBankZeroAndClearsTheFlags)
{
    // A marker in the first sample of each bank 1 table shows later that the initial build did not
    // write there.
    for (int t = kVoices; t < kSlots; ++t)
        engine.m_table[t][0] = 1234;
    for (int g = 0; g < kGenerators; ++g) {
        engine.m_freq[g] = 100.0 + 50.0 * g;
        engine.m_diff[g] = g == 3 ? 0.0 : 4.0;
    }
    // Voice 7 starts on bank 1 so that the check for bank 0 proves the reset moved it back.
    engine.m_activeBank[7] = 1;
    engine.ResetVoicesForPlay();
    engine.m_regen = 1;
    // An argument of 1 asks for the initial build, which fills bank 0 and clears the dirty flags
    // and m_regen. With 0, the running rebuild writes the bank a voice is not reading and leaves
    // the flags set.
    engine.RebuildVoices(1);
    for (int v = 0; v < kVoices; ++v) {
        EXPECT_EQ(engine.m_activeBank[v], 0) << v;
        EXPECT_EQ(engine.m_voiceDirty[v], 0) << v;
        EXPECT_GE(engine.m_loopLen[v], 1) << v;
        EXPECT_EQ(engine.m_table[v + kVoices][0], 1234) << v;
    }
    EXPECT_EQ(engine.m_regen, 0);
    // No difference: both ears get the same table.
    EXPECT_EQ(engine.m_loopLen[6], engine.m_loopLen[7]);
    EXPECT_TRUE(std::equal(engine.m_table[6].get(), engine.m_table[6].get() + kTableSamples,
                           engine.m_table[7].get()));
    // Generator 0 has a difference of 4 Hz, so its voices run at 98 and 102 Hz and need different
    // loops.
    EXPECT_NE(engine.m_loopLen[0], engine.m_loopLen[1]);
}

// Every generator differs in carrier, difference, side and volume, so a
// table built at another voice's frequency or with another generator's
// volume shows in its samples.
struct GeneratorSetting {
    double carrier;
    double diff;
    std::int8_t side;
    std::uint16_t volume;
};

constexpr GeneratorSetting kSettings[kGenerators] = {
    {200.0, 10.0, 1, 100}, {310.0, 8.0, -1, 7},   {440.0, 3.0, 1, 83}, {523.0, 20.0, -1, 29},
    {97.0, 4.0, 1, 61},    {1000.0, 50.0, -1, 1}, {660.0, 0.5, 1, 44}, {150.0, 30.0, -1, 92},
};

// Worked out by hand: left ear carrier - side x diff / 2, right ear + side x diff / 2.
constexpr double kVoiceHz[kVoices] = {195.0, 205.0, 314.0,  306.0, 438.5,  441.5,  533.0, 513.0,
                                      95.0,  99.0,  1025.0, 975.0, 659.75, 660.25, 165.0, 135.0};

// Runs once per table slot, where slot t holds voice t % kVoices in bank t / kVoices. The expected
// samples come from kVoiceHz and kSettings, not from the engine's own frequency method, so an
// error there shows too.
class EverySlot : public EngineTest, public testing::WithParamInterface<int> {
protected:
    void SetUp() override
    {
        // The base fixture is set up first, so that the settings below have the last word.
        EngineTest::SetUp();
        for (int g = 0; g < kGenerators; ++g) {
            engine.m_freq[g] = kSettings[g].carrier;
            engine.m_diff[g] = kSettings[g].diff;
            engine.m_side[g] = kSettings[g].side;
            engine.m_volume[g] = kSettings[g].volume;
        }
        Scribble();
    }

    // Marks what a build did not write.
    void Scribble()
    {
        // A loop of 7 cannot pass for a built one: the highest voice, 1025 Hz, already needs about
        // 43 samples for one period.
        for (int t = 0; t < kSlots; ++t) {
            std::fill_n(engine.m_table[t].get(), kTableSamples, std::int16_t{0x5A5A});
            engine.m_loopLen[t] = 7;
        }
    }

    // One second of the voice's sine at its generator's volume, truncated
    // to whole steps; and a loop of whole periods that ends at a rising zero.
    void ExpectVoiceIn(int t)
    {
        const int v = t % kVoices;
        const double hz = kVoiceHz[v];
        const double amplitude = kSettings[v / 2].volume * 327.67;
        const std::int16_t* table = engine.m_table[t].get();
        int wrong = 0;
        // The scan stops after three wrong samples, since a table built at the wrong frequency
        // would otherwise report thousands.
        for (int i = 0; i < kTableSamples && wrong < 3; ++i) {
            const double expected = amplitude * std::sin(2 * std::numbers::pi * hz * i / 44100.0);
            // Truncation moves a sample by less than one step; the extra 1e-3 allows for small
            // differences between two ways of computing the sine.
            if (std::fabs(table[i] - expected) >= 1.0 + 1e-3) {
                ADD_FAILURE() << "slot " << t << " sample " << i << ": " << table[i] << ", not "
                              << expected;
                ++wrong;
            }
        }
        const std::int32_t loop = engine.m_loopLen[t];
        ASSERT_GE(loop, 3) << "slot " << t;
        ASSERT_LT(loop, kTableSamples - 1) << "slot " << t;
        const double periods = loop * hz / 44100.0;
        // hz / 44100 is the part of a period that one sample covers, so the loop may miss a whole
        // number of periods by at most one sample.
        EXPECT_LE(std::fabs(periods - std::round(periods)), hz / 44100.0) << "slot " << t;
        EXPECT_LE(table[loop - 1], 0) << "slot " << t;
        EXPECT_GE(table[loop + 1], 0) << "slot " << t;
    }
};

TEST_P(EverySlot, HoldsItsOwnVoiceAtItsOwnGeneratorsVolume)
{
    const int t = GetParam();
    const int v = t % kVoices;
    if (t < kVoices) {
        // Bank 0 is built at PLAY...
        engine.ResetVoicesForPlay();
        engine.RebuildVoices(1);
        ExpectVoiceIn(t);
        // The tables are marked again so that the second check cannot pass on samples left by the
        // first build.
        Scribble();
    }
    // ...and by a change while the voice reads bank 1; bank 1 by a change
    // while it reads bank 0.
    for (int other = 0; other < kVoices; ++other)
        engine.m_activeBank[other] = t < kVoices ? 1 : 0;
    // A running rebuild skips clean generators, and the initial build has just cleared the flags
    // for the bank 0 slots, so they must be marked again.
    engine.MarkAllDirty();
    engine.RebuildVoices(0);
    ExpectVoiceIn(t);
    // A build would put the sine's zero in sample 0, so the marker survives only where nothing was
    // written.
    EXPECT_EQ(engine.m_table[t < kVoices ? v + kVoices : v][0], 0x5A5A)
        << "the bank the voice reads is left alone";
}

INSTANTIATE_TEST_SUITE_P(Slots, EverySlot, testing::Range(0, kSlots), [](const auto& info) {
    const int t = info.param;
    return "slot_" + std::to_string(t) + "_voice_" + std::to_string(t % kVoices) + "_bank_" +
           std::to_string(t / kVoices);
});

struct SpareCase {
    const char* name;
    friend void PrintTo(const SpareCase& c, std::ostream* os) { *os << c.name; }
    std::uint8_t activeBank;
    int writtenSlot;
    int untouchedSlot;
};

class RunningRebuild : public EngineTest, public testing::WithParamInterface<SpareCase> {};

TEST_P(RunningRebuild, WritesTheSpareBankAndKeepsTheFlags)
{
    const auto& c = GetParam();
    // Sample 25 is the peak at 441 Hz, so a table that was built reads 32767 there and an
    // untouched one still reads 1.
    for (int t = 0; t < kSlots; ++t) {
        engine.m_table[t][25] = 1;
        engine.m_loopLen[t] = 7;
    }
    engine.m_freq[2] = 441.0;
    // With no difference both voices of generator 2 run at 441 Hz, so the same peak serves for
    // voices 4 and 5.
    engine.m_diff[2] = 0.0;
    engine.m_volume[2] = 100;
    engine.m_activeBank[5] = c.activeBank;
    engine.m_voiceDirty[4] = engine.m_voiceDirty[5] = 1;
    engine.m_regen = 1;
    engine.RebuildVoices(0);
    EXPECT_EQ(engine.m_table[c.writtenSlot][25], 32767);
    EXPECT_NE(engine.m_loopLen[c.writtenSlot], 7);
    EXPECT_EQ(engine.m_table[c.untouchedSlot][25], 1);
    EXPECT_EQ(engine.m_table[20][25], 32767);  // voice 4 reads bank 0
    EXPECT_EQ(engine.m_table[4][25], 1);
    EXPECT_EQ(engine.m_voiceDirty[4], 1);
    EXPECT_EQ(engine.m_voiceDirty[5], 1);
    EXPECT_EQ(engine.m_regen, 1);
    // These are both banks of generator 0's two voices and of voice 6, the next one after the
    // dirty pair.
    for (int t : {0, 1, 16, 17, 6, 22})  // clean generators are left alone
        EXPECT_EQ(engine.m_loopLen[t], 7) << t;
}

// Voice 5 has its tables in slots 5 and 5 + 16 = 21; the one written is in the bank it is not
// reading.
INSTANTIATE_TEST_SUITE_P(Cases, RunningRebuild,
                         testing::Values(SpareCase{"reads_bank_1", 1, 5, 21},
                                         SpareCase{"reads_bank_0", 0, 21, 5}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sylmor
