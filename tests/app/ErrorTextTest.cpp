// SPDX-License-Identifier: GPL-3.0-or-later
// The window's words for every error: each code has a Polish text and a
// caption, the ones the window has always shown are still there word for
// word, and no English, from the libraries or the system, gets through.
#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>
#include <system_error>

#include "app/ErrorText.h"

namespace sylmor::test {
namespace {

// Builds Error values by hand and compares the messages made from them with fixed Polish strings,
// so no file is opened and no window is needed. Made fills an error, one of MessageFor,
// FileMessageFor or ExportFailureFor turns it into a WindowMessage, and the tests look at its text
// and caption. Two loops run over the codes by number, and two tables pin exact wording case by
// case. The tests share only constants, so they can run in any order. Made leaves total and detail
// alone; a test that needs them sets them afterwards.
Error Made(ErrorCode code, std::string path = {}, std::error_code system = {}, int line = 0,
           std::string text = {}, std::int64_t number = 0)
{
    Error error = Error::Of(code, std::move(path), system);
    error.line = line;
    error.text = std::move(text);
    error.number = number;
    return error;
}

// Gives the portable errno-style code in the generic category, so the cases name the same reason
// on each platform instead of a raw system number.
std::error_code Code(std::errc error) { return std::make_error_code(error); }

TEST(ErrorText, EveryCodeHasAPolishTextAndACaption)
{
    // Ok is no failure and has no entry, which is why the loop below starts at 1.
    EXPECT_EQ(FindErrorText(ErrorCode::Ok), nullptr);
    // Every integer from 1 to kErrorCodes - 1 is taken for a code, so a new one is covered without
    // a change here as long as kErrorCodes counts it.
    for (int i = 1; i < kErrorCodes; ++i) {
        const auto code = static_cast<ErrorCode>(i);
        SCOPED_TRACE(i);
        const ErrorTextEntry* entry = FindErrorText(code);
        // An ASSERT, not an EXPECT: the lines below dereference the entry, so a missing one must
        // end the test here.
        ASSERT_NE(entry, nullptr);
        // Catches a lookup that returns a neighbour's entry, which the null check alone would let
        // through.
        EXPECT_EQ(entry->code, code);
        // Wrapped in std::string so that the characters are compared, not two pointers.
        EXPECT_NE(std::string(entry->text), "");
        EXPECT_NE(std::string(entry->caption), "");
    }
}

// Words that would give English away; Polish has none of them as a whole word.
const std::set<std::string> kEnglish = {
    "cannot",     "the",    "is",      "not",     "file",        "write",     "open",
    "error",      "failed", "decoder", "encoder", "standard",    "output",    "no",
    "space",      "left",   "on",      "device",  "unsupported", "operation", "supported",
    "permission", "denied", "too",     "long",    "use"};

// Collects the lower-cased runs of letters. In the "C" locale the bytes of a Polish letter in
// UTF-8 are no letters and end a word, so "Nie mogę zapisać" gives "nie", "mog" and "zapisa". A
// word added to kEnglish must therefore not equal such a fragment either.
std::set<std::string> WordsOf(const std::string& text)
{
    std::set<std::string> words;
    std::string word;
    // The added space ends the last word; without it a text that stops on a letter would lose that
    // word.
    for (char c : text + " ") {
        // The cast is needed because isalpha is undefined for negative values, which UTF-8 bytes
        // become where char is signed.
        if (std::isalpha(static_cast<unsigned char>(c))) {
            word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        } else if (!word.empty()) {
            words.insert(word);
            word.clear();
        }
    }
    return words;
}

// Every code as it could reach the window, with a system reason the table
// has no words for and a library's complaint; the file names are kept free
// of English so that what is found is the table's.
TEST(ErrorText, NoEnglishWordReachesTheWindow)
{
    for (int i = 1; i < kErrorCodes; ++i) {
        SCOPED_TRACE(i);
        for (const std::error_code system :
             {std::error_code{}, Code(std::errc::not_supported), Code(std::errc::io_error)}) {
            // Line, text and number all get a value, and total follows, so that a placeholder for
            // any of them has something to be filled with.
            Error error = Made(static_cast<ErrorCode>(i), "nagranie.wav", system, 3, "alfa.syl", 7);
            error.total = 9;
            // "the", "failed" and "decoder" are all in kEnglish, so a message that passes this
            // detail on fails the word check below.
            error.detail = "the flac decoder failed";
            for (const WindowMessage& message :
                 {MessageFor(error), FileMessageFor(error), ExportFailureFor(error)}) {
                SCOPED_TRACE(message.text);
                // The space keeps the last word of the text from running into the first word of
                // the caption.
                for (const std::string& word : WordsOf(message.text + " " + message.caption))
                    EXPECT_EQ(kEnglish.count(word), 0u) << word;
                // The expected Polish texts put names between „ and ”, so a straight quote points
                // to wording from elsewhere.
                EXPECT_EQ(message.text.find('\''), std::string::npos);
                // None of the values put into the error holds a brace, so one found here comes
                // from the message's own wording.
                EXPECT_EQ(message.text.find('{'), std::string::npos) << "a placeholder is left";
            }
        }
    }
}

// One error with the exact message expected for it. The error is held whole because the cases
// differ in path, system reason, line, text and number.
struct TextCase {
    // Also becomes the last part of the test's name, so it must be unique in its table and hold
    // only characters googletest accepts there.
    const char* name;
    Error error;
    const char* text;
    const char* caption;
    // Found by googletest through argument lookup; it prints the case's name instead of the bytes
    // of the struct.
    friend void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }
};

class WindowText : public ::testing::TestWithParam<TextCase> {};

TEST_P(WindowText, ReadsAsWritten)
{
    const WindowMessage message = MessageFor(GetParam().error);
    EXPECT_EQ(message.text, GetParam().text);
    EXPECT_EQ(message.caption, GetParam().caption);
}

// The sequence reader's texts are the ones the window has always shown.
const TextCase kTexts[] = {
    {"ExportOntoAFifo", Made(ErrorCode::NotRegularFile, "out/fifo.wav"),
     "„out/fifo.wav” nie jest zwykłym plikiem.", "Uwaga !!!"},
    {"ExportOntoAFullDisk",
     Made(ErrorCode::CannotWrite, "/media/usb/exp.flac", Code(std::errc::no_space_on_device)),
     "Brak miejsca na dysku: nie mogę zapisać „/media/usb/exp.flac”.", "Uwaga !!!"},
    {"AReasonWithoutWordsIsLeftOut",
     Made(ErrorCode::CannotWrite, "exp.flac", Code(std::errc::not_supported)),
     "Nie mogę zapisać „exp.flac”.", "Uwaga !!!"},
    {"ProtectedFile", Made(ErrorCode::NotWritable, "p.syl", Code(std::errc::permission_denied)),
     "Brak uprawnień: nie wolno mi zapisać „p.syl”.", "Uwaga !!!"},
    {"TooLongForWav", Made(ErrorCode::TooLongForFormat, {}, {}, 0, "wav", 0xFFFFFFFFLL),
     "Plik byłby dłuższy niż 4 GiB, na ile pozwala ten format; wybierz .w64, .rf64 lub .flac.",
     "I jak ?"},
    {"UnknownExtension", Made(ErrorCode::UnknownFormat, "x.xyz"),
     "Nie znam formatu dźwięku o takim rozszerzeniu !\nWybierz jedno z listy typów plików, np. "
     ".wav albo .flac.",
     "I jak ?"},
    {"SequenceCannotOpen", Made(ErrorCode::SequenceCannotOpen, "s.sylseq"),
     "s.sylseq: nie mogę otworzyć pliku sekwencji", "Uwaga !!!"},
    {"SequenceCannotRead", Made(ErrorCode::SequenceCannotRead, "s.sylseq"),
     "s.sylseq: błąd podczas odczytu pliku sekwencji", "Uwaga !!!"},
    {"SequenceNotUtf8", Made(ErrorCode::SequenceLineNotUtf8, "s.sylseq", {}, 2),
     "s.sylseq:2: wiersz nie jest poprawnym tekstem UTF-8", "Uwaga !!!"},
    {"SequenceBadDuration", Made(ErrorCode::SequenceBadDuration, "s.sylseq", {}, 3, "1:5"),
     "s.sylseq:3: nieprawidłowy czas „1:5”: oczekiwano m:ss albo h:mm:ss", "Uwaga !!!"},
    {"SequenceNoName", Made(ErrorCode::SequenceNoProgramme, "s.sylseq", {}, 1),
     "s.sylseq:1: brak nazwy programu po czasie", "Uwaga !!!"},
    {"SequenceNoNameAfterArrow", Made(ErrorCode::SequenceNoProgrammeAfterArrow, "s.sylseq", {}, 1),
     "s.sylseq:1: brak nazwy programu po „->”", "Uwaga !!!"},
    {"SequenceUnclosedQuote", Made(ErrorCode::SequenceNoClosingQuote, "s.sylseq", {}, 1),
     "s.sylseq:1: brak zamykającego cudzysłowu", "Uwaga !!!"},
    {"SequenceEmptyName", Made(ErrorCode::SequenceEmptyName, "s.sylseq", {}, 1),
     "s.sylseq:1: pusta nazwa programu", "Uwaga !!!"},
    {"SequenceUnexpectedText",
     Made(ErrorCode::SequenceUnexpectedText, "s.sylseq", {}, 1, "delta.syl"),
     "s.sylseq:1: nieoczekiwany tekst „delta.syl” (nazwę ze spacjami trzeba ująć w cudzysłów)",
     "Uwaga !!!"},
    {"SequenceTooLong", Made(ErrorCode::SequenceTooLong, "s.sylseq", {}, 3, {}, 999999),
     "s.sylseq:3: sekwencja trwa dłużej niż 999999 minut", "Uwaga !!!"},
    {"SequenceNoSteps", Made(ErrorCode::SequenceNoSteps, "s.sylseq", {}, 2),
     "s.sylseq:2: sekwencja nie zawiera żadnego kroku", "Uwaga !!!"},
    {"SequenceZero", Made(ErrorCode::SequenceZeroLength, "s.sylseq", {}, 2),
     "s.sylseq:2: łączny czas sekwencji wynosi zero", "Uwaga !!!"},
    {"SequenceMissingProgramme",
     Made(ErrorCode::SequenceProgrammeCannotOpen, "s.sylseq", {}, 1, "nothere.syl"),
     "s.sylseq:1: nie mogę otworzyć programu „nothere.syl”", "Uwaga !!!"},
    {"SequenceNotAProgramme",
     Made(ErrorCode::SequenceProgrammeNotSylmor, "s.sylseq", {}, 1, "bad.syl"),
     "s.sylseq:1: „bad.syl” nie jest plikiem programu Sylmor", "Uwaga !!!"},
    {"SequenceProgrammeCutShort",
     Made(ErrorCode::SequenceProgrammeUnreadable, "s.sylseq", {}, 1, "short.syl"),
     "s.sylseq:1: błąd podczas odczytu programu „short.syl”", "Uwaga !!!"},
};
INSTANTIATE_TEST_SUITE_P(Cases, WindowText, ::testing::ValuesIn(kTexts),
                         [](const auto& info) { return std::string(info.param.name); });

// Holds just the code, unlike TextCase, because the test gives every row the same path and system
// reason.
struct BriefCase {
    const char* name;
    ErrorCode code;
    const char* text;
    const char* caption;
    friend void PrintTo(const BriefCase& c, std::ostream* os) { *os << c.name; }
};

class ProgrammeFileText : public ::testing::TestWithParam<BriefCase> {};

// "Wczytaj", "Zapisz" and the range files keep their four messages, whatever
// the file layer now tells apart.
TEST_P(ProgrammeFileText, IsTheOneTheWindowHasAlwaysShown)
{
    // Each code gets a path and a full-disk reason, and neither may show. For CannotWrite,
    // MessageFor would name the file and the lack of space, as in ExportOntoAFullDisk;
    // FileMessageFor must give the plain kWrite text.
    const WindowMessage message =
        FileMessageFor(Made(GetParam().code, "p.syl", Code(std::errc::no_space_on_device)));
    EXPECT_EQ(message.text, GetParam().text);
    EXPECT_EQ(message.caption, GetParam().caption);
}

// Shared by several rows of the table below, so a change of wording here changes what all of them
// expect.
constexpr char kOpen[] = "Nie mogę otworzyć pliku !";
constexpr char kRead[] = "Wystąpił błąd podczas odczytu danych !!!";
constexpr char kWrite[] = "Wystąpił błąd podczas zapisu danych !!!";

INSTANTIATE_TEST_SUITE_P(
    Codes, ProgrammeFileText,
    ::testing::Values(
        BriefCase{"Missing", ErrorCode::CannotOpen, kOpen, "Uwaga !!!"},
        BriefCase{"Folder", ErrorCode::IsFolder, kOpen, "Uwaga !!!"},
        BriefCase{"Fifo", ErrorCode::NotRegularFile, kOpen, "Uwaga !!!"},
        BriefCase{"Unreachable", ErrorCode::CannotReach, kOpen, "Uwaga !!!"},
        BriefCase{"Protected", ErrorCode::NotWritable, kOpen, "Uwaga !!!"},
        BriefCase{"NoTemporary", ErrorCode::CannotCreateBeside, kOpen, "Uwaga !!!"},
        BriefCase{"WrongMagic", ErrorCode::BadFile, "Nieprawidłowy plik !!!", "I jak ?"},
        BriefCase{"CutShort", ErrorCode::FileCutShort, kRead, "Uwaga !!!"},
        BriefCase{"ReadFailed", ErrorCode::CannotRead, kRead, "Uwaga !!!"},
        BriefCase{"ItemsMissing", ErrorCode::ItemsNotWritten, kWrite, "Uwaga !!!"},
        BriefCase{"FullDisk", ErrorCode::CannotWrite, kWrite, "Uwaga !!!"},
        BriefCase{"NeverOpened", ErrorCode::NotOpen, kWrite, "Uwaga !!!"},
        BriefCase{"RenameFailed", ErrorCode::CannotPutInPlace, kWrite, "Uwaga !!!"},
        BriefCase{"FolderNotSynced", ErrorCode::FolderNotSynced, kWrite, "Uwaga !!!"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ErrorText, AFailedExportLeadsWithItsOwnLine)
{
    // The same code gives only kOpen through FileMessageFor; for an export the reason and the path
    // must be kept, below the leading line and a blank one.
    const WindowMessage message = ExportFailureFor(Made(ErrorCode::IsFolder, "out/x.wav"));
    EXPECT_EQ(
        message.text,
        "Nie udało się wyeksportować dźwięku !!!\n\n„out/x.wav” jest folderem, a nie plikiem.");
    EXPECT_EQ(message.caption, "Uwaga !!!");
}

}  // namespace
}  // namespace sylmor::test
