// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/files/StoredFiles.h"
#include "sequence/SequenceFile.h"

namespace sylmor {
namespace {

namespace fs = std::filesystem;

// In C++20 u8string() gives a char8_t string, which does not convert to std::string, so the code
// units are copied one by one. The tests hand this UTF-8 form to LoadSequence and WriteProgramme
// on every platform, whatever the native path encoding is.
std::string Utf8(const fs::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

void WriteText(const fs::path& path, const std::string& text)
{
    // Binary mode keeps "\r\n" and zero bytes exactly as given. Truncation matters too: SetUp
    // writes legacy.syl and short.syl a second time, shorter, and nothing of the longer version
    // may remain.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // ASSERT_TRUE returns from the function it stands in, so this helper has to be void. A failure
    // leaves only the helper; its caller goes on.
    ASSERT_TRUE(out.good()) << path;
}

// Programmes told apart by generator 1's carrier.
ProgrammeRecord Marked(double carrier)
{
    ProgrammeRecord r;
    // Limits are in tenths of a hertz for the carrier, so 5000 admits 500 Hz, above every carrier
    // used here (101 to 107 and 201 to 204).
    for (int i = 0; i < kRanges; ++i)
        r.rangeMax[i] = 5000;
    r.freq[0] = carrier;
    r.volume[0] = 50;
    r.genOn[0] = 1;
    r.side[0] = 1;
    r.duration = 7;
    return r;
}

// A folder of programmes next to the sequence file under test:
//   a.syl (101 Hz), b.syl (102 Hz), "deep delta.syl" (103 Hz), #1.syl (104 Hz),
//   sub/c.syl (105 Hz), legacy.syl (288 bytes, 106 Hz), bad.syl (no magic),
//   short.syl (cut off at 299 bytes), and a folder named folder.syl.
class SequenceFolder : public testing::Test {
protected:
    // Order matters: valid programmes are written first, then legacy.syl and short.syl are cut
    // from their own valid bytes. A fatal failure in here, even inside a helper, makes gtest skip
    // the test body.
    void SetUp() override
    {
        std::random_device random;
        // Two random numbers keep test processes that run side by side out of each other's
        // folders. Should the name exist already with its sub folder, create_directories returns
        // false and the assertion below stops the test.
        m_folder = fs::temp_directory_path() /
                   ("sylmor-seq-" + std::to_string(random()) + std::to_string(random()));
        ASSERT_TRUE(fs::create_directories(m_folder / "sub"));
        ASSERT_TRUE(fs::create_directory(m_folder / "folder.syl"));
        Programme("a.syl", 101.0);
        Programme("b.syl", 102.0);
        Programme("deep delta.syl", 103.0);
        Programme("#1.syl", 104.0);
        Programme("sub/c.syl", 105.0);
        Programme("legacy.syl", 106.0);
        Programme("short.syl", 107.0);
        // The legacy variant: the current file's first 288 bytes under the
        // older magic.
        std::string legacy = Bytes("legacy.syl").substr(0, 288);
        // The explicit length 8 keeps the two zero bytes; without it the string would end after
        // the six letters. Replacing 8 bytes by 8 leaves the length at 288.
        legacy.replace(0, 8, std::string("Sylmor\0\0", 8));
        WriteText(m_folder / "legacy.syl", legacy);
        // Bytes() has read the whole file and closed it before WriteText truncates that same file.
        // The magic at the start stays intact, so this case is refused as unreadable and not as a
        // foreign file.
        WriteText(m_folder / "short.syl", Bytes("short.syl").substr(0, 299));
        WriteText(m_folder / "bad.syl", std::string(300, 'x'));
    }
    void TearDown() override
    {
        std::error_code ec;
        // The error_code overload does not throw, so a file that cannot be removed does not fail
        // the test.
        fs::remove_all(m_folder, ec);
    }

    void Programme(const std::string& name, double carrier)
    {
        ASSERT_TRUE(WriteProgramme(Utf8(m_folder / name), Marked(carrier)).Ok());
    }
    // A file that cannot be opened gives an empty string, and substr(0, n) on that is still valid
    // and empty.
    std::string Bytes(const std::string& name) const
    {
        std::ifstream in(m_folder / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The text goes beside the programmes, so relative names in it resolve against m_folder. The
    // file name is fixed: a second call within one test replaces the first sequence.
    std::string Sequence(const std::string& text) const
    {
        WriteText(m_folder / "test.sylseq", text);
        return Utf8(m_folder / "test.sylseq");
    }

    fs::path m_folder;
};

// One expected step: seconds, and the carriers of its programmes (0: no glide).
struct Step {
    std::int64_t seconds;
    double from;
    // Zero can stand for "no glide" because no programme here has a carrier of 0.
    double to;
};

struct GoodCase {
    // Becomes the last part of the gtest name, so it must be unique in its table and hold only
    // letters, digits and underscores.
    const char* name;
    const char* text;
    std::vector<Step> steps;
};

// WithParamInterface adds only the parameter. TestWithParam would bring in testing::Test a second
// time, next to the one from SequenceFolder.
class GoodSequence : public SequenceFolder, public testing::WithParamInterface<GoodCase> {};

TEST_P(GoodSequence, GivesItsSteps)
{
    const std::string path = Sequence(GetParam().text);
    // The namespace is spelled out because inside these tests plain Sequence finds the fixture's
    // member function.
    sylmor::Sequence sequence;
    const Error error = LoadSequence(path, sequence);
    ASSERT_TRUE(error.Ok()) << static_cast<int>(error.code) << " at line " << error.line;
    const auto& expected = GetParam().steps;
    // Fatal, since the loop below indexes both lists by the expected count.
    ASSERT_EQ(sequence.steps.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const SequenceStep& step = sequence.steps[i];
        // Durations are held in frames at 44100 per second: "5:07" is 307 seconds, or 13538700
        // frames.
        EXPECT_EQ(step.frames, expected[i].seconds * 44100) << i;
        EXPECT_EQ(sequence.From(step).freq[0], expected[i].from) << i;
        EXPECT_EQ(step.glide, expected[i].to != 0.0) << i;
        if (step.glide) {
            EXPECT_EQ(sequence.To(step).freq[0], expected[i].to) << i;
        }
    }
}

// With two fields the first is minutes and may pass 59, so 90:00 is 5400 seconds; with three,
// 1:02:03 is 3600 + 120 + 3 = 3723. The longest accepted is 16666 * 60 + 39 = 999999 minutes. The
// byte order mark is a literal of its own because a hex escape takes every hex digit that follows,
// and would swallow the 1 of "1:00".
const GoodCase kGoodSequences[] = {
    {"MinutesAndSeconds", "5:07 a.syl\n", {{307, 101, 0}}},
    {"HoursMinutesSeconds", "1:02:03 a.syl", {{3723, 101, 0}}},
    {"MinutesPastTheHour", "90:00 a.syl\n00:30 b.syl\n", {{5400, 101, 0}, {30, 102, 0}}},
    {"Glide", "10:00 a.syl -> b.syl\n", {{600, 101, 102}}},
    {"GlideWithoutSpaces", "0:30 a.syl->b.syl", {{30, 101, 102}}},
    {"QuotedNames", "1:00 \"deep delta.syl\" -> \"a.syl\"", {{60, 103, 101}}},
    {"HashInsideQuotes", "1:00 \"#1.syl\" # a comment", {{60, 104, 0}}},
    {"CommentsBlankLinesAndTabs",
     "# wind-down\n\n   \n1:00 a.syl # first\n\t2:00\tb.syl\t\n  # end\n",
     {{60, 101, 0}, {120, 102, 0}}},
    {"WindowsLineEndsAndByteOrderMark",
     "\xEF\xBB\xBF"
     "1:00 a.syl\r\n2:00 b.syl\r\n",
     {{60, 101, 0}, {120, 102, 0}}},
    {"NameInASubfolder", "1:00 sub/c.syl -> a.syl", {{60, 105, 101}}},
    {"LegacyProgramme", "1:00 legacy.syl", {{60, 106, 0}}},
    {"ZeroStepAmongOthers", "0:00 a.syl\n1:00 b.syl", {{0, 101, 0}, {60, 102, 0}}},
    {"LongestAccepted", "16666:39:00 a.syl", {{999999 * 60, 101, 0}}},
};
INSTANTIATE_TEST_SUITE_P(Files, GoodSequence, testing::ValuesIn(kGoodSequences),
                         [](const auto& info) { return std::string(info.param.name); });

struct BadCase {
    const char* name;
    const char* text;
    // Counted from 1, with blank and comment lines included.
    int line;
    ErrorCode code;
    const char* named;  // the duration, text or programme the error quotes
    // gtest finds this by argument-dependent lookup and prints the case name; otherwise it would
    // dump the struct's raw bytes, pointers included.
    friend void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }
};

class BadSequence : public SequenceFolder, public testing::WithParamInterface<BadCase> {};

TEST_P(BadSequence, IsRefusedWithItsLineAndLoadsNothing)
{
    const std::string path = Sequence(GetParam().text);
    sylmor::Sequence sequence;
    // A recognisable step put in beforehand: a refused load must leave the caller's sequence as it
    // was, neither emptied nor partly filled.
    sequence.steps.resize(1);
    sequence.steps[0].frames = 12345;
    const Error error = LoadSequence(path, sequence);
    EXPECT_EQ(error.code, GetParam().code);
    EXPECT_EQ(error.path, path);
    EXPECT_EQ(error.line, GetParam().line);
    EXPECT_EQ(error.text, GetParam().named);
    ASSERT_EQ(sequence.steps.size(), 1u);
    EXPECT_EQ(sequence.steps[0].frames, 12345);
}

const BadCase kBadSequences[] = {
    {"NoColon", "5 a.syl", 1, ErrorCode::SequenceBadDuration, "5"},
    {"OneDigitSeconds", "1:5 a.syl", 1, ErrorCode::SequenceBadDuration, "1:5"},
    {"SixtySeconds", "1:60 a.syl", 1, ErrorCode::SequenceBadDuration, "1:60"},
    {"SixtyMinutesInAnHour", "1:60:00 a.syl", 1, ErrorCode::SequenceBadDuration, "1:60:00"},
    {"FourFields", "1:00:00:00 a.syl", 1, ErrorCode::SequenceBadDuration, "1:00:00:00"},
    {"NoLeadingField", ":30 a.syl", 1, ErrorCode::SequenceBadDuration, ":30"},
    {"Letter", "1:0x a.syl", 1, ErrorCode::SequenceBadDuration, "1:0x"},
    {"NameFirst", "a.syl 1:00", 1, ErrorCode::SequenceBadDuration, "a.syl"},
    {"NoName", "1:00", 1, ErrorCode::SequenceNoProgramme, ""},
    {"OnlyACommentAfterTheTime", "1:00   # a.syl", 1, ErrorCode::SequenceNoProgramme, ""},
    {"ArrowWithoutFirstName", "1:00 -> a.syl", 1, ErrorCode::SequenceNoProgramme, ""},
    {"ArrowWithoutSecondName", "1:00 a.syl ->", 1, ErrorCode::SequenceNoProgrammeAfterArrow, ""},
    {"TwoArrows", "1:00 a.syl -> -> b.syl", 1, ErrorCode::SequenceNoProgrammeAfterArrow, ""},
    {"UnclosedQuote", "1:00 \"deep delta.syl", 1, ErrorCode::SequenceNoClosingQuote, ""},
    {"EmptyQuotes", "1:00 \"\"", 1, ErrorCode::SequenceEmptyName, ""},
    {"SpacesWithoutQuotes", "1:00 deep delta.syl # x", 1, ErrorCode::SequenceUnexpectedText,
     "delta.syl"},
    {"ThirdName", "1:00 a.syl -> b.syl a.syl", 1, ErrorCode::SequenceUnexpectedText, "a.syl"},
    {"MissingProgramme", "1:00 nothere.syl", 1, ErrorCode::SequenceProgrammeCannotOpen,
     "nothere.syl"},
    {"MissingGlideEnd", "1:00 a.syl -> nothere.syl", 1, ErrorCode::SequenceProgrammeCannotOpen,
     "nothere.syl"},
    {"FolderForAProgramme", "1:00 folder.syl", 1, ErrorCode::SequenceProgrammeCannotOpen,
     "folder.syl"},
    {"NotAProgramme", "1:00 bad.syl", 1, ErrorCode::SequenceProgrammeNotSylmor, "bad.syl"},
    {"ProgrammeCutShort", "1:00 short.syl", 1, ErrorCode::SequenceProgrammeUnreadable, "short.syl"},
    {"ErrorOnALaterLine", "1:00 a.syl\n\n# next\r\n2:00 b.syl\n3:00\n", 5,
     ErrorCode::SequenceNoProgramme, ""},
    {"NotUtf8", "1:00 a.syl\n1:00 \xFF.syl\n", 2, ErrorCode::SequenceLineNotUtf8, ""},
    {"OverlongUtf8", "1:00 \xC0\xAF.syl\n", 1, ErrorCode::SequenceLineNotUtf8, ""},
    {"StepTooLong", "16666:40:00 a.syl", 1, ErrorCode::SequenceTooLong, ""},
    {"StepsTooLongTogether", "10000:00:00 a.syl\n# more\n7000:00:00 b.syl", 3,
     ErrorCode::SequenceTooLong, ""},
    {"ZeroTotal", "0:00 a.syl\n0:00:00 b.syl -> a.syl\n", 2, ErrorCode::SequenceZeroLength, ""},
    {"OnlyComments", "# nothing yet\n\n", 2, ErrorCode::SequenceNoSteps, ""},
    {"EmptyFile", "", 1, ErrorCode::SequenceNoSteps, ""},
};
INSTANTIATE_TEST_SUITE_P(Files, BadSequence, testing::ValuesIn(kBadSequences),
                         [](const auto& info) { return std::string(info.param.name); });

// A FIFO would keep the reader waiting for a writer that never comes.
TEST_F(SequenceFolder, SequenceThatCannotBeOpenedIsNamedWithoutALine)
{
    ASSERT_TRUE(fs::create_directory(m_folder / "folder.sylseq"));
    std::vector<std::string> names = {"missing.sylseq", "folder.sylseq"};
#ifndef _WIN32
    // On POSIX systems c_str() gives the narrow string mkfifo takes.
    ASSERT_EQ(::mkfifo((m_folder / "fifo.sylseq").c_str(), 0644), 0);
    names.push_back("fifo.sylseq");
#endif
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::string path = Utf8(m_folder / name);
        sylmor::Sequence sequence;
        const Error error = LoadSequence(path, sequence);
        EXPECT_EQ(error.code, ErrorCode::SequenceCannotOpen);
        EXPECT_EQ(error.path, path);
        // Real lines start at 1, so 0 says that the error concerns the file itself.
        EXPECT_EQ(error.line, 0);
    }
}

// The window and the renderer pass the reader they load programmes with; it
// is asked for each name beside the sequence file, absolute names as they are.
TEST_F(SequenceFolder, ReaderGetsEachNameBesideTheSequence)
{
    const std::string absolute = Utf8(m_folder / "sub" / "c.syl");
    // The absolute name is quoted because the temporary folder's path may contain spaces.
    const std::string path =
        Sequence("1:00 a.syl -> \"deep delta.syl\"\n2:00 \"" + absolute + "\" -> sub/c.syl\n");
    std::vector<std::string> asked;
    // This reader opens no file. It numbers its answers by call, 201 Hz for the first, 202 for the
    // second, so a carrier tells which request filled a programme.
    const ProgrammeReader reader = [&](const std::string& name, ProgrammeRecord& out) {
        asked.push_back(name);
        out = Marked(200.0 + static_cast<double>(asked.size()));
        return Error{};
    };
    sylmor::Sequence sequence;
    ASSERT_TRUE(LoadSequence(path, reader, sequence).Ok());
    // The last two entries are the same file, named once absolutely and once as sub/c.syl. Both
    // are asked for and get their own programmes, 203 and 204 Hz, so names are matched as written
    // and not by the file they lead to.
    const std::vector<std::string> expected = {Utf8(m_folder / "a.syl"),
                                               Utf8(m_folder / "deep delta.syl"), absolute,
                                               Utf8(m_folder / "sub" / "c.syl")};
    EXPECT_EQ(asked, expected);
    ASSERT_EQ(sequence.steps.size(), 2u);
    EXPECT_EQ(sequence.From(sequence.steps[1]).freq[0], 203.0);
    EXPECT_EQ(sequence.To(sequence.steps[1]).freq[0], 204.0);
    EXPECT_EQ(sequence.steps[0].line, 1);
    EXPECT_EQ(sequence.steps[1].line, 2);
}

// A name that many steps use is read at its first step only, and every step
// that names it plays that one programme, on either side of a glide.
TEST_F(SequenceFolder, ProgrammeNamedByManyStepsIsReadOnce)
{
    // Seven mentions of two names. The quoted "a.syl" counts as the same name as the bare one,
    // since the quotes are not part of it.
    const std::string path = Sequence(
        "1:00 a.syl\n1:00 a.syl -> b.syl\n1:00 b.syl -> a.syl\n1:00 \"a.syl\"\n1:00 b.syl\n");
    std::vector<std::string> asked;
    const ProgrammeReader reader = [&](const std::string& name, ProgrammeRecord& out) {
        asked.push_back(name);
        out = Marked(200.0 + static_cast<double>(asked.size()));
        return Error{};
    };
    sylmor::Sequence sequence;
    const Error error = LoadSequence(path, reader, sequence);
    ASSERT_TRUE(error.Ok()) << static_cast<int>(error.code) << " at line " << error.line;
    EXPECT_EQ(asked,
              (std::vector<std::string>{Utf8(m_folder / "a.syl"), Utf8(m_folder / "b.syl")}));
    // a.syl came back as 201 Hz, b.syl as 202 Hz.
    const double from[] = {201, 201, 202, 201, 202};
    // A held step has no second programme, yet To() is valid for it and gives the same one as
    // From(), as in the first entry: 201 and 201.
    const double to[] = {201, 202, 201, 201, 202};
    ASSERT_EQ(sequence.steps.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(sequence.From(sequence.steps[i]).freq[0], from[i]) << i;
        EXPECT_EQ(sequence.To(sequence.steps[i]).freq[0], to[i]) << i;
    }
}

}  // namespace
}  // namespace sylmor
