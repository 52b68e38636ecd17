// SPDX-License-Identifier: GPL-3.0-or-later
// sylmor-render's words for every error: one line of English for each code,
// the lines it has always printed word for word, and a full standard output
// said to be one.
#include <gtest/gtest.h>

#include <system_error>

#include "RenderTestSupport.h"
#include "render/cli/ErrorText.h"

namespace sylmor::test {
namespace {

// Holds render::EnglishText to its wording at three depths: a pass over the codes that asks only
// for one non-empty line, a table of exact sentences, and real runs of the renderer whose standard
// output goes to a device that refuses the data. Made builds an error from a code, a path and a
// system error, and With sets the remaining fields, so a table entry stands as one expression
// beside the sentence it must give. Only FullOutput starts the program; the other tests call
// EnglishText directly.
Error Made(ErrorCode code, std::string path = {}, std::error_code system = {})
{
    return Error::Of(code, std::move(path), system);
}

// Takes the wording from the same std::errc that the case puts into its error, so an expected line
// holds whatever text the C library has for it.
std::string Why(std::errc error) { return std::make_error_code(error).message(); }

TEST(EnglishText, EveryCodeHasOneLine)
{
    EXPECT_EQ(render::EnglishText(Error{}), "");
    // Code 0 is left out and kErrorCodes is the exclusive end, so the codes must run on from 1
    // without gaps for the cast below to name a real one.
    for (int i = 1; i < kErrorCodes; ++i) {
        SCOPED_TRACE(i);
        Error error =
            Made(static_cast<ErrorCode>(i), "x.wav", std::make_error_code(std::errc::io_error));
        // Filled so that a sentence which quotes these fields has something to show; the values
        // hold no line break of their own that could upset the check below.
        error.line = 2;
        error.text = "t";
        error.detail = "d";
        const std::string text = render::EnglishText(error);
        EXPECT_NE(text, "");
        EXPECT_EQ(text.find('\n'), std::string::npos);
        // With position 0, rfind looks at the start alone: it gives 0 for a text that begins with
        // "error ", which counts here as a code without a sentence.
        EXPECT_NE(text.rfind("error ", 0), 0u) << "no words of its own: " << text;
    }
}

struct EnglishCase {
    const char* name;
    Error error;
    std::string text;
    // GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the
    // bytes of the struct.
    friend void PrintTo(const EnglishCase& c, std::ostream* os) { *os << c.name; }
};

// Works on its own copy and overwrites all four fields, so an argument left out resets its field
// to empty or 0. A line of 0 must not show in the text: SequenceLine passes 4 and expects
// "s.sylseq:4:", while SequenceWhole has no line and expects "s.sylseq:".
Error With(Error error, int line, std::string text = {}, std::string detail = {},
           std::int64_t number = 0)
{
    error.line = line;
    error.text = std::move(text);
    error.detail = std::move(detail);
    error.number = number;
    return error;
}

class EnglishLine : public ::testing::TestWithParam<EnglishCase> {};

TEST_P(EnglishLine, ReadsAsWritten)
{
    EXPECT_EQ(render::EnglishText(GetParam().error), GetParam().text);
}

// An error that carries a system code must end in that code's message. CannotWriteOutput is tried
// both ways: with a code it gives the system's words, without one it names the encoder held in
// text. TooLongForFormat gets 0xFFFFFFFF, one less than 4 GiB in bytes, and must still say 4 GiB.
const EnglishCase kLines[] = {
    {"NoSpace",
     Made(ErrorCode::CannotWrite, "/box/p.syl",
          std::make_error_code(std::errc::no_space_on_device)),
     "cannot write '/box/p.syl': " + Why(std::errc::no_space_on_device)},
    {"NoTemporary",
     Made(ErrorCode::CannotCreateBeside, "/box/p.syl",
          std::make_error_code(std::errc::permission_denied)),
     "cannot create a file in the folder of '/box/p.syl': " + Why(std::errc::permission_denied)},
    {"Protected",
     Made(ErrorCode::NotWritable, "/box/p.syl", std::make_error_code(std::errc::permission_denied)),
     "'/box/p.syl' may not be written: " + Why(std::errc::permission_denied)},
    {"Folder", Made(ErrorCode::IsFolder, "/box/p.syl"), "'/box/p.syl' is a folder"},
    {"Fifo", Made(ErrorCode::NotRegularFile, "out/fifo.wav"),
     "'out/fifo.wav' is not a regular file"},
    {"RenameFailed",
     Made(ErrorCode::CannotPutInPlace, "/box/p.syl",
          std::make_error_code(std::errc::operation_not_permitted)),
     "cannot put '/box/p.syl' in place: " + Why(std::errc::operation_not_permitted)},
    {"FolderNotSynced",
     Made(ErrorCode::FolderNotSynced, "/box/p.syl", std::make_error_code(std::errc::io_error)),
     "'/box/p.syl' is written, but its folder could not be synced: " + Why(std::errc::io_error)},
    {"Missing",
     Made(ErrorCode::CannotOpen, "p.syl",
          std::make_error_code(std::errc::no_such_file_or_directory)),
     "cannot open 'p.syl': " + Why(std::errc::no_such_file_or_directory)},
    {"WrongMagic", Made(ErrorCode::BadFile, "p.syl"),
     "p.syl: not a Sylmor programme file (its magic does not match its length)"},
    {"CutShort", Made(ErrorCode::FileCutShort, "standard input"),
     "standard input: the programme file is cut short"},
    {"TooLongForWav", With(Made(ErrorCode::TooLongForFormat), 0, "wav", {}, 0xFFFFFFFFLL),
     "the output is too long for this format's 4 GiB limit (use .w64, .rf64 or .flac)"},
    {"QualityNotTaken", With(Made(ErrorCode::QualityNotTaken), 0, "wav", "flac, vorbis"),
     "wav takes no --quality (flac, vorbis do)"},
    {"EncoderInAFile", With(Made(ErrorCode::EncoderFailed, "x.ogg"), 0, {}, "Vorbis says no"),
     "cannot write 'x.ogg': Vorbis says no"},
    {"SequenceLine", With(Made(ErrorCode::SequenceBadDuration, "s.sylseq"), 4, "1:5"),
     "s.sylseq:4: invalid duration '1:5': expected m:ss or h:mm:ss"},
    {"SequenceWhole", Made(ErrorCode::SequenceCannotOpen, "s.sylseq"),
     "s.sylseq: cannot open the sequence file"},
    {"SequenceTooLong", With(Made(ErrorCode::SequenceTooLong, "s.sylseq"), 2, {}, {}, 999999),
     "s.sylseq:2: the sequence lasts longer than 999999 minutes"},
    // libsndfile's words for a write it could not make are no guide.
    {"FullStandardOutput",
     With(Made(ErrorCode::CannotWriteOutput), 0, "FLAC (Free Lossless Audio Codec)"),
     "cannot write to standard output: the FLAC (Free Lossless Audio Codec) encoder could not "
     "write its sound"},
    {"FullPipe",
     Made(ErrorCode::CannotWriteOutput, {}, std::make_error_code(std::errc::no_space_on_device)),
     "cannot write to standard output: " + Why(std::errc::no_space_on_device)},
};
// The names become parts of test names, so they must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, EnglishLine, ::testing::ValuesIn(kLines),
                         [](const auto& info) { return std::string(info.param.name); });

class FullOutput : public RenderTest, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        Put("p.syl", Image(TwoGenerators()));
    }
};

// Standard output onto a device that takes nothing: the writing is what
// failed, whatever encoder was at it.
TEST_P(FullOutput, SaysItCannotWriteToStandardOutput)
{
    // The device is a Linux one, on which a write fails with "no space"; elsewhere the test has
    // nothing to run against.
    if (!fs::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full here";
    Streams streams;
    streams.out = "/dev/full";
    // With "-" as the output there is no file extension to go by, so the format is named outright.
    const Outcome outcome =
        Run({In("p.syl").string(), "-", "--format", GetParam(), "--seconds", "2"}, streams);
    // A program ended by a signal has no exit code worth comparing, so this comes first.
    ASSERT_TRUE(outcome.exited);
    EXPECT_EQ(outcome.code, 1);
    const auto lines = Lines(outcome.err);
    // Must hold before lines[0] is read below.
    ASSERT_EQ(lines.size(), 1u) << outcome.err;
    // Only the start is fixed, since the rest may be the system's words or the encoder's.
    EXPECT_EQ(lines[0].rfind("sylmor-render: cannot write to standard output: ", 0), 0u)
        << lines[0];
    EXPECT_EQ(lines[0].find("decoder"), std::string::npos) << lines[0];
}

// Not Vorbis: libsndfile's Vorbis writer leaks what it holds when a write has
// failed, which the sanitizer build counts against the program.
INSTANTIATE_TEST_SUITE_P(Formats, FullOutput, ::testing::Values("flac", "opus", "mp3"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace sylmor::test
