// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <limits>
#include <random>
#include <vector>

#include "EngineFixture.h"

namespace sylmor {
namespace {

using Block = std::vector<std::int16_t>;

class MixerTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        for (auto& on : engine.m_genOn)
            on = 0;
        // Tables whose every sample tells slot and index apart.
        for (int t = 0; t < kSlots; ++t) {
            for (int i = 0; i < kTableSamples; ++i)
                engine.m_table[t][i] = static_cast<std::int16_t>(t * 1000 + i % 1000);
            engine.m_loopLen[t] = kTableSamples;
        }
    }

    Block Mix()
    {
        Block block(kBlockSamples, -1);
        engine.MixBlock(block.data());
        return block;
    }

    // Voice v alone in its channel: its sample is the channel's sum x 8.
    void Solo(int v)
    {
        engine.m_genOn[v / 2] = 1;
        for (int t : {v ^ 1, (v ^ 1) + kVoices})
            std::fill_n(engine.m_table[t].get(), kTableSamples, 0);
    }
};

// Frame by frame and voice by voice, the plain way, on copies of the
// positions, banks and flags; it shares nothing with the engine but the tables.
struct Reference {
    explicit Reference(const ToneEngine& e)
    {
        std::copy(std::begin(e.m_pos), std::end(e.m_pos), pos.begin());
        std::copy(std::begin(e.m_activeBank), std::end(e.m_activeBank), bank.begin());
        std::copy(std::begin(e.m_voiceDirty), std::end(e.m_voiceDirty), dirty.begin());
    }

    Block Mix(const ToneEngine& e)
    {
        Block block(kBlockSamples);
        for (int f = 0; f < kBlockFrames; ++f) {
            std::int32_t sum[2] = {0, 0};
            for (int g = 0; g < kGenerators; ++g) {
                if (!e.m_genOn[g])
                    continue;
                for (int v = 2 * g; v <= 2 * g + 1; ++v) {
                    const int t = bank[v] ? v + kVoices : v;
                    sum[v % 2] += e.m_table[t][pos[v]];
                    if (++pos[v] == e.m_loopLen[t]) {
                        pos[v] = 0;
                        if (dirty[v]) {
                            bank[v] = bank[v] ? 0 : 1;
                            dirty[v] = 0;
                        }
                    }
                }
            }
            block[2 * f] = static_cast<std::int16_t>(sum[0] >> 3);
            block[2 * f + 1] = static_cast<std::int16_t>(sum[1] >> 3);
        }
        return block;
    }

    std::array<std::int32_t, kVoices> pos{};
    std::array<std::uint8_t, kVoices> bank{};
    std::array<std::uint8_t, kVoices> dirty{};
};

void ExpectSameVoices(const Reference& r, const ToneEngine& e)
{
    for (int v = 0; v < kVoices; ++v) {
        EXPECT_EQ(e.m_pos[v], r.pos[v]) << "voice " << v;
        EXPECT_EQ(e.m_activeBank[v], r.bank[v]) << "voice " << v;
        EXPECT_EQ(e.m_voiceDirty[v], r.dirty[v]) << "voice " << v;
    }
}

TEST_F(MixerTest, MatchesThePlainMixAcrossLoopAndChunkBoundaries)
{
    // Loop lengths from 1 up, around the lengths a mixer might process in
    // runs, and positions anywhere: every block must equal the plain mix.
    const std::int32_t lengths[] = {1, 2, 3, 100, 1023, 1024, 1025, 22049, 22050, 22051, 44100};
    std::mt19937 random(7);
    for (int round = 0; round < 6; ++round) {
        for (int t = 0; t < kSlots; ++t)
            engine.m_loopLen[t] = lengths[random() % std::size(lengths)];
        for (int v = 0; v < kVoices; ++v) {
            engine.m_activeBank[v] = random() % 2;
            engine.m_voiceDirty[v] = random() % 2;
            const int t = engine.m_activeBank[v] ? v + kVoices : v;
            engine.m_pos[v] = static_cast<std::int32_t>(random() % engine.m_loopLen[t]);
        }
        for (int g = 0; g < kGenerators; ++g)
            engine.m_genOn[g] = (random() % 3) != 0 ? static_cast<std::uint8_t>(1 + g) : 0;
        Reference reference(engine);
        for (int block = 0; block < 3; ++block) {
            SCOPED_TRACE(testing::Message() << "round " << round << " block " << block);
            const Block expected = reference.Mix(engine);
            ASSERT_EQ(Mix(), expected);
            ExpectSameVoices(reference, engine);
        }
    }
}

TEST_F(MixerTest, NothingOnIsSilenceAndNothingMoves)
{
    engine.m_pos[3] = 17;
    engine.m_voiceDirty[3] = 1;
    EXPECT_EQ(Mix(), Block(kBlockSamples, 0));
    EXPECT_EQ(engine.m_pos[3], 17);
    EXPECT_EQ(engine.m_voiceDirty[3], 1);
}

TEST_F(MixerTest, RealTablesAt441HzHitTheScaledPeaks)
{
    PlayOnly(0, 441.0, 100);
    const Block block = Mix();
    EXPECT_EQ(block[0], 0);
    EXPECT_EQ(block[1], 0);
    EXPECT_EQ(block[2 * 25], 4095);
    EXPECT_EQ(block[2 * 25 + 1], 4095);
    // The shift rounds toward minus infinity: -32767 / 8 gives -4096.
    EXPECT_EQ(block[2 * 75], -4096);
    EXPECT_EQ(block[2 * 75 + 1], -4096);
}

TEST_F(MixerTest, TwoGeneratorsAtFullScaleAddBeforeTheShift)
{
    engine.m_genOn[0] = engine.m_genOn[5] = 1;
    engine.m_table[0][0] = engine.m_table[10][0] = 32767;
    EXPECT_EQ(Mix()[0], 8191);
}

TEST_F(MixerTest, VoiceWrapsAtItsLoopLength)
{
    Solo(2);
    engine.m_loopLen[2] = 100;
    engine.m_pos[2] = 99;
    const Block block = Mix();
    EXPECT_EQ(block[0], (2 * 1000 + 99) >> 3);
    EXPECT_EQ(block[2], (2 * 1000 + 0) >> 3);
    EXPECT_EQ(engine.m_pos[2], (kBlockFrames - 1) % 100);
}

TEST_F(MixerTest, PendingTableTakesOverAtTheWrap)
{
    Solo(4);
    engine.m_loopLen[4] = 100;
    engine.m_loopLen[20] = 30;
    engine.m_pos[4] = 99;
    engine.m_voiceDirty[4] = 1;
    const Block block = Mix();
    EXPECT_EQ(block[0], (4 * 1000 + 99) >> 3);       // last sample of the old table
    EXPECT_EQ(block[2], (20 * 1000 + 0) >> 3);       // first of the new one
    EXPECT_EQ(block[2 * 31], (20 * 1000 + 0) >> 3);  // and its own loop length
    EXPECT_EQ(engine.m_activeBank[4], 1);
    EXPECT_EQ(engine.m_voiceDirty[4], 0);
    EXPECT_EQ(engine.m_voiceDirty[5], 0);  // the partner was clean and stays so
}

TEST_F(MixerTest, OffGeneratorKeepsItsPendingSwitchForLater)
{
    engine.m_loopLen[6] = 10;
    engine.m_pos[6] = 9;
    engine.m_voiceDirty[6] = 1;
    Mix();
    EXPECT_EQ(engine.m_pos[6], 9);
    EXPECT_EQ(engine.m_activeBank[6], 0);
    EXPECT_EQ(engine.m_voiceDirty[6], 1);
    Solo(6);
    const Block block = Mix();
    EXPECT_EQ(block[0], (6 * 1000 + 9) >> 3);
    EXPECT_EQ(block[2], (22 * 1000 + 0) >> 3);
    EXPECT_EQ(engine.m_activeBank[6], 1);
}

TEST_F(MixerTest, RegenWithoutDirtyVoicesBuildsNothing)
{
    engine.m_regen = 1;
    Mix();
    EXPECT_EQ(engine.m_regen, 0);
    for (int t = 0; t < kSlots; ++t)
        EXPECT_EQ(engine.m_loopLen[t], kTableSamples) << t;
}

TEST_F(MixerTest, ChangeWhilePlayingIsHeardFromTheLoopPointOn)
{
    PlayOnly(1, 441.0, 100);
    Mix();
    const std::int32_t oldLoop = engine.m_loopLen[2];
    const std::int32_t before = engine.m_pos[2];
    engine.m_volume[1] = 50;
    engine.MarkGeneratorDirty(1);
    const Block block = Mix();
    EXPECT_EQ(engine.m_regen, 0);
    // Until the wrap the old table plays at full scale, after it the new one
    // at half, from its start and with its own loop length.
    const std::int16_t* oldTable = engine.m_table[2].get();
    const std::int16_t* newTable = engine.m_table[18].get();
    const std::int32_t newLoop = engine.m_loopLen[18];
    const int wrapFrame = oldLoop - before;
    for (int f = 0; f < kBlockFrames; ++f) {
        const std::int16_t expected =
            f < wrapFrame ? oldTable[before + f] >> 3 : newTable[(f - wrapFrame) % newLoop] >> 3;
        ASSERT_EQ(block[2 * f], expected) << "frame " << f;
    }
    EXPECT_EQ(newTable[25], 16383);
    EXPECT_EQ(engine.m_activeBank[2], 1);
    EXPECT_EQ(engine.m_voiceDirty[2], 0);
}

// A kind of sound of the test's own, through nothing but the voice seam: a
// level of `first` that rises by `step` at every safe point, which comes
// every `period` frames.
class Staircase final : public Voice {
public:
    Staircase(Channel channel, int period, std::int32_t first, std::int32_t step)
        : m_channel(channel), m_period(period), m_level(first), m_step(step)
    {}

    Channel Output() const override { return m_channel; }
    Bounds SampleBounds() const override { return {-32768, 32767}; }  // as the tests use it
    bool Sounding() const override { return sounding; }
    Run Add(std::int32_t* sum, int frames) override
    {
        ++adds;
        const int run = std::min(frames, m_period - m_phase);
        for (int k = 0; k < run; ++k)
            sum[k] += m_level;
        m_phase += run;
        const bool safe = m_phase == m_period;
        if (safe)
            m_phase = 0;
        return {run, safe};
    }
    void Switch() override
    {
        ++switches;
        m_level += m_step;
    }

    bool sounding = true;
    int adds = 0;
    int switches = 0;

private:
    Channel m_channel;
    int m_period;
    int m_phase = 0;
    std::int32_t m_level;
    std::int32_t m_step;
};

// The mixer knows a voice only through the seam: it adds runs up to each safe
// point, switches the voice there and nowhere else, and leaves alone a voice
// that is not sounding. A level that rises by one sample step every 1000
// frames shows frame f as f / 1000, across chunks and blocks alike.
TEST_F(MixerTest, AttachedVoiceSwitchesAtItsOwnSafePoints)
{
    Staircase stairs(Voice::kLeft, 1000, 0, 8);
    Staircase silent(Voice::kRight, 7, 800, 8);
    silent.sounding = false;
    engine.AttachVoice(stairs);
    engine.AttachVoice(silent);
    for (int block = 0; block < 2; ++block) {
        SCOPED_TRACE(block);
        const Block mixed = Mix();
        for (int f = 0; f < kBlockFrames; ++f) {
            ASSERT_EQ(mixed[2 * f], (block * kBlockFrames + f) / 1000) << "frame " << f;
            ASSERT_EQ(mixed[2 * f + 1], 0) << "frame " << f;
        }
    }
    EXPECT_EQ(stairs.switches, 2 * kBlockFrames / 1000);
    EXPECT_EQ(silent.adds, 0);
    EXPECT_EQ(silent.switches, 0);
}

struct NinthVoice {
    const char* name;
    Voice::Channel channel;
    std::int32_t level;
};

void PrintTo(const NinthVoice& c, std::ostream* os) { *os << c.name; }

class Saturation : public MixerTest, public testing::WithParamInterface<NinthVoice> {};

// Eight full-scale voices in a channel just fit; a ninth in either channel is
// held at the limit instead of wrapping round to a loud sample of the other
// sign (36862 would wrap to -28674 on the left, -36864 to 28672 on the right).
TEST_P(Saturation, SumsBeyondSixteenBitsAreHeldAtTheLimit)
{
    // Even slots are left voices, odd ones right voices, in both banks.
    for (int t = 0; t < kSlots; ++t)
        std::fill_n(engine.m_table[t].get(), kTableSamples,
                    t % 2 == 0 ? std::int16_t{32767} : std::int16_t{-32768});
    for (auto& on : engine.m_genOn)
        on = 1;
    Block full(kBlockSamples);
    for (int f = 0; f < kBlockFrames; ++f) {
        full[2 * f] = 32767;       // 8 x 32767 = 262136, / 8
        full[2 * f + 1] = -32768;  // 8 x -32768 = -262144, / 8
    }
    EXPECT_EQ(Mix(), full);

    Staircase ninth(GetParam().channel, 1000, GetParam().level, 0);
    engine.AttachVoice(ninth);
    EXPECT_EQ(Mix(), full);
}

INSTANTIATE_TEST_SUITE_P(Channels, Saturation,
                         testing::Values(NinthVoice{"Left", Voice::kLeft, 32767},
                                         NinthVoice{"Right", Voice::kRight, -32768}),
                         [](const testing::TestParamInfo<NinthVoice>& info) {
                             return std::string(info.param.name);
                         });

struct SumCase {
    const char* name;
    std::int32_t sum;
    std::int16_t sample;
};

void PrintTo(const SumCase& c, std::ostream* os) { *os << c.name << ": " << c.sum; }

class SampleFromSum : public testing::TestWithParam<SumCase> {};

// A channel's sum is divided by eight rounding toward minus infinity, and
// held within 16 bits.
TEST_P(SampleFromSum, DividesByEightAndHoldsAtTheLimits)
{
    EXPECT_EQ(SampleOfSum(GetParam().sum), GetParam().sample);
}

INSTANTIATE_TEST_SUITE_P(
    Sums, SampleFromSum,
    testing::Values(SumCase{"Zero", 0, 0}, SumCase{"SevenIsStillZero", 7, 0},
                    SumCase{"MinusOneRoundsDown", -1, -1}, SumCase{"MinusNineRoundsDown", -9, -2},
                    SumCase{"EightFullScaleVoices", 262136, 32767},
                    SumCase{"JustBelowTheTop", 262143, 32767},
                    SumCase{"FirstBeyondTheTop", 262144, 32767},
                    SumCase{"SixteenFullScaleVoices", 16 * 32767, 32767},
                    SumCase{"EightMostNegativeVoices", -262144, -32768},
                    SumCase{"FirstBeyondTheBottom", -262152, -32768},
                    SumCase{"SixteenMostNegativeVoices", 16 * -32768, -32768},
                    SumCase{"LargestSum", std::numeric_limits<std::int32_t>::max(), 32767},
                    SumCase{"SmallestSum", std::numeric_limits<std::int32_t>::min(), -32768}),
    [](const testing::TestParamInfo<SumCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sylmor
