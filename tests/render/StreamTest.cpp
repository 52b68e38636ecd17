// SPDX-License-Identifier: GPL-3.0-or-later
// sylmor-render in a pipeline: the programme from standard input, the sound
// to standard output through a real pipe, a reader that stops early, and the
// command line around them.
#include "RenderTestSupport.h"

namespace sylmor::test {
namespace {

using test::PrintTo;

class Stream : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        Put("p.syl", Image(TwoGenerators()));
    }

    // The bytes that came through the pipe, as a file libsndfile can read.
    fs::path Keep(const Outcome& outcome, const std::string& name) const
    {
        const fs::path path = m_root / "log" / name;
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(outcome.out.data()),
                  static_cast<std::streamsize>(outcome.out.size()));
        return path;
    }
};

// A stream cannot go back to fill in FLAC's checksum, so the bytes may
// differ; the sound may not.
TEST_F(Stream, FlacToAPipeHoldsTheSamplesOfFlacToAFile)
{
    const Outcome file = Run({In("p.syl").string(), Out("file.flac").string(), "--seconds", "3"});
    ASSERT_EQ(file.code, 0) << file.err;
    const Outcome pipe =
        Run({In("p.syl").string(), "-", "--format", "flac", "--seconds", "3"}, ToPipe());
    ASSERT_TRUE(pipe.exited);
    ASSERT_EQ(pipe.code, 0) << pipe.err;
    EXPECT_EQ(pipe.err, "");
    EXPECT_EQ(Listing(m_root / "out"), std::set<std::string>{"file.flac"})
        << "no file for a stream";

    const Sound fromFile = ReadSound(Out("file.flac"));
    const Sound fromPipe = ReadSound(Keep(pipe, "pipe.flac"));
    EXPECT_EQ(fromPipe.info.frames, 3 * kRate) << "the header knows the length";
    EXPECT_EQ(Frames(fromPipe), 3 * kRate);
    EXPECT_TRUE(fromPipe.pcm == fromFile.pcm) << "the samples differ";
}

// Standard output redirected to a file is a file: every format, complete.
TEST_F(Stream, RedirectedToAFileTakesWav)
{
    Streams streams;
    streams.out = Out("redirected.wav");
    const Outcome redirected =
        Run({In("p.syl").string(), "-", "--format", "wav", "--seconds", "1.5"}, streams);
    ASSERT_EQ(redirected.code, 0) << redirected.err;
    const Outcome file = Run({In("p.syl").string(), Out("file.wav").string(), "--seconds", "1.5"});
    ASSERT_EQ(file.code, 0) << file.err;
    const Sound a = ReadSound(Out("redirected.wav"));
    const Sound b = ReadSound(Out("file.wav"));
    EXPECT_EQ(a.info.frames, b.info.frames);
    EXPECT_TRUE(a.pcm == b.pcm);
}

struct PipeCase {
    const char* name;
    const char* format;
    int rate;
    // Frames a decoder may find beyond the programme's: MP3 without the
    // header a pipe cannot take keeps the encoder's delay and padding.
    std::int64_t slack;
};

class PipeFormat : public Stream, public ::testing::WithParamInterface<PipeCase> {};

TEST_P(PipeFormat, DecodesToTheProgrammesSound)
{
    const PipeCase& c = GetParam();
    const Outcome outcome =
        Run({In("p.syl").string(), "-", "--format", c.format, "--seconds", "2.5"}, ToPipe());
    ASSERT_TRUE(outcome.exited);
    ASSERT_EQ(outcome.code, 0) << outcome.err;
    const Sound sound = ReadSound(Keep(outcome, std::string("pipe.") + c.format));
    EXPECT_EQ(sound.info.samplerate, c.rate);
    const std::int64_t frames = std::llround(2.5 * c.rate);
    EXPECT_GE(Frames(sound), frames);
    EXPECT_LE(Frames(sound), frames + c.slack);
    if (c.slack == 0)
        ExpectTonesOfTwoGenerators(sound, c.rate / 2, c.rate * 3 / 2, 40.0);
    else  // the delay moves the tones, not their frequencies
        ExpectTonesOfTwoGenerators(sound, c.rate / 2 + c.slack, c.rate * 3 / 2, 40.0);
}

INSTANTIATE_TEST_SUITE_P(Formats, PipeFormat,
                         ::testing::Values(PipeCase{"Vorbis", "vorbis", 44100, 0},
                                           PipeCase{"Opus", "opus", 48000, 0},
                                           PipeCase{"Mp3", "mp3", 44100, 3 * 1152},
                                           PipeCase{"Au", "au", 44100, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

class RefusedOnAPipe : public Stream, public ::testing::WithParamInterface<const char*> {};

TEST_P(RefusedOnAPipe, SaysSoAndWritesNothing)
{
    const Outcome outcome =
        Run({In("p.syl").string(), "-", "--format", GetParam(), "--seconds", "1"}, ToPipe());
    ASSERT_TRUE(outcome.exited);
    EXPECT_EQ(outcome.code, 1);
    const auto lines = Lines(outcome.err);
    ASSERT_EQ(lines.size(), 1u) << outcome.err;
    EXPECT_NE(lines[0].find("cannot go to standard output"), std::string::npos) << lines[0];
    EXPECT_TRUE(outcome.out.empty()) << outcome.out.size() << " bytes came out";
}

// Their headers hold the length, which a pipe cannot go back to write.
INSTANTIATE_TEST_SUITE_P(Formats, RefusedOnAPipe,
                         ::testing::Values("wav", "aiff", "caf", "w64", "rf64"),
                         [](const auto& info) { return std::string(info.param); });

// A reader that has seen enough, as `| head -c 4096` is.
class ClosedPipe : public Stream, public ::testing::WithParamInterface<const char*> {};

TEST_P(ClosedPipe, EndsQuietlyWithItsOwnStatus)
{
    const Outcome outcome =
        Run({In("p.syl").string(), "-", "--format", GetParam(), "--seconds", "600"}, ToPipe(4096));
    EXPECT_TRUE(outcome.exited) << "killed by signal " << outcome.signal;
    EXPECT_EQ(outcome.code, 141);
    EXPECT_EQ(outcome.err, "");
}

INSTANTIATE_TEST_SUITE_P(Formats, ClosedPipe, ::testing::Values("flac", "vorbis", "mp3", "au"),
                         [](const auto& info) { return std::string(info.param); });

// The reader going away is seen through SIGPIPE, so it is caught even when
// the render was started with it ignored.
TEST_F(Stream, AClosedPipeEndsQuietlyAlsoWithSigpipeIgnored)
{
    Streams streams = ToPipe(4096);
    const Child child = Spawn({In("p.syl").string(), "-", "--format", "flac", "--seconds", "600"},
                              streams, ErrFile(), {SIGPIPE});
    const Outcome outcome = Wait(child, ErrFile());
    EXPECT_TRUE(outcome.exited) << "killed by signal " << outcome.signal;
    EXPECT_EQ(outcome.code, 141);
    EXPECT_EQ(outcome.err, "");
}

// Any other signal that would end the program ends a stream with 128 + its
// number and says so; what has gone out stays with the reader.
struct SignalCase {
    const char* name;
    int signo;
};

class StoppedStream : public Stream, public ::testing::WithParamInterface<SignalCase> {};

TEST_P(StoppedStream, EndsWith128PlusTheSignal)
{
    const Child child =
        Spawn({In("p.syl").string(), "-", "--format", "flac", "--seconds", "100000"}, ToPipe(),
              ErrFile());
    ASSERT_GT(child.pid, 0);
    // Sound comes out only once the handlers are in place.
    unsigned char first[4096];
    ASSERT_GT(::read(child.out, first, sizeof first), 0);
    kill(child.pid, GetParam().signo);
    const Outcome outcome = Wait(child, ErrFile());

    EXPECT_TRUE(outcome.exited) << "ended by the signal itself";
    EXPECT_EQ(outcome.code, 128 + GetParam().signo);
    EXPECT_EQ(Lines(outcome.err), std::vector<std::string>{"sylmor-render: stopped by signal " +
                                                           std::to_string(GetParam().signo)});
    EXPECT_TRUE(Listing(m_root / "out").empty());
}

INSTANTIATE_TEST_SUITE_P(Signals, StoppedStream,
                         ::testing::Values(SignalCase{"Int", SIGINT}, SignalCase{"Term", SIGTERM},
                                           SignalCase{"Hup", SIGHUP}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- the programme from standard input ---------------------------------------

struct InputCase {
    const char* name;
    Bytes (*bytes)();
};

class StandardInput : public Stream, public ::testing::WithParamInterface<InputCase> {};

TEST_P(StandardInput, RendersAsTheSameFileDoes)
{
    Put("in.syl", GetParam().bytes());
    Streams streams;
    streams.in = In("in.syl");
    streams.out = m_root / "log" / "stdout";
    const Outcome piped = Run({"-", Out("piped.wav").string(), "--seconds", "1.5"}, streams);
    ASSERT_EQ(piped.code, 0) << piped.err;
    const Outcome file = Run({In("in.syl").string(), Out("file.wav").string(), "--seconds", "1.5"});
    ASSERT_EQ(file.code, 0) << file.err;
    const Sound a = ReadSound(Out("piped.wav"));
    const Sound b = ReadSound(Out("file.wav"));
    ASSERT_EQ(a.info.frames, b.info.frames);
    EXPECT_TRUE(a.pcm == b.pcm);
}

INSTANTIATE_TEST_SUITE_P(
    Programmes, StandardInput,
    ::testing::Values(InputCase{"Current", [] { return Image(TwoGenerators()); }},
                      // Exactly 288 bytes: the sides are +1, the 998 Hz tone goes left.
                      InputCase{"Legacy", [] { return Image(TwoGenerators(), true); }},
                      InputCase{"WithBytesAfterTheProgramme",
                                [] {
                                    Bytes bytes = Image(TwoGenerators());
                                    bytes.resize(bytes.size() + 5000, 0xAB);
                                    return bytes;
                                }}),
    [](const auto& info) { return std::string(info.param.name); });

// --- the command line ---------------------------------------------------------

struct CommandLineCase {
    const char* name;
    std::vector<std::string> args;  // "@in/" and "@out/" stand for the test's folders
    bool usage;                     // an argument error: the usage text follows
    const char* stdinFile = nullptr;
};

class CommandLine : public Stream, public ::testing::WithParamInterface<CommandLineCase> {};

TEST_P(CommandLine, FailsWithOneLineAndWritesNothing)
{
    Put("garbage.syl", Bytes(300, 'x'));
    std::vector<std::string> args;
    for (const auto& arg : GetParam().args)
        args.push_back(Expand(arg));
    Streams streams = ToPipe();
    if (GetParam().stdinFile)
        streams.in = In(GetParam().stdinFile);
    const Outcome outcome = Run(args, streams);

    ASSERT_TRUE(outcome.exited);
    EXPECT_EQ(outcome.code, GetParam().usage ? 2 : 1);
    const auto lines = Lines(outcome.err);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].rfind("sylmor-render: ", 0), 0u) << lines[0];
    if (GetParam().usage) {
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[1].rfind("usage: sylmor-render", 0), 0u) << outcome.err;
    } else {
        EXPECT_EQ(lines.size(), 1u) << outcome.err;
    }
    EXPECT_TRUE(outcome.out.empty());
    EXPECT_TRUE(Listing(m_root / "out").empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLine,
    ::testing::Values(
        CommandLineCase{"StandardOutputWithoutFormat", {"@in/p.syl", "-"}, true},
        CommandLineCase{"UnknownFormat", {"@in/p.syl", "@out/x.wav", "--format", "nosuch"}, true},
        CommandLineCase{"FormatWithoutValue", {"@in/p.syl", "@out/x.wav", "--format"}, true},
        CommandLineCase{"QualityAboveOne", {"@in/p.syl", "@out/x.ogg", "--quality", "1.5"}, true},
        CommandLineCase{"QualityBelowZero", {"@in/p.syl", "@out/x.ogg", "--quality=-0.1"}, true},
        CommandLineCase{
            "QualityNotANumber", {"@in/p.syl", "@out/x.ogg", "--quality", "best"}, true},
        CommandLineCase{"QualityNan", {"@in/p.syl", "@out/x.ogg", "--quality", "nan"}, true},
        CommandLineCase{"QualityForWav", {"@in/p.syl", "@out/x.wav", "--quality", "0.5"}, false},
        CommandLineCase{
            "QualityForAuByName", {"@in/p.syl", "-", "--format=au", "--quality", "0.5"}, false},
        CommandLineCase{"NoProgrammeOnStandardInput", {"-", "@out/x.wav"}, false},
        CommandLineCase{"GarbageOnStandardInput", {"-", "@out/x.wav"}, false, "garbage.syl"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sylmor::test
