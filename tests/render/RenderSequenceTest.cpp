// SPDX-License-Identifier: GPL-3.0-or-later
// sylmor-render given a sequence: what it writes is the core's stream of that
// sequence, as the window plays it once loaded, in every kind of output; a
// sequence that cannot be used is refused as the window refuses it.
#include "../support/ReferenceSound.h"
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

// Held steps that change a generator's values, switch generators off and
// on again (one of them a second after it went), flip a side and come back
// to the first programme: the render is the sound worked out from first
// principles, sample for sample.
TEST_F(RenderSequence, HeldStepsSoundAsWorkedOutFromFirstPrinciples)
{
    Programme p1;
    p1.gen[0] = {203.7, 10.0, 80, 1, 1};
    p1.gen[1] = {441.3, 4.0, 60, 1, -1};
    p1.gen[3] = {1011.1, 7.0, 40, 1, 1};
    Programme p2 = p1;
    p2.gen[0].freq = 260.3;
    p2.gen[0].volume = 50;
    p2.gen[1].on = 0;
    p2.gen[2] = {333.3, 5.0, 90, 1, 1};
    Programme p3 = p2;
    p3.gen[1].on = 1;
    p3.gen[2].side = -1;
    p3.gen[3].on = 0;
    Put("p1.syl", Image(p1));
    Put("p2.syl", Image(p2));
    Put("p3.syl", Image(p3));
    std::ofstream(In("held.sylseq")) << "0:02 p1.syl\n0:01 p2.syl\n0:02 p3.syl\n0:01 p1.syl\n";

    std::vector<reference::Step> steps;
    for (const auto& [seconds, p] : {std::pair{2, p1}, {1, p2}, {2, p3}, {1, p1}}) {
        reference::Step step;
        step.frames = seconds * kRate;
        for (int g = 0; g < 8; ++g)
            step.gen[g] = {p.gen[g].on != 0, p.gen[g].freq, p.gen[g].diff, p.gen[g].volume,
                           p.gen[g].side};
        steps.push_back(step);
    }
    const Samples expected = reference::HeldSteps(steps);

    const Sound sound =
        RenderOk({In("held.sylseq").string(), Out("held.wav").string()}, "held.wav", SF_FORMAT_WAV);
    ASSERT_EQ(Frames(sound), 6 * kRate);
    const std::int64_t at = FirstDifference(sound.pcm, expected);
    EXPECT_EQ(at, -1) << "first differing sample at frame " << at / 2 << " ("
                      << static_cast<double>(at / 2) / kRate << " s)";
}

// A glide moves each voice along the straight line from one programme's
// frequency to the other's: every quarter second holds a tone that the line
// passed through within the last second and a half (a block's settings,
// taken at the voice's loop point), and the held step after it is at the
// second programme's frequencies.
TEST_F(RenderSequence, AGlideFollowsTheLineBetweenItsProgrammes)
{
    Programme from;
    from.gen[0] = {200.0, 20.0, 80, 1, 1};
    Programme to = from;
    to.gen[0].freq = 300.0;
    Put("from.syl", Image(from));
    Put("to.syl", Image(to));
    std::ofstream(In("glide.sylseq")) << "0:01 from.syl\n0:04 from.syl -> to.syl\n0:01 to.syl\n";
    const Sound sound = RenderOk({In("glide.sylseq").string(), Out("glide.wav").string()},
                                 "glide.wav", SF_FORMAT_WAV);
    ASSERT_EQ(Frames(sound), 6 * kRate);

    for (int ear = 0; ear < 2; ++ear) {
        SCOPED_TRACE(ear == 0 ? "left" : "right");
        const double start = ear == 0 ? 190.0 : 210.0;
        const auto line = [&](double t) {
            return start + 100.0 * std::clamp(t - 1.0, 0.0, 4.0) / 4.0;
        };
        constexpr std::int64_t kWindow = kRate / 4;
        for (std::int64_t first = 3 * kRate / 2; first + kWindow <= 5 * kRate; first += kWindow) {
            const double end = static_cast<double>(first + kWindow) / kRate;
            const double low = line(end - 1.5) - 2.0;
            const double high = line(end) + 2.0;
            const double peak =
                Peak(sound, ear, (low + high) / 2, (high - low) / 2 + 10.0, first, kWindow);
            EXPECT_GE(peak, low) << "at " << end << " s";
            EXPECT_LE(peak, high) << "at " << end << " s";
        }
        EXPECT_NEAR(Peak(sound, ear, start + 100.0, 5.0, 5 * kRate + kRate / 2, kRate / 2),
                    start + 100.0, 0.5);
    }
}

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
