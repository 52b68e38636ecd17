// SPDX-License-Identifier: GPL-3.0-or-later
// sylmor-render given a sequence: what it writes is the core's stream of that
// sequence, as the window plays it once loaded, in every kind of output; a
// sequence that cannot be used is refused as the window refuses it.
#include "RenderTestSupport.h"
#include "engine/ToneEngine.h"
#include "platform/files/StoredFiles.h"
#include "sequence/SequenceStream.h"

namespace sylmor::test {
namespace {

using test::PrintTo;

// A held second, a glide of two seconds into a programme with other
// frequencies and a generator more, and a held second of that one: steps at
// 1 s and 3 s, 4 s in all.
constexpr char kSequence[] =
    "# a step, a glide, a step\n"
    "0:01 a.syl\n"
    "0:02 a.syl -> \"b b.syl\"\n"
    "0:01 \"b b.syl\"\n";
constexpr std::int64_t kSequenceFrames = 4 * kRate;

Programme First() { return TwoGenerators(); }

Programme Second()
{
    Programme p = TwoGenerators();
    p.gen[0].freq = 260.0;
    p.gen[3] = {700.0, 9.0, 90, 1, 1};
    p.gen[5] = {450.0, 6.0, 50, 1, -1};
    return p;
}

class RenderSequence : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        Put("a.syl", Image(First()));
        Put("b b.syl", Image(Second()));
        std::ofstream(In("s.sylseq")) << kSequence;
    }

    // The stream the core makes of the sequence, from an engine that starts
    // as the window does.
    Samples Expected() const
    {
        Sequence sequence;
        if (!LoadSequence(In("s.sylseq").string(), sequence).Ok()) {
            ADD_FAILURE() << "the sequence is refused";
            return {};
        }
        ToneEngine engine;
        engine.ApplyBuiltInDefaults();
        SequenceStream stream(engine, sequence);
        if (!stream.Start()) {
            ADD_FAILURE() << "no memory for the stream";
            return {};
        }
        Samples samples;
        while (const std::int16_t* block = stream.Next())
            samples.insert(samples.end(), block, block + 2 * stream.Frames());
        return samples;
    }
};

struct OutputCase {
    const char* name;
    const char* output;  // in the output folder; "-" for a pipe
    std::vector<std::string> options;
    std::int64_t frames;  // expected, at 44100 Hz
    bool lossless;        // the very samples; else only the length
};

class SequenceOutput : public RenderSequence, public ::testing::WithParamInterface<OutputCase> {};

TEST_P(SequenceOutput, IsTheCoresStream)
{
    const OutputCase& c = GetParam();
    std::vector<std::string> args = {In("s.sylseq").string(),
                                     c.output == std::string("-") ? "-" : Out(c.output).string()};
    args.insert(args.end(), c.options.begin(), c.options.end());

    Sound sound;
    if (c.output == std::string("-")) {
        const Outcome outcome = Run(args, ToPipe());
        ASSERT_EQ(outcome.code, 0) << outcome.err;
        Put("piped", outcome.out);
        sound = ReadSound(In("piped"));
    } else {
        const Outcome outcome = Run(args);
        ASSERT_TRUE(outcome.exited);
        ASSERT_EQ(outcome.code, 0) << outcome.err;
        EXPECT_EQ(Listing(m_root / "out"), std::set<std::string>{c.output});
        sound = ReadSound(Out(c.output));
    }
    ASSERT_EQ(sound.info.channels, 2);

    if (!c.lossless) {
        // Opus has no 44100 Hz; its length is counted at 48 kHz.
        const int rate = sound.info.samplerate;
        EXPECT_EQ(Frames(sound), c.frames * rate / kRate);
        return;
    }
    EXPECT_EQ(sound.info.samplerate, kRate);
    Samples expected = Expected();
    ASSERT_GE(static_cast<std::int64_t>(expected.size()), 2 * c.frames);
    expected.resize(static_cast<std::size_t>(2 * c.frames));
    ASSERT_EQ(Frames(sound), c.frames);
    const std::int64_t at = FirstDifference(sound.pcm, expected);
    EXPECT_EQ(at, -1) << "first differing sample at frame " << at / 2 << " ("
                      << static_cast<double>(at / 2) / kRate << " s)";
}

const OutputCase kOutputs[] = {
    {"WholeToWav", "s.wav", {}, kSequenceFrames, true},
    {"WholeToFlac", "s.flac", {}, kSequenceFrames, true},
    // Past the glide's first block and short of a whole block.
    {"SecondsCutInsideAGlide", "s.wav", {"--seconds", "2.3"}, 101430, true},
    {"SecondsPastTheEndKeepTheLength", "s.wav", {"--seconds", "60"}, kSequenceFrames, true},
    {"FlacThroughAPipe", "-", {"--format", "flac"}, kSequenceFrames, true},
    {"Vorbis", "s.ogg", {}, kSequenceFrames, false},
    {"Opus", "s.opus", {}, kSequenceFrames, false},
    {"Mp3", "s.mp3", {}, kSequenceFrames, false},
    {"Mp3CutBySeconds", "s.mp3", {"--seconds", "1.5"}, 66150, false},
};

INSTANTIATE_TEST_SUITE_P(Outputs, SequenceOutput, ::testing::ValuesIn(kOutputs),
                         [](const auto& info) { return std::string(info.param.name); });

struct BadCase {
    const char* name;
    const char* text;  // null: no such file
    const char* says;  // after "file:line: " ("file: " for the file as a whole)
};

class BadSequence : public RenderSequence, public ::testing::WithParamInterface<BadCase> {};

// Where in the file and why, on one line after the program's name, and
// nothing written.
TEST_P(BadSequence, GivesItsLineAndWritesNothing)
{
    const BadCase& c = GetParam();
    if (c.text)
        std::ofstream(In("bad.sylseq")) << c.text;

    const Outcome outcome = Run({In("bad.sylseq").string(), Out("s.wav").string()});
    EXPECT_TRUE(outcome.exited);
    EXPECT_EQ(outcome.code, 1);
    EXPECT_EQ(outcome.err, "sylmor-render: " + In("bad.sylseq").string() + c.says + "\n");
    EXPECT_TRUE(Listing(m_root / "out").empty());
}

const BadCase kBad[] = {
    {"MissingProgramme", "0:01 a.syl\n0:02 a.syl -> missing.syl\n",
     ":2: cannot open the programme 'missing.syl'"},
    {"BadLength", "0:01 a.syl\n\n# next\n1:5 a.syl\n",
     ":4: invalid duration '1:5': expected m:ss or h:mm:ss"},
    {"NoLengthAtAll", "# only zero\n0:00 a.syl\n", ":2: the sequence lasts no time at all"},
    {"MissingFile", nullptr, ": cannot open the sequence file"},
};

INSTANTIATE_TEST_SUITE_P(Sequences, BadSequence, ::testing::ValuesIn(kBad),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sylmor::test
