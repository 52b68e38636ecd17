// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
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
using test::SequencePlay;
using test::Steps;

constexpr std::int64_t kHalf = kBlockFrames;

// The generator model a load of `r` gives, compared member by member.
void ExpectModelOf(const ToneState& s, const ProgrammeRecord& r)
{
    ToneState loaded;
    ApplyProgramme(r, loaded);
    EXPECT_EQ(std::memcmp(s.m_rangeMin, loaded.m_rangeMin, sizeof s.m_rangeMin), 0);
    EXPECT_EQ(std::memcmp(s.m_rangeMax, loaded.m_rangeMax, sizeof s.m_rangeMax), 0);
    for (int g = 0; g < kGenerators; ++g) {
        EXPECT_EQ(s.m_freq[g], loaded.m_freq[g]) << g;
        EXPECT_EQ(s.m_diff[g], loaded.m_diff[g]) << g;
        EXPECT_EQ(s.m_volume[g], loaded.m_volume[g]) << g;
        EXPECT_EQ(s.m_genOn[g], loaded.m_genOn[g]) << g;
        EXPECT_EQ(s.m_side[g], loaded.m_side[g]) << g;
    }
}

std::vector<int> DirtyVoices(const ToneState& s)
{
    std::vector<int> dirty;
    for (int v = 0; v < kVoices; ++v)
        if (s.m_voiceDirty[v])
            dirty.push_back(v);
    return dirty;
}

// The pitch a voice plays from a table: whole periods over the loop, counted
// at the rising zero crossings after the start at sample 0.
double PlayedFrequency(const std::int16_t* table, std::int32_t length)
{
    int periods = 1;
    for (std::int32_t i = 1; i < length; ++i)
        if (table[i - 1] < 0 && table[i] >= 0)
            ++periods;
    return periods * 44100.0 / length;
}

// The generators named, and no others.
ShownOn ShownOnly(std::initializer_list<int> on)
{
    ShownOn shown = {};
    for (int g : on)
        shown[static_cast<std::size_t>(g)] = true;
    return shown;
}

// What a window would have put into its members, none of it what a sequence
// would show; the player must leave every one of them alone.
void FillView(ToneView& view)
{
    for (int g = 0; g < kGenerators; ++g) {
        view.m_enableBox[g] = 7;
        view.m_freqEdit[g] = 1.25 + g;
        view.m_diffEdit[g] = 0.5 + g;
        view.m_volEdit[g] = 3u + static_cast<UINT>(g);
    }
    view.m_status = "zajęty";
    view.m_remaining = "12:34";
    view.m_duration = 99;
    view.m_minLeft = 12;
    view.m_secLeft = 34;
}

void ExpectSameView(const ToneView& a, const ToneView& b)
{
    for (int g = 0; g < kGenerators; ++g) {
        EXPECT_EQ(a.m_enableBox[g], b.m_enableBox[g]) << g;
        EXPECT_EQ(a.m_freqEdit[g], b.m_freqEdit[g]) << g;
        EXPECT_EQ(a.m_diffEdit[g], b.m_diffEdit[g]) << g;
        EXPECT_EQ(a.m_volEdit[g], b.m_volEdit[g]) << g;
    }
    EXPECT_EQ(a.m_status, b.m_status);
    EXPECT_EQ(a.m_remaining, b.m_remaining);
    EXPECT_EQ(a.m_duration, b.m_duration);
    EXPECT_EQ(a.m_minLeft, b.m_minLeft);
    EXPECT_EQ(a.m_secLeft, b.m_secLeft);
}

// The check boxes are the window's: the player changes the model and the
// engine and says in its results which generators to show on. A generator
// fading out is still on in the model but shown off; one a glide brings in is
// shown from its second block.
TEST(SequencePlayer, SaysWhatToShowAndNeverWritesTheView)
{
    const ProgrammeRecord a = Programme({{0, 200.0, 10.0, 60}, {1, 440.0, 4.0, 40}});
    const ProgrammeRecord b = Programme({{0, 210.0, 10.0, 60}, {2, 330.0, 5.0, 50}});
    const ProgrammeRecord d =
        Programme({{0, 220.0, 8.0, 60}, {2, 330.0, 5.0, 50}, {3, 412.0, 3.5, 80}});
    SequencePlay play(
        Steps({Held(kSecond, a), Held(kSecond, b), Glide(kSecond, b, d), Held(kHalf, d)}));
    FillView(play.engine);
    const ToneView before = play.engine;

    EXPECT_EQ(play.player.Start(play.engine), ShownOnly({0, 1}));
    ExpectSameView(play.engine, before);
    ASSERT_TRUE(play.blocks.Start());

    const ShownOn shown[] = {
        ShownOnly({0, 1}), ShownOnly({0, 1}),    ShownOnly({0, 2}),    ShownOnly({0, 2}),
        ShownOnly({0, 2}), ShownOnly({0, 2, 3}), ShownOnly({0, 2, 3}),
    };
    for (std::size_t block = 0; block < std::size(shown); ++block) {
        SCOPED_TRACE(block);
        const BlockChange change = play.Prepare();
        ASSERT_FALSE(change.ended);
        EXPECT_EQ(change.shownOn, shown[block]);
        ExpectSameView(play.engine, before);
        if (block == 2) {
            EXPECT_EQ(play.engine.m_genOn[1], 1);  // fading: on in the model, shown off
        }
        play.Mix();
    }
    const BlockChange end = play.Prepare();
    EXPECT_TRUE(end.ended);
    EXPECT_EQ(end.shownOn, ShownOnly({0, 2, 3}));
    ExpectSameView(play.engine, before);
}

TEST(SequencePlayer, LeavingDuringAFadeSaysTheFadingGeneratorIsOff)
{
    const ProgrammeRecord a = Programme({{0, 200.0, 10.0, 60}, {1, 440.0, 4.0, 40}});
    const ProgrammeRecord b = Programme({{0, 210.0, 10.0, 60}});
    SequencePlay play(Steps({Held(kSecond, a), Held(kSecond, b)}));
    play.Start();
    for (int block = 0; block < 3; ++block) {
        play.Prepare();
        play.Mix();
    }
    ASSERT_EQ(play.engine.m_genOn[1], 1);
    FillView(play.engine);
    const ToneView before = play.engine;
    EXPECT_EQ(play.player.Leave(play.engine), ShownOnly({0}));
    EXPECT_EQ(play.engine.m_genOn[1], 0);
    ExpectSameView(play.engine, before);
}

TEST(SequencePlayer, HeldStepsTakeTheirProgrammesAsALoadDoes)
{
    const ProgrammeRecord a = Programme({{0, 200.0, 10.0, 60}, {1, 440.0, 4.0, 40}});
    // Read from a legacy file: sides +1 whatever is stored; volumes as a load
    // brings them into 1..100; an on byte other than 1.
    ProgrammeRecord b = Programme({{0, 300.0, 6.0, 90, -1}, {1, 440.0, 4.0, 40}});
    b.legacy = true;
    b.genOn[0] = 7;
    b.volume[5] = 0;
    b.volume[1] = 250;
    b.rangeMax[0] = 6000;
    SequencePlay play(Steps({Held(2 * kSecond, a), Held(3 * kHalf, b), Held(kSecond, a)}));
    play.Start();
    ExpectModelOf(play.engine, a);

    struct Expected {
        int step;
        bool newStep;
        bool rangesChanged;
        const char* text;
    };
    const Expected blocks[] = {
        {0, true, false, "Krok 1 z 3"},  {0, false, false, "Krok 1 z 3"},
        {0, false, false, "Krok 1 z 3"}, {0, false, false, "Krok 1 z 3"},
        {1, true, true, "Krok 2 z 3"},   {1, false, false, "Krok 2 z 3"},
        {1, false, false, "Krok 2 z 3"}, {2, true, true, "Krok 3 z 3"},
        {2, false, false, "Krok 3 z 3"},
    };
    for (const Expected& e : blocks) {
        SCOPED_TRACE(e.text);
        const BlockChange change = play.Prepare();
        ASSERT_FALSE(change.ended);
        EXPECT_EQ(change.newStep, e.newStep);
        EXPECT_EQ(change.rangesChanged, e.rangesChanged);
        EXPECT_EQ(play.player.Step(), e.step);
        EXPECT_EQ(play.player.StepText(), e.text);
        ExpectModelOf(play.engine, e.step == 1 ? b : a);
        play.Mix();
    }
    EXPECT_TRUE(play.Prepare().ended);
}

TEST(SequencePlayer, MarksOnlyTheGeneratorsThatChange)
{
    const ProgrammeRecord a = Programme({{0, 200.0, 10.0, 60}, {2, 330.0, 5.0, 50}});
    ProgrammeRecord b = a;
    b.volume[2] = 70;
    SequencePlay play(Steps({Held(2 * kSecond, a), Held(2 * kSecond, b)}));
    play.Start();
    for (int block = 0; block < 4; ++block) {
        play.Prepare();
        EXPECT_TRUE(DirtyVoices(play.engine).empty()) << block;
        EXPECT_EQ(play.engine.m_regen, 0) << block;
        play.Mix();
    }
    play.Prepare();
    EXPECT_EQ(DirtyVoices(play.engine), (std::vector<int>{4, 5}));
    EXPECT_EQ(play.engine.m_regen, 1);
}

// Within a glide the player builds the moving voices' spare tables itself and
// leaves m_regen clear, so the mixer does not build them again in that block.
TEST(SequencePlayer, GlideBlockBuildsTheMovingVoicesOnce)
{
    const ProgrammeRecord a = Programme({{0, 200.0, 10.0, 60}, {2, 330.0, 5.0, 50}});
    ProgrammeRecord c = a;
    c.freq[0] = 260.0;
    SequencePlay play(Steps({Held(kSecond, a), Glide(2 * kSecond, a, c)}));
    play.Start();
    for (int block = 0; block < 3; ++block) {
        play.Prepare();
        EXPECT_TRUE(DirtyVoices(play.engine).empty()) << block;  // the glide starts at a
        play.Mix();
    }
    play.Prepare();
    EXPECT_DOUBLE_EQ(play.engine.m_freq[0], 215.0);
    EXPECT_EQ(DirtyVoices(play.engine), (std::vector<int>{0, 1}));
    EXPECT_EQ(play.engine.m_regen, 0);
    for (int v = 0; v < 2; ++v) {
        const int spare = play.engine.m_activeBank[v] ? v : v + kVoices;
        EXPECT_NEAR(PlayedFrequency(play.engine.m_table[spare].get(), play.engine.m_loopLen[spare]),
                    play.engine.VoiceFrequency(v), 0.05)
            << v;
    }
}

TEST(SequencePlayer, GlideMovesInAStraightLineBlockByBlock)
{
    const ProgrammeRecord a = Programme({{0, 200.0, 10.0, 20}});
    const ProgrammeRecord b = Programme({{0, 300.0, 2.0, 80}});
    SequencePlay play(Steps({Glide(10 * kSecond, a, b), Held(kSecond, b)}));
    play.Start();
    for (int k = 0; k < 20; ++k) {
        SCOPED_TRACE(k);
        play.Prepare();
        EXPECT_NEAR(play.engine.m_freq[0], 200.0 + 100.0 * k / 20, 1e-9);
        EXPECT_NEAR(play.engine.m_diff[0], 10.0 - 8.0 * k / 20, 1e-9);
        EXPECT_EQ(play.engine.m_volume[0], std::lround(20.0 + 60.0 * k / 20));
        EXPECT_EQ(play.player.Step(), 0);
        play.Mix();
    }
    play.Prepare();
    EXPECT_EQ(play.player.Step(), 1);
    ExpectModelOf(play.engine, b);
}

TEST(SequencePlayer, TenMinuteGlideMovesInTwelveHundredSteps)
{
    const ProgrammeRecord a = Programme({{0, 110.0, 12.0, 100}});
    const ProgrammeRecord b = Programme({{0, 470.0, 0.5, 100}});
    SequencePlay play(Steps({Glide(600 * kSecond, a, b), Held(kSecond, b)}));
    play.Start();
    std::set<double> carriers;
    double last = 0.0;
    for (int k = 0; k < 1200; ++k) {
        play.Prepare();
        carriers.insert(play.engine.m_freq[0]);
        last = play.engine.m_freq[0];
        play.Mix();
    }
    EXPECT_EQ(carriers.size(), 1200u);
    EXPECT_NEAR(last, 110.0 + 360.0 * 1199 / 1200, 1e-9);
    play.Prepare();
    EXPECT_EQ(play.engine.m_freq[0], 470.0);
    EXPECT_EQ(play.engine.m_diff[0], 0.5);
}

// Each block takes the settings of its first frame: a step too short to hold
// a block's start is never heard, and the last block is cut at the end.
TEST(SequencePlayer, BlocksTakeTheStepAtTheirStartAndTheLastIsCut)
{
    const ProgrammeRecord never = Programme({{0, 150.0, 0.0, 50}});
    const ProgrammeRecord a = Programme({{0, 200.0, 0.0, 50}});
    const ProgrammeRecord b = Programme({{0, 250.0, 0.0, 50}});
    const ProgrammeRecord c = Programme({{0, 300.0, 0.0, 50}});
    // Steps over frames [0, 0), [0, 30000), [30000, 40000), [40000, 45000).
    SequencePlay play(Steps({Held(0, never), Held(30000, a), Held(10000, b), Held(5000, c)}));
    EXPECT_EQ(play.player.TotalFrames(), 45000);
    EXPECT_EQ(play.player.BlockCount(), 3);
    EXPECT_EQ(play.player.TotalSeconds(), 2);
    play.Start();
    EXPECT_EQ(play.engine.m_freq[0], 200.0);

    struct Expected {
        int step;
        double carrier;
        std::int32_t frames;
        std::int64_t left;
        const char* text;
    };
    const Expected blocks[] = {{1, 200.0, 22050, 45000, "Krok 2 z 4"},
                               {1, 200.0, 22050, 22950, "Krok 2 z 4"},
                               {3, 300.0, 900, 900, "Krok 4 z 4"}};
    for (const Expected& e : blocks) {
        SCOPED_TRACE(e.left);
        ASSERT_FALSE(play.Prepare().ended);
        EXPECT_EQ(play.player.Step(), e.step);
        EXPECT_EQ(play.player.StepText(), e.text);
        EXPECT_EQ(play.engine.m_freq[0], e.carrier);
        EXPECT_EQ(play.player.FramesInBlock(), e.frames);
        EXPECT_EQ(play.player.FramesLeft(), e.left);
        play.Mix();
    }
    EXPECT_TRUE(play.Prepare().ended);
    EXPECT_TRUE(play.Prepare().ended);
    EXPECT_EQ(play.engine.m_freq[0], 300.0);
}

TEST(SequencePlayer, EmptySequenceEndsAtOnceAndChangesNothing)
{
    SequencePlay play({});
    play.engine.ApplyBuiltInDefaults();
    play.Start();
    EXPECT_EQ(play.engine.m_freq[0], 500.0);
    EXPECT_TRUE(play.Prepare().ended);
}

TEST(SequenceStream, GivesEveryBlockThenNothing)
{
    const ProgrammeRecord a = Programme({{0, 200.0, 10.0, 50}});
    ToneEngine engine;
    SequenceStream stream(engine, Steps({Held(kSecond, a), Held(kSecond + 100, a)}));
    ASSERT_TRUE(stream.Start());
    std::vector<std::int32_t> frames;
    while (stream.Next())
        frames.push_back(stream.Frames());
    EXPECT_EQ(frames, (std::vector<std::int32_t>{kHalf, kHalf, kHalf, kHalf, 100}));
    EXPECT_EQ(stream.Next(), nullptr);
}

TEST(SequencePlayer, GeneratorComesOnAtTheStartOfFreshTables)
{
    const ProgrammeRecord a = Programme({{0, 200.0, 10.0, 60}});
    const ProgrammeRecord b = Programme({{0, 200.0, 10.0, 60}, {1, 440.0, 4.0, 40}});
    SequencePlay play(Steps({Held(kSecond + kHalf, a), Held(kSecond, b)}));
    play.Start();
    for (int block = 0; block < 3; ++block) {
        play.Prepare();
        play.Mix();
    }
    play.engine.m_pos[2] = 777;  // frozen somewhere while the generator was off
    EXPECT_TRUE(play.Prepare().shownOn[1]);
    EXPECT_EQ(play.engine.m_genOn[1], 1);
    for (int v = 2; v < 4; ++v) {
        EXPECT_EQ(play.engine.m_pos[v], 0) << v;
        EXPECT_EQ(play.engine.m_voiceDirty[v], 0) << v;
        const int active = play.engine.m_activeBank[v] ? v + kVoices : v;
        EXPECT_NEAR(
            PlayedFrequency(play.engine.m_table[active].get(), play.engine.m_loopLen[active]),
            play.engine.VoiceFrequency(v), 0.01)
            << v;
    }
    ExpectModelOf(play.engine, b);
}

TEST(SequencePlayer, GeneratorGoesOffThroughASilentTable)
{
    const ProgrammeRecord a = Programme({{0, 200.0, 10.0, 60}, {1, 440.0, 4.0, 40}});
    ProgrammeRecord b = Programme({{0, 200.0, 10.0, 60}});
    b.volume[1] = 35;
    SequencePlay play(Steps({Held(kSecond, a), Held(3 * kSecond, b)}));
    play.Start();
    for (int block = 0; block < 2; ++block) {
        play.Prepare();
        play.Mix();
    }
    play.Prepare();
    // Still on, but what it switches to at its loop points is silence.
    EXPECT_EQ(play.engine.m_genOn[1], 1);
    EXPECT_EQ(play.engine.m_volume[1], 0);
    EXPECT_EQ(play.player.Settings().genOn[1], 0);
    EXPECT_EQ(DirtyVoices(play.engine), (std::vector<int>{2, 3}));
    play.Mix();
    // A voice reaches its loop point within a second: two blocks.
    for (int block = 0; block < 2 && play.engine.m_genOn[1]; ++block) {
        play.Prepare();
        play.Mix();
    }
    EXPECT_EQ(play.engine.m_genOn[1], 0);
    play.Prepare();
    ExpectModelOf(play.engine, b);
}

TEST(SequencePlayer, LeavingDuringAFadeKeepsTheSettingsOfThatMoment)
{
    const ProgrammeRecord a = Programme({{0, 200.0, 10.0, 60}, {1, 440.0, 4.0, 40}});
    const ProgrammeRecord b = Programme({{0, 210.0, 10.0, 60}});
    SequencePlay play(Steps({Held(kSecond, a), Held(kSecond, b)}));
    play.Start();
    for (int block = 0; block < 3; ++block) {
        play.Prepare();
        play.Mix();
    }
    ASSERT_EQ(play.engine.m_volume[1], 0);  // fading
    play.player.Leave(play.engine);
    ExpectModelOf(play.engine, b);
    EXPECT_EQ(play.engine.m_voiceDirty[2], 1);
    EXPECT_EQ(play.engine.m_regen, 1);
}

// A generator that is on only at the glide's end: off at its first block, as
// the first programme has it, then on with the second programme's carrier
// and difference, its volume rising from 1.
TEST(SequencePlayer, GlideBringsInAGeneratorOfTheSecondProgramme)
{
    const ProgrammeRecord a = Programme({{0, 200.0, 10.0, 60}});
    const ProgrammeRecord b = Programme({{0, 200.0, 10.0, 60}, {3, 412.0, 3.5, 80}});
    SequencePlay play(Steps({Glide(50 * kHalf, a, b), Held(kSecond, b)}));
    play.Start();
    for (int k = 0; k < 50; ++k) {
        SCOPED_TRACE(k);
        play.Prepare();
        if (k == 0) {
            EXPECT_EQ(play.engine.m_genOn[3], 0);
        } else {
            EXPECT_EQ(play.engine.m_genOn[3], 1);
            EXPECT_EQ(play.engine.m_freq[3], 412.0);
            EXPECT_EQ(play.engine.m_diff[3], 3.5);
            EXPECT_EQ(play.engine.m_volume[3], std::max(1L, std::lround(80.0 * k / 50)));
        }
        play.Mix();
    }
}

// Sides that differ: the signed difference glides through zero, so each
// ear's tone moves in a straight line from one programme's to the other's.
TEST(SequencePlayer, FlippedSideGlidesTheEarsAcross)
{
    const ProgrammeRecord a = Programme({{0, 200.0, 10.0, 60, 1}});
    const ProgrammeRecord b = Programme({{0, 200.0, 6.0, 60, -1}});
    SequencePlay play(Steps({Glide(8 * kHalf, a, b), Held(kSecond, b)}));
    play.Start();
    for (int k = 0; k <= 8; ++k) {
        SCOPED_TRACE(k);
        play.Prepare();
        // Left ear: 195 Hz at a, 203 Hz at b.
        EXPECT_NEAR(play.engine.VoiceFrequency(0), 195.0 + 8.0 * k / 8, 1e-9);
        EXPECT_NEAR(play.engine.VoiceFrequency(1), 205.0 - 8.0 * k / 8, 1e-9);
        EXPECT_GE(play.engine.m_diff[0], 0.0);
        play.Mix();
    }
}

// The limits during a glide span both programmes', so every value on the way
// lies within its slider; the held step after it has its own again.
TEST(SequencePlayer, GlideLimitsSpanBothProgrammes)
{
    ProgrammeRecord a = Programme({{0, 150.0, 10.0, 60, 1}});
    ProgrammeRecord b = Programme({{0, 700.0, 6.0, 60, -1}});
    a.rangeMin[0] = 1000;
    a.rangeMax[0] = 2000;
    a.rangeMin[1] = 500;
    b.rangeMin[0] = 5000;
    b.rangeMax[0] = 8000;
    b.rangeMin[1] = 300;
    SequencePlay play(Steps({Held(kSecond, a), Glide(kSecond, a, b), Held(kSecond, b)}));
    play.Start();
    const std::uint32_t expectedMin[] = {1000, 1000, 1000, 1000, 5000, 5000};
    const std::uint32_t expectedMax[] = {2000, 2000, 8000, 8000, 8000, 8000};
    const bool changed[] = {false, false, true, false, true, false};
    for (int block = 0; block < 6; ++block) {
        SCOPED_TRACE(block);
        EXPECT_EQ(play.Prepare().rangesChanged, changed[block]);
        EXPECT_EQ(play.engine.m_rangeMin[0], expectedMin[block]);
        EXPECT_EQ(play.engine.m_rangeMax[0], expectedMax[block]);
        // The difference passes zero on its way from one side to the other.
        EXPECT_EQ(play.engine.m_rangeMin[1], block < 2 ? 500u : block < 4 ? 0u : 300u);
        EXPECT_GE(play.engine.m_freq[0] * 10.0, play.engine.m_rangeMin[0]);
        EXPECT_LE(play.engine.m_freq[0] * 10.0, play.engine.m_rangeMax[0]);
        play.Mix();
    }
}

}  // namespace
}  // namespace sylmor
