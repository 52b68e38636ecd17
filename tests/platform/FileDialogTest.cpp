// SPDX-License-Identifier: GPL-3.0-or-later
// File dialogs: what happens to the chosen name, and the double.
#include "platform/FileDialog.h"

#include <gtest/gtest.h>

#include "RecordingDialog.h"
#include "platform/Services.h"
#include "platform/detail/ChosenFileName.h"
#include "platform/testing/DialogDriver.h"
#include "platform/testing/FakeServices.h"

#include <filesystem>

namespace sylmor::platform::testing {
namespace {

// Checks how a chosen file name is completed and reported, first in the shared step, then through
// the test double and through the real dialogs. TakeChosenName adds an extension, applies the
// length limit and sets the flag and error code, and its cases run without a window. The fake is
// answered from a queue, and its calls are recorded. The real dialogs block their caller, so the
// answer is arranged with OnNextFileDialog before the call, inside the steps of a modal window
// that serves as owner.
struct NameCase {
    const char* name;
    const char* chosen;
    const char* defExt;
    DWORD maxFile;
    bool ok;
    const char* result;
    bool extensionDifferent;
};

class ChosenName : public ::testing::TestWithParam<NameCase> {};

TEST_P(ChosenName, DefaultExtensionFlagAndBufferLimit)
{
    const NameCase& c = GetParam();
    // A mark that shows whether the name was written: a refused name must leave the caller's
    // string as it was.
    std::string file = "before";
    OPENFILENAME ofn;
    ofn.file = &file;
    ofn.defExt = c.defExt;
    ofn.nMaxFile = c.maxFile;
    // A value neither outcome gives, so the check below proves that the error is set on success as
    // well as on failure.
    DWORD error = 12345;
    EXPECT_EQ(detail::TakeChosenName(ofn, c.chosen, error), c.ok);
    EXPECT_EQ(file, c.ok ? c.result : "before");
    // CDERR_GENERALCODES stands for no error here, the code reported with an accepted name.
    EXPECT_EQ(error, c.ok ? CDERR_GENERALCODES : FNERR_BUFFERTOOSMALL);
    EXPECT_EQ((ofn.Flags & OFN_EXTENSIONDIFFERENT) != 0, c.extensionDifferent);
}

// The limit counts a terminating zero: "/tmp/a.syl" has 10 characters, so it fits in 11 and is
// refused at 10. Extensions are compared without regard to case, so .SYL counts as syl, and a dot
// in a folder's name does not count as an extension.
INSTANTIATE_TEST_SUITE_P(
    Names, ChosenName,
    ::testing::Values(NameCase{"TypedWithout", "/tmp/a", "syl", 260, true, "/tmp/a.syl", false},
                      NameCase{"TypedWith", "/tmp/a.syl", "syl", 260, true, "/tmp/a.syl", false},
                      NameCase{"OtherCase", "/tmp/A.SYL", "syl", 260, true, "/tmp/A.SYL", false},
                      NameCase{"Other", "/tmp/a.rng", "syl", 260, true, "/tmp/a.rng", true},
                      NameCase{"DotInFolderOnly", "/tmp/x.d/a", "rng", 260, true, "/tmp/x.d/a.rng",
                               false},
                      NameCase{"NoDefault", "/tmp/a", "", 260, true, "/tmp/a", false},
                      NameCase{"JustFits", "/tmp/a.syl", "syl", 11, true, "/tmp/a.syl", false},
                      NameCase{"TooLong", "/tmp/a.syl", "syl", 10, false, "", false}),
    [](const auto& info) { return std::string(info.param.name); });

// With several entries in the type list, the chosen one's extension is the
// one a bare name gets and the one a typed extension is held against.
struct EntryCase {
    const char* name;
    // Counts from 1: entry 1 is described by the filter fields and defExt, entry 2 is the first
    // element of moreFilters.
    DWORD chosenEntry;
    const char* chosen;
    const char* result;
    bool extensionDifferent;
};

class ChosenEntry : public ::testing::TestWithParam<EntryCase> {};

TEST_P(ChosenEntry, GivesItsExtension)
{
    const EntryCase& c = GetParam();
    std::string file;
    OPENFILENAME ofn;
    ofn.file = &file;
    ofn.filterDescription = "WAV (*.wav)";
    ofn.filterPattern = "*.wav";
    ofn.defExt = "wav";
    ofn.moreFilters = {{"FLAC (*.flac)", "*.flac", "flac"},
                       {"Wszystkie obsługiwane (*.wav;*.flac)", "*.wav;*.flac", ""}};
    ofn.nFilterIndex = c.chosenEntry;
    DWORD error = 0;
    ASSERT_TRUE(detail::TakeChosenName(ofn, c.chosen, error));
    EXPECT_EQ(file, c.result);
    EXPECT_EQ((ofn.Flags & OFN_EXTENSIONDIFFERENT) != 0, c.extensionDifferent);
}

// With entry 2 chosen, a bare name gets .flac, while a typed .wav is kept and flagged as
// different, although it is defExt. Index 9 lies past the three entries and falls back to defExt.
INSTANTIATE_TEST_SUITE_P(
    Entries, ChosenEntry,
    ::testing::Values(EntryCase{"First", 1, "/tmp/a", "/tmp/a.wav", false},
                      EntryCase{"Second", 2, "/tmp/a", "/tmp/a.flac", false},
                      EntryCase{"SecondTypedFirsts", 2, "/tmp/a.wav", "/tmp/a.wav", true},
                      EntryCase{"WithoutItsOwnTheDefault", 3, "/tmp/a", "/tmp/a.wav", false},
                      EntryCase{"OutOfRangeTheDefault", 9, "/tmp/a", "/tmp/a.wav", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FakeFileDialog, AnswersInTurnAndRecordsWhatWasAsked)
{
    FakeServices fakes;
    // Answers are used up in order, and nullopt stands for a user who cancels.
    fakes.fileDialog.answers = {std::string("/tmp/prog"), std::nullopt};
    std::string file = "default.syl";
    OPENFILENAME ofn;
    ofn.file = &file;
    ofn.title = "Zapisz programme";
    ofn.filterDescription = "Pliki Sylmor (*.syl)";
    ofn.filterPattern = "*.syl";
    ofn.defExt = "syl";
    ofn.Flags = OFN_OVERWRITEPROMPT;
    EXPECT_TRUE(GetSaveFileName(ofn));
    // The answer had no extension, so the fake completes names just as the first group of tests
    // describes.
    EXPECT_EQ(file, "/tmp/prog.syl");
    EXPECT_FALSE(GetOpenFileName(ofn));  // the user cancels
    EXPECT_EQ(CommDlgExtendedError(), CDERR_GENERALCODES);
    // A cancelled dialog leaves the earlier name in place.
    EXPECT_EQ(file, "/tmp/prog.syl");
    // The code to report once the answers have run out; a cancel, by contrast, reports no error.
    fakes.fileDialog.failWith = CDERR_INITIALIZATION;
    EXPECT_FALSE(GetOpenFileName(ofn));  // no answers left: fails
    EXPECT_EQ(CommDlgExtendedError(), CDERR_INITIALIZATION);
    // The failed call is recorded too, so the log counts requests, not successes.
    ASSERT_EQ(fakes.fileDialog.calls.size(), 3u);
    EXPECT_TRUE(fakes.fileDialog.calls[0].save);
    EXPECT_EQ(fakes.fileDialog.calls[0].offeredName, "default.syl");
    EXPECT_EQ(fakes.fileDialog.calls[0].flags, OFN_OVERWRITEPROMPT);
    EXPECT_FALSE(fakes.fileDialog.calls[1].save);
    // The second call offers the first one's result, because ofn.file still points to the same
    // string.
    EXPECT_EQ(fakes.fileDialog.calls[1].offeredName, "/tmp/prog.syl");
}

TEST(FileDialogFunctions, WithoutAServiceTheDialogCannotStart)
{
    // Puts the previous services back when the test ends, so that clearing the pointer below does
    // not reach later tests.
    ScopedServices restoreAfterwards(Services{});
    CurrentServices().fileDialog = nullptr;
    std::string file;
    OPENFILENAME ofn;
    ofn.file = &file;
    EXPECT_FALSE(GetOpenFileName(ofn));
    EXPECT_EQ(CommDlgExtendedError(), CDERR_INITIALIZATION);
}

// The real dialogs, answered through the driver.
TEST(RealFileDialog, SaveAddsTheDefaultExtensionAndCancelReportsNoError)
{
    // No fakes are installed in this test; the dialog works on a folder of its own under the
    // system's temporary directory, removed at the end.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / "sylmor-file-dialog-test";
    std::filesystem::create_directories(folder);
    // Windows' dialogs make the chosen file's folder the current one, which
    // then cannot be removed.
    const std::filesystem::path before = std::filesystem::current_path();
    RecordingDialog window{SmallTemplate()};
    RunModalWith(window, [&](DialogDriver&) {
        std::string file;
        OPENFILENAME ofn;
        ofn.hwndOwner = &window;
        ofn.file = &file;
        ofn.title = "Zapisz";
        ofn.filterDescription = "Pliki Sylmor (*.syl)";
        ofn.filterPattern = "*.syl";
        ofn.defExt = "syl";
        // Must come before the call, since GetSaveFileName does not return until the dialog has
        // been answered.
        OnNextFileDialog((folder / "programme").string());
        EXPECT_TRUE(GetSaveFileName(ofn));
        EXPECT_EQ(file, (folder / "programme.syl").string());
        EXPECT_FALSE(ofn.Flags & OFN_EXTENSIONDIFFERENT);
        OnNextFileDialog("");
        EXPECT_FALSE(GetOpenFileName(ofn));
        EXPECT_EQ(CommDlgExtendedError(), CDERR_GENERALCODES);
        // The second dialog ended without a choice, so the name saved by the first is still there.
        EXPECT_EQ(file, (folder / "programme.syl").string());
    });
    std::filesystem::current_path(before);
    std::filesystem::remove_all(folder);
}

// Several patterns in one filter entry: the system's dialogs keep them apart
// by semicolons, Qt's by spaces, and a dialog that took them for one pattern
// would show no file at all.
TEST(RealFileDialog, OneFilterEntryWithSeveralPatterns)
{
    RecordingDialog window{SmallTemplate()};
    // Lives outside the steps, because the comparison is made after the window has closed; the
    // callback copies the list it is handed by reference.
    std::vector<std::string> shown;
    RunModalWith(window, [&](DialogDriver&) {
        std::string file;
        OPENFILENAME ofn;
        ofn.hwndOwner = &window;
        ofn.file = &file;
        ofn.filterDescription = "Pliki dźwiękowe (*.wav;*.flac)";
        ofn.filterPattern = "*.wav;*.flac";
        ofn.defExt = "wav";
        OnNextFileDialog("", [&](const std::vector<std::string>& filters) { shown = filters; });
        // No name was chosen; this test is about the type list the dialog showed while it was
        // open.
        EXPECT_FALSE(GetSaveFileName(ofn));
    });
#ifdef _WIN32
    EXPECT_EQ(shown, std::vector<std::string>{"Pliki dźwiękowe (*.wav;*.flac)"});
#else
    EXPECT_EQ(shown, std::vector<std::string>{"Pliki dźwiękowe (*.wav *.flac)"});
#endif
}

// Every entry of the type list is shown, in order; a name typed without a
// folder lands in the folder the dialog was asked to open in.
TEST(RealFileDialog, ShowsEveryEntryAndOpensInTheGivenFolder)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / "sylmor-file-dialog-folder";
    std::filesystem::create_directories(folder);
    const std::filesystem::path before = std::filesystem::current_path();
    RecordingDialog window{SmallTemplate()};
    std::vector<std::string> shown;
    RunModalWith(window, [&](DialogDriver&) {
        std::string file;
        OPENFILENAME ofn;
        ofn.hwndOwner = &window;
        ofn.file = &file;
        ofn.filterDescription = "WAV (*.wav)";
        ofn.filterPattern = "*.wav";
        ofn.defExt = "wav";
        ofn.moreFilters = {{"FLAC (*.flac)", "*.flac", "flac"}};
        // The name given below has no folder, so this is what decides where the file lands.
        ofn.initialDir = folder.string();
        OnNextFileDialog("nagranie",
                         [&](const std::vector<std::string>& filters) { shown = filters; });
        EXPECT_TRUE(GetSaveFileName(ofn));
        // Compared as paths and not as strings, so a different style of separator makes no
        // difference.
        EXPECT_EQ(std::filesystem::path(file), folder / "nagranie.wav");
        // The index comes back as 1, the first entry, which is also why the bare name received
        // .wav and not .flac.
        EXPECT_EQ(ofn.nFilterIndex, 1u);
    });
    EXPECT_EQ(shown, (std::vector<std::string>{"WAV (*.wav)", "FLAC (*.flac)"}));
    std::filesystem::current_path(before);
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace sylmor::platform::testing
