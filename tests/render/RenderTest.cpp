// SPDX-License-Identifier: GPL-3.0-or-later
// sylmor-render run as a program, its output checked against a mix computed
// here from first principles.
#include <sys/stat.h>

#include <cmath>
#include <limits>

#include "../support/ReferenceSound.h"
#include "RenderTestSupport.h"

namespace sylmor::test {
namespace {

using test::PrintTo;  // found by the case structs in here

// What no slider produces but a file may hold.
Programme Odd()
{
    // The base is the varied programme; each slot below replaces one field or a whole generator,
    // so generators 0, 1 and 3 keep Varied's other values beside the odd frequency.
    Programme p = Varied();
    p.gen[0].freq = std::numeric_limits<double>::quiet_NaN();
    p.gen[1].freq = std::numeric_limits<double>::infinity();
    p.gen[2] = {300.0, -std::numeric_limits<double>::infinity(), 100, 1, 1};
    p.gen[3].freq = 1e300;
    p.gen[4] = {150.0, 20.0, 0, 1, 1};      // volume 0 plays as 1
    p.gen[5] = {250.0, 30.0, 65535, 7, 0};  // volume 65535 as 100; side 0: both at the carrier
    p.gen[6] = {300.0, 1.0, 101, 1, -128};  // side as stored: 364 Hz left, 236 Hz right
    // The switch is 255, and any value but 0 counts as on. Side 2 doubles the spread: -700 - 2 * 5
    // / 2 is -705 Hz on the left, and the right gets -695 Hz.
    p.gen[7] = {-700.0, 5.0, 30, 255, 2};
    return p;
}

// --- reference ----------------------------------------------------------------

// Frames [first, first + frames) of the render; with no table changes every
// voice is simply at its frame number modulo its loop length.
Samples ReferenceMix(const Programme& p, bool legacy, std::int64_t frames, std::int64_t first = 0)
{
    // One tone in one ear. A generator that is on makes two of these, each with its own table,
    // because the two frequencies loop at different lengths.
    struct Voice {
        reference::Table table;
        int pos = 0;
        bool left;
    };
    std::vector<Voice> voices;
    for (const auto& gen : p.gen) {
        if (!gen.on)
            continue;
        // Brings the volume into 1 to 100 as the render is expected to: 0 becomes 1, while 101 and
        // 65535 become 100.
        const int volume = gen.volume < 1 ? 1 : (gen.volume > 100 ? 100 : gen.volume);
        // A legacy file stores no side, so the mix ignores the one in the struct and takes 1,
        // which puts the lower tone on the left.
        const double s = legacy ? 1.0 : static_cast<double>(gen.side);
        // Half the difference goes to each ear, signed by the side. For 200 Hz with a difference
        // of 20, side 1 gives 190 Hz left and 210 Hz right; side -1 swaps them.
        voices.push_back({reference::SineTable(gen.freq - (s * gen.diff * 0.5), volume), 0, true});
        voices.push_back(
            {reference::SineTable(gen.freq - (s * gen.diff * -0.5), volume), 0, false});
    }
    // Every voice starts its loop at frame 0 of the render, so the remainder gives its place at
    // any later frame without mixing what came before. The tail check of the 30-minute render
    // relies on this.
    for (auto& v : voices)
        v.pos = static_cast<int>(first % v.table.loop);
    Samples out(static_cast<std::size_t>(frames) * 2);
    for (std::int64_t n = 0; n < frames; ++n) {
        // The sums are 32 bits wide because eight voices in one ear can exceed 16 bits before the
        // shift brings them back.
        std::int32_t left = 0;
        std::int32_t right = 0;
        for (auto& v : voices) {
            (v.left ? left : right) += v.table.samples[v.pos];
            if (++v.pos == v.table.loop)
                v.pos = 0;
        }
        // The shift divides by 8, one share for each of the eight generators, however many are on.
        // It rounds down, so -9 gives -2 where a division would give -1; the comparison is exact,
        // so the two are not interchangeable.
        out[2 * n] = static_cast<std::int16_t>(left >> 3);
        out[2 * n + 1] = static_cast<std::int16_t>(right >> 3);
    }
    return out;
}

// --- sound --------------------------------------------------------------------

struct SoundCase {
    const char* name;
    Programme (*make)();
    // When empty, the programme's own duration decides the length.
    std::vector<std::string> seconds;  // extra arguments
    std::int64_t frames;
};

class RenderSound : public RenderTest, public ::testing::WithParamInterface<SoundCase> {};

TEST_P(RenderSound, MatchesTheReferenceMix)
{
    // The same struct feeds the file and the reference, so a field misread by the renderer shows
    // up as a difference in the samples.
    const Programme p = GetParam().make();
    Put("p.syl", Image(p));
    std::vector<std::string> args = {In("p.syl").string(), Out("p.wav").string()};
    args.insert(args.end(), GetParam().seconds.begin(), GetParam().seconds.end());

    const Sound sound = RenderOk(args, "p.wav", SF_FORMAT_WAV);
    EXPECT_EQ(sound.info.frames, GetParam().frames);
    EXPECT_EQ(FirstDifference(sound.pcm, ReferenceMix(p, false, GetParam().frames)), -1);
}

// At 44100 Hz, 1.3 s is 57330 frames. In the rounding case 0.000035 s is 1.54 frames, which must
// become 2; cutting the fraction off would give 1. The odd content also uses the joined form of
// the option, with an equals sign.
INSTANTIATE_TEST_SUITE_P(Programmes, RenderSound,
                         ::testing::Values(
                             // 2.6 blocks: the last one is cut inside.
                             SoundCase{"CutBetweenBlocks", Varied, {"--seconds", "1.3"}, 57330},
                             SoundCase{"ProgrammeDurationOfOneMinute", Varied, {}, 60 * kRate},
                             SoundCase{"OddFileContent", Odd, {"--seconds=1.3"}, 57330},
                             SoundCase{
                                 "RoundedToTheNearestFrame", Varied, {"--seconds", "0.000035"}, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RenderTest, LegacyProgrammeHasTheLowerToneOnTheLeft)
{
    Programme p;
    p.gen[0] = {200.0, 20.0, 80, 1, -1};  // the side cannot be stored in a legacy file
    Put("old.syl", Image(p, /*legacy=*/true));

    const Sound sound =
        RenderOk({In("old.syl").string(), Out("old.wav").string(), "--seconds", "2"}, "old.wav",
                 SF_FORMAT_WAV);
    ASSERT_EQ(sound.info.frames, 2 * kRate);
    EXPECT_EQ(FirstDifference(sound.pcm, ReferenceMix(p, true, 2 * kRate)), -1);

    // Counts upward zero crossings, one per cycle, as a check on the pitch that does not depend on
    // the reference mix.
    int rises[2] = {0, 0};
    // Samples alternate left and right, so the previous one of the same ear is two back and n % 2
    // names the ear. Starting at 2 keeps n - 2 inside the buffer.
    for (std::size_t n = 2; n < sound.pcm.size(); ++n)
        if (sound.pcm[n - 2] < 0 && sound.pcm[n] >= 0)
            ++rises[n % 2];
    // Two seconds at 190 Hz make 380 rises; the margin of 2 allows for cycles cut at either end.
    EXPECT_NEAR(rises[0], 2 * 190, 2);  // left: 200 - 10 Hz
    EXPECT_NEAR(rises[1], 2 * 210, 2);  // right: 200 + 10 Hz
}

// Without --seconds a legacy file plays for the 30 minutes the window starts
// with, since the file holds no duration.
TEST_F(RenderTest, LegacyProgrammeLastsThirtyMinutes)
{
    Programme p;
    p.gen[0] = {200.0, 20.0, 80, 1, -1};
    p.gen[4] = {333.3, 4.5, 60, 1, -1};
    // Were this value used, the render would hold 18522000 frames instead of the 79380000 expected
    // below.
    p.duration = 7;  // not in the file
    Put("old.syl", Image(p, /*legacy=*/true));
    const Outcome outcome = Run({In("old.syl").string(), Out("old.wav").string()});
    ASSERT_TRUE(outcome.exited);
    ASSERT_EQ(outcome.code, 0) << outcome.err;

    constexpr std::int64_t kFrames = 30LL * 60 * kRate;
    constexpr std::int64_t kTail = 22050 + 777;  // the last block and part of the one before
    SF_INFO info{};
    SNDFILE* file = sf_open(Out("old.wav").c_str(), SFM_READ, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    EXPECT_EQ(info.frames, kFrames);
    // Only the tail is read, since the whole render is over 300 MB of samples. The buffer has two
    // values per frame, while the seek and the read count in frames.
    Samples tail(kTail * 2);
    ASSERT_EQ(sf_seek(file, kFrames - kTail, SEEK_SET), kFrames - kTail);
    EXPECT_EQ(sf_readf_short(file, tail.data(), kTail), kTail);
    sf_close(file);
    EXPECT_EQ(FirstDifference(tail, ReferenceMix(p, true, kTail, kFrames - kTail)), -1);
}

TEST_F(RenderTest, FlacHoldsTheSameSamplesAsWav)
{
    Put("p.syl", Image(Varied()));
    const Sound wav = RenderOk({In("p.syl").string(), Out("p.wav").string(), "--seconds", "1.3"},
                               "p.wav", SF_FORMAT_WAV);
    // The samples are already in memory, so the second render can start without the first one's
    // file in the output folder.
    fs::remove(Out("p.wav"));
    const Sound flac = RenderOk({In("p.syl").string(), Out("p.flac").string(), "--seconds", "1.3"},
                                "p.flac", SF_FORMAT_FLAC);
    EXPECT_EQ(flac.info.frames, 57330);
    EXPECT_EQ(FirstDifference(flac.pcm, wav.pcm), -1);
}

// --- failures -----------------------------------------------------------------

struct FailureCase {
    const char* name;
    // "@in/" and "@out/" stand for the test's folders.
    std::vector<std::string> args;
    // Also sets how much is printed: true needs a second line that starts the usage text, false
    // allows exactly one line.
    bool usage;  // an argument error: the usage text follows the message
};

class RenderFailure : public RenderTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(RenderFailure, OneLineOnStderrAndNothingWritten)
{
    Programme good = Varied();
    Put("good.syl", Image(good));
    Bytes bad = Image(good);
    // Spoils one byte of the magic and leaves the length and the rest intact, so nothing else can
    // be the cause of the refusal.
    bad[6] = '2';
    Put("badmagic.syl", bad);
    Bytes cut = Image(good);
    cut.resize(299);
    Put("short.syl", cut);
    Bytes legacyMagic = Image(good);
    // The length stays that of a current file, so magic and length disagree. The count of 8 is
    // explicit because the text contains null bytes.
    std::memcpy(legacyMagic.data(), "Sylmor\0\0", 8);
    Put("legacymagic.syl", legacyMagic);
    // Made for every case, which is why the listing at the end expects this folder and nothing
    // else.
    fs::create_directory(Out("folder.wav"));
    // Both FIFOs live in the input folder, so they do not disturb the listing of the output
    // folder. No one opens their other end, so a renderer that waited on one would hang.
    ASSERT_EQ(mkfifo(In("fifo.syl").c_str(), 0644), 0);
    ASSERT_EQ(mkfifo(In("fifo.wav").c_str(), 0644), 0);

    std::vector<std::string> args;
    // The cases are built before the test's folders are known, so their placeholders are replaced
    // here.
    for (const auto& arg : GetParam().args)
        args.push_back(Expand(arg));
    const Outcome outcome = Run(args);

    EXPECT_FALSE(outcome.hung);
    EXPECT_TRUE(outcome.exited);
    EXPECT_NE(outcome.code, 0);
    const auto lines = Lines(outcome.err);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].rfind("sylmor-render: ", 0), 0u) << lines[0];
    if (GetParam().usage) {
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[1].rfind("usage: sylmor-render", 0), 0u) << outcome.err;
    } else {
        EXPECT_EQ(lines.size(), 1u) << outcome.err;
    }
    // An exact listing catches a leftover temporary as well as a finished output.
    EXPECT_EQ(Listing(m_root / "out"), std::set<std::string>{"folder.wav"});
    EXPECT_TRUE(fs::is_empty(Out("folder.wav")));
}

// Cases marked true fail on the form of the arguments; the others are well formed and fail on the
// files, the format or the length. For WAV, 100000 s is 17640000000 bytes of sound, beyond the
// 4294967296 that 32 bits can count.
INSTANTIATE_TEST_SUITE_P(
    Cases, RenderFailure,
    ::testing::Values(
        FailureCase{"MissingProgramme", {"@in/none.syl", "@out/x.wav"}, false},
        FailureCase{"ProgrammeIsAFolder", {"@in", "@out/x.wav"}, false},
        // Opening a FIFO waits for a writer, and a device is no programme.
        FailureCase{"ProgrammeIsAFifo", {"@in/fifo.syl", "@out/x.wav"}, false},
        FailureCase{"ProgrammeIsADevice", {"/dev/zero", "@out/x.wav"}, false},
        FailureCase{"OutputIsAFifo", {"@in/good.syl", "@in/fifo.wav"}, false},
        FailureCase{"BadMagic", {"@in/badmagic.syl", "@out/x.wav"}, false},
        FailureCase{"LegacyMagicAtCurrentLength", {"@in/legacymagic.syl", "@out/x.wav"}, false},
        FailureCase{"TruncatedProgramme", {"@in/short.syl", "@out/x.wav"}, false},
        FailureCase{"OutputInMissingFolder", {"@in/good.syl", "@out/none/x.wav"}, false},
        FailureCase{"OutputIsAFolder", {"@in/good.syl", "@out/folder.wav"}, false},
        FailureCase{"UnknownExtension", {"@in/good.syl", "@out/x.xyz"}, false},
        FailureCase{"NoExtension", {"@in/good.syl", "@out/x"}, false},
        FailureCase{"FormatNotWritable", {"@in/good.syl", "@out/x.xi"}, false},
        FailureCase{"TooLongForWav", {"@in/good.syl", "@out/x.wav", "--seconds", "100000"}, false},
        FailureCase{"NegativeSeconds", {"@in/good.syl", "@out/x.wav", "--seconds", "-1"}, true},
        FailureCase{"SecondsNotANumber", {"@in/good.syl", "@out/x.wav", "--seconds", "abc"}, true},
        FailureCase{"SecondsNan", {"@in/good.syl", "@out/x.wav", "--seconds", "nan"}, true},
        FailureCase{"SecondsInfinite", {"@in/good.syl", "@out/x.wav", "--seconds", "inf"}, true},
        FailureCase{"SecondsWithUnit", {"@in/good.syl", "@out/x.wav", "--seconds", "1.5s"}, true},
        FailureCase{"SecondsEmpty", {"@in/good.syl", "@out/x.wav", "--seconds="}, true},
        FailureCase{"SecondsWithoutValue", {"@in/good.syl", "@out/x.wav", "--seconds"}, true},
        FailureCase{"NoArguments", {}, true}, FailureCase{"OnlyProgramme", {"@in/good.syl"}, true},
        FailureCase{"UnknownOption", {"@in/good.syl", "@out/x.wav", "--loud"}, true},
        FailureCase{"TooManyArguments", {"@in/good.syl", "@out/x.wav", "@out/y.wav"}, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sylmor::test
