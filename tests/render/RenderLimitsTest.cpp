// SPDX-License-Identifier: GPL-3.0-or-later
// What the renderer refuses before it writes anything: a length no header of
// a 32-bit format can hold, a length of nothing, and a playing time longer
// than the window allows. A render it takes is stopped early by a limit on
// the size of the files it may write, so nothing near 4 GiB is written.
#include <sys/resource.h>

#include <cstdio>

#include "RenderTestSupport.h"

namespace sylmor::test {
namespace {

using test::PrintTo;

constexpr std::int64_t kFourGiB = std::int64_t{1} << 32;
constexpr int kBytesPerFrame = 4;  // 16-bit stereo
constexpr rlim_t kFileLimit = 1 << 20;
constexpr int kStoppedByFileLimit = 128 + SIGXFSZ;

// --seconds that round to exactly `frames`.
std::string SecondsOf(std::int64_t frames)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.9f", static_cast<double>(frames) / kRate);
    return text;
}

class RenderLimits : public RenderTest {
protected:
    // The child may write files of kFileLimit bytes at most; past that the
    // system stops it with SIGXFSZ.
    Outcome RunWithFileLimit(const std::vector<std::string>& args, const Streams& streams) const
    {
        rlimit saved{};
        EXPECT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
        rlimit limited = saved;
        limited.rlim_cur = kFileLimit;
        EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
        const Child child = Spawn(args, streams, ErrFile());
        EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
        return Wait(child, ErrFile());
    }

    // Exit status 1, one line that starts with `says`, and no file left.
    void ExpectRefused(const Outcome& outcome, const std::string& says) const
    {
        EXPECT_FALSE(outcome.hung);
        EXPECT_TRUE(outcome.exited) << "signal " << outcome.signal;
        EXPECT_EQ(outcome.code, 1) << outcome.err;
        const auto lines = Lines(outcome.err);
        ASSERT_EQ(lines.size(), 1u) << outcome.err;
        EXPECT_EQ(lines[0].rfind("sylmor-render: " + says, 0), 0u) << lines[0];
        EXPECT_TRUE(fs::is_empty(m_root / "out")) << "a file was left behind";
    }
};

// --- 4 GiB ------------------------------------------------------------------------

enum class Target { File, RedirectedStandardOutput };

struct LengthCase {
    const char* name;
    const char* format;
    Target target;
    std::int64_t frames;
    bool refused;
};

class LengthLimit : public RenderLimits, public ::testing::WithParamInterface<LengthCase> {};

// WAV, AIFF and AU count their bytes in 32 bits: sound of 4 GiB less 4 bytes
// leaves no room for even the smallest header, while 4 GiB less 1 MiB leaves
// room for any. A render that is taken runs into the file limit instead.
TEST_P(LengthLimit, ThirtyTwoBitFormatsRefuseWhatTheirHeaderCannotCount)
{
    const LengthCase& c = GetParam();
    Put("p.syl", Image(TwoGenerators()));
    const std::string output = std::string("x.") + c.format;
    Streams streams;
    streams.out = c.target == Target::File ? OutFile() : Out(output);
    const std::vector<std::string> args = {
        In("p.syl").string(), c.target == Target::File ? Out(output).string() : "-",
        "--format",           c.format,
        "--seconds",          SecondsOf(c.frames)};

    const Outcome outcome = RunWithFileLimit(args, streams);
    if (c.refused) {
        EXPECT_EQ(outcome.code, 1) << outcome.err;
        const auto lines = Lines(outcome.err);
        ASSERT_EQ(lines.size(), 1u) << outcome.err;
        EXPECT_NE(lines[0].find("4 GiB"), std::string::npos) << lines[0];
        if (c.target == Target::File) {
            EXPECT_TRUE(fs::is_empty(m_root / "out"));
        } else {
            EXPECT_EQ(fs::file_size(Out(output)), 0u) << "bytes went out before the refusal";
        }
    } else {
        EXPECT_EQ(outcome.code, kStoppedByFileLimit) << outcome.err;
        EXPECT_EQ(outcome.err.find("4 GiB"), std::string::npos) << outcome.err;
    }
}

constexpr std::int64_t kAll = kFourGiB / kBytesPerFrame;
constexpr std::int64_t kAllButFourBytes = kAll - 1;
constexpr std::int64_t kAllButOneMiB = (kFourGiB - (1 << 20)) / kBytesPerFrame;

INSTANTIATE_TEST_SUITE_P(
    Formats, LengthLimit,
    ::testing::Values(
        LengthCase{"WavOfFourGiB", "wav", Target::File, kAll, true},
        LengthCase{"WavOfFourGiBLessFourBytes", "wav", Target::File, kAllButFourBytes, true},
        LengthCase{"AiffOfFourGiBLessFourBytes", "aiff", Target::File, kAllButFourBytes, true},
        LengthCase{"AuOfFourGiBLessFourBytes", "au", Target::File, kAllButFourBytes, true},
        LengthCase{"WavToRedirectedOutput", "wav", Target::RedirectedStandardOutput,
                   kAllButFourBytes, true},
        LengthCase{"AuToRedirectedOutput", "au", Target::RedirectedStandardOutput, kAllButFourBytes,
                   true},
        LengthCase{"WavOfFourGiBLessOneMiB", "wav", Target::File, kAllButOneMiB, false},
        LengthCase{"AuOfFourGiBLessOneMiB", "au", Target::File, kAllButOneMiB, false},
        LengthCase{"AiffToRedirectedOutputLessOneMiB", "aiff", Target::RedirectedStandardOutput,
                   kAllButOneMiB, false},
        LengthCase{"W64OfFourGiB", "w64", Target::File, kAll, false},
        LengthCase{"Rf64ToRedirectedOutput", "rf64", Target::RedirectedStandardOutput, kAll,
                   false}),
    [](const auto& info) { return std::string(info.param.name); });

// --- nothing to render ------------------------------------------------------------

struct ZeroCase {
    const char* name;
    std::uint32_t minutes;           // the programme's playing time
    std::vector<std::string> extra;  // after the programme and the output
    const char* output;
};

class ZeroLength : public RenderLimits, public ::testing::WithParamInterface<ZeroCase> {};

// An empty FLAC or MP3 and a cut Opus file open in no player, so no format
// gets a render of no frames.
TEST_P(ZeroLength, IsRefusedInEveryFormat)
{
    Programme p = TwoGenerators();
    p.duration = GetParam().minutes;
    Put("p.syl", Image(p));
    std::vector<std::string> args = {In("p.syl").string(), Out(GetParam().output).string()};
    args.insert(args.end(), GetParam().extra.begin(), GetParam().extra.end());
    ExpectRefused(Run(args), "nothing to render");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ZeroLength,
    ::testing::Values(ZeroCase{"ZeroSecondsToFlac", 1, {"--seconds", "0"}, "x.flac"},
                      ZeroCase{"ZeroSecondsToMp3", 1, {"--seconds", "0"}, "x.mp3"},
                      ZeroCase{"ZeroSecondsToOpus", 1, {"--seconds", "0"}, "x.opus"},
                      ZeroCase{"ZeroSecondsToWav", 1, {"--seconds", "0"}, "x.wav"},
                      ZeroCase{"LessThanHalfAFrameToFlac", 1, {"--seconds", "0.00001"}, "x.flac"},
                      ZeroCase{"ProgrammeOfZeroMinutesToMp3", 0, {}, "x.mp3"},
                      ZeroCase{"ProgrammeOfZeroMinutesToOpus", 0, {}, "x.opus"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RenderLimits, ASequenceCutToNothingIsRefused)
{
    Put("a.syl", Image(TwoGenerators()));
    std::ofstream(In("s.sylseq")) << "0:02 a.syl\n";
    ExpectRefused(Run({In("s.sylseq").string(), Out("x.flac").string(), "--seconds", "0"}),
                  "nothing to render");
}

// The shortest render there is, one frame, is a file every format reads back.
TEST_F(RenderLimits, OneFrameIsAFileThatReadsBack)
{
    Put("p.syl", Image(TwoGenerators()));
    for (const char* output : {"one.flac", "one.wav"}) {
        SCOPED_TRACE(output);
        const Outcome outcome =
            Run({In("p.syl").string(), Out(output).string(), "--seconds", SecondsOf(1)});
        ASSERT_EQ(outcome.code, 0) << outcome.err;
        EXPECT_EQ(ReadSound(Out(output)).info.frames, 1);
    }
}

// --- the longest playing time -------------------------------------------------------

struct DurationCase {
    const char* name;
    std::uint32_t minutes;
    std::vector<std::string> extra;
    bool refused;
};

class PlayingTime : public RenderLimits, public ::testing::WithParamInterface<DurationCase> {};

// A programme over the duration box's 999999 minutes is refused as a sequence
// over them is, --seconds or not; one at the limit renders (stopped by the
// file limit when it runs whole).
TEST_P(PlayingTime, IsRefusedAboveTheWindowsLimitAsASequencesIs)
{
    const DurationCase& c = GetParam();
    Programme p = TwoGenerators();
    p.duration = c.minutes;
    Put("p.syl", Image(p));
    std::vector<std::string> args = {In("p.syl").string(), Out("x.flac").string()};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    const Outcome outcome = RunWithFileLimit(args, ToLog());
    if (c.refused) {
        ExpectRefused(outcome, "the programme's playing time of " + std::to_string(c.minutes));
    } else if (c.extra.empty()) {
        EXPECT_EQ(outcome.code, kStoppedByFileLimit) << outcome.err;
        EXPECT_TRUE(fs::is_empty(m_root / "out"));
    } else {
        EXPECT_EQ(outcome.code, 0) << outcome.err;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlayingTime,
    ::testing::Values(DurationCase{"OneMinuteOver", 1000000, {}, true},
                      DurationCase{"OneMinuteOverWithSeconds", 1000000, {"--seconds", "1"}, true},
                      DurationCase{"Largest", 0xFFFFFFFFu, {}, true},
                      DurationCase{"AtTheLimit", 999999, {}, false},
                      DurationCase{"AtTheLimitWithSeconds", 999999, {"--seconds", "1"}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The sequence's side of the same rule: one step over the limit.
TEST_F(RenderLimits, ASequenceOverTheLimitIsRefused)
{
    Put("a.syl", Image(TwoGenerators()));
    std::ofstream(In("s.sylseq")) << "16666:39:00 a.syl\n0:01 a.syl\n";
    const Outcome outcome =
        Run({In("s.sylseq").string(), Out("x.flac").string(), "--seconds", "1"});
    EXPECT_EQ(outcome.code, 1) << outcome.err;
    EXPECT_TRUE(fs::is_empty(m_root / "out"));
}

}  // namespace
}  // namespace sylmor::test
