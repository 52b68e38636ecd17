// SPDX-License-Identifier: GPL-3.0-or-later
// "Wczytaj" and "Zapisz" in the main window, with scripted file dialogs.
#include <fstream>
#include <iterator>

#include "MainWindowFixture.h"

namespace sylmor::test {
namespace {

using namespace platform;

// Binary mode keeps line-ending bytes untouched, so sizes and contents can be compared exactly. A
// file that cannot be opened gives an empty vector, not an error.
std::vector<unsigned char> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Builds a programme whose values differ by index, so a load that mixes up fields or slots shows a
// wrong number. Generator 2, for example, gets frequency 170.25, difference 3.5 and volume 22.
ProgrammeRecord Distinct()
{
    ProgrammeRecord p;
    for (int r = 0; r < kRanges; ++r) {
        p.rangeMin[r] = 300 + r;
        p.rangeMax[r] = 7000 + r;
    }
    for (int g = 0; g < kGenerators; ++g) {
        // Quarters and halves are exact in binary floating point, so the text shown after a load,
        // such as "150,25", does not depend on rounding.
        p.freq[g] = 150.25 + 10 * g;
        p.diff[g] = 1.5 + g;
        p.volume[g] = static_cast<std::uint16_t>(20 + g);
        // Generators 0 to 2 are on and the rest off, which lets a test check both states on
        // neighbours 2 and 3.
        p.genOn[g] = g < 3 ? 1 : 0;
        // Odd generators get -1 and even ones 1, so a loaded side can be told from the plus one
        // that a legacy file gives.
        p.side[g] = g % 2 ? -1 : 1;
    }
    p.duration = 77;
    return p;
}

class ProgrammeCommandsTest : public MainWindowTest {};

TEST_F(ProgrammeCommandsTest, SaveWritesTheWindowsStateWithTheTypedDuration)
{
    // Each dialog that opens takes the next answer; once the list is used up, a further dialog
    // counts as cancelled.
    fakes.fileDialog.answers = {std::string("first.syl"), std::string("second.syl")};
    Run([&](CToneDlg&, DialogDriver& d) {
        d.Type(res::IDC_DURATION, "45");  // not yet committed when Zapisz is clicked
        d.Click(res::IDC_SAVE);
        d.Click(res::IDC_SAVE);
    });
    ASSERT_EQ(fakes.fileDialog.calls.size(), 2u);
    const auto& call = fakes.fileDialog.calls[0];
    EXPECT_TRUE(call.save);
    EXPECT_EQ(call.owner, &dialog);
    EXPECT_EQ(call.title, "Podaj nazwe pliku do zapisu");
    EXPECT_EQ(call.filterDescription, "Pliki Sylmor (*.syl)");
    EXPECT_EQ(call.filterPattern, "*.syl");
    EXPECT_EQ(call.flags, OFN_OVERWRITEPROMPT);
    EXPECT_EQ(call.defExt, "syl");
    EXPECT_EQ(call.offeredName, "");
    // The save dialog offers the name chosen last time.
    EXPECT_NE(fakes.fileDialog.calls[1].offeredName.find("first.syl"), std::string::npos);

    ProgrammeRecord read;
    ASSERT_TRUE(ReadProgramme("first.syl", read).Ok());
    EXPECT_EQ(read.duration, 45u);
    EXPECT_EQ(ReadBytes("first.syl").size(), 300u);
    // Nothing changes between the two clicks, so both files must match byte for byte.
    EXPECT_EQ(ReadBytes("first.syl"), ReadBytes("second.syl"));
    EXPECT_TRUE(fakes.messageBox.calls.empty()) << ::testing::PrintToString(Texts());
}

TEST_F(ProgrammeCommandsTest, LoadShowsEverythingAndMarksEveryVoice)
{
    ASSERT_TRUE(WriteProgramme("p.syl", Distinct()).Ok());
    fakes.fileDialog.answers = {std::string("p.syl")};
    Run([&](CToneDlg& w, DialogDriver& d) {
        // The flags are cleared first so that the ones found set after the click come from the
        // load and not from start-up.
        for (auto& dirty : w.m_voiceDirty)
            dirty = 0;
        w.m_regen = 0;
        d.Click(res::IDC_LOAD);
        EXPECT_EQ(d.Text(Ids(0).freqEdit), "150,25");
        EXPECT_EQ(d.Text(Ids(7).diffEdit), "8,5");
        EXPECT_EQ(d.Text(Ids(2).volEdit), "22");
        EXPECT_TRUE(d.IsChecked(Ids(2).enable));
        EXPECT_FALSE(d.IsChecked(Ids(3).enable));
        // 302 is rangeMin[2], so the frequency slider of voice 1 takes its limits from range 2,
        // not range 1.
        EXPECT_EQ(d.SliderMinimum(Ids(1).freqSlider), 302);
        EXPECT_EQ(d.Text(res::IDC_DURATION), "77");
        EXPECT_EQ(w.m_side[1], -1);
        EXPECT_EQ(w.m_regen, 1);
        for (int v = 0; v < kVoices; ++v)
            EXPECT_EQ(w.m_voiceDirty[v], 1) << v;
    });
    ASSERT_EQ(fakes.fileDialog.calls.size(), 1u);
    const auto& call = fakes.fileDialog.calls[0];
    EXPECT_FALSE(call.save);
    EXPECT_EQ(call.title, "Podaj nazwe pliku do odczytu");
    EXPECT_EQ(call.flags, OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST);
    EXPECT_EQ(call.defExt, "syl");
    EXPECT_TRUE(fakes.messageBox.calls.empty()) << ::testing::PrintToString(Texts());
}

TEST_F(ProgrammeCommandsTest, LegacyProgrammeGetsSidePlusOneAndKeepsTheDuration)
{
    std::vector<unsigned char> bytes(300);
    {
        // The inner block closes the stream, which flushes the data before ReadBytes opens the
        // same file.
        std::ofstream out("p.syl", std::ios::binary);
        ASSERT_TRUE(WriteProgramme(out, Distinct()));
    }
    bytes = ReadBytes("p.syl");
    // A legacy file is 12 bytes shorter than the 300 written now, so the tail is cut off and the
    // seventh byte, the "1" of the magic, is cleared.
    bytes.resize(288);
    bytes[6] = 0;  // the legacy magic: "Sylmor" and two NULs
    {
        std::ofstream out("old.syl", std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), 288);
    }
    fakes.fileDialog.answers = {std::string("old.syl")};
    Run([&](CToneDlg& w, DialogDriver& d) {
        d.Type(res::IDC_DURATION, "12");
        d.Click(res::IDC_LOAD);
        for (int g = 0; g < kGenerators; ++g)
            EXPECT_EQ(w.m_side[g], 1) << g;
        // The typed 12 must survive; the record behind the file was built with 77, so a 77 here
        // would mean the load had replaced it.
        EXPECT_EQ(d.Text(res::IDC_DURATION), "12");
        EXPECT_EQ(d.Text(Ids(0).freqEdit), "150,25");
    });
    EXPECT_TRUE(fakes.messageBox.calls.empty()) << ::testing::PrintToString(Texts());
}

// One way for a load to fail, with the single message box text and caption expected for it, joined
// by " | ".
struct LoadFailure {
    const char* name;
    std::vector<unsigned char> bytes;  // written as "bad.syl" unless empty
    const char* answer;                // the name the user chooses; null: dialog fails
    const char* message;
    // GoogleTest finds this by argument-dependent lookup and prints the case name instead of
    // dumping the bytes.
    friend void PrintTo(const LoadFailure& c, std::ostream* os) { *os << c.name; }
};

// Makes a file with a valid magic and filler after it. The length must be at least 8, because the
// copy takes the seven characters and the closing NUL whatever the size.
std::vector<unsigned char> Cut(std::size_t length)
{
    std::vector<unsigned char> b(length, 0x22);
    const char magic[] = "Sylmor1";
    std::copy(magic, magic + 8, b.begin());
    return b;
}

class FailedLoad : public ProgrammeCommandsTest,
                   public ::testing::WithParamInterface<LoadFailure> {};

TEST_P(FailedLoad, IsReportedAndChangesNothing)
{
    const auto& c = GetParam();
    if (!c.bytes.empty()) {
        std::ofstream out("bad.syl", std::ios::binary);
        out.write(reinterpret_cast<const char*>(c.bytes.data()),
                  static_cast<std::streamsize>(c.bytes.size()));
    }
    if (c.answer)
        fakes.fileDialog.answers = {std::string(c.answer)};
    else
        fakes.fileDialog.failWith = CDERR_INITIALIZATION;
    Run([&](CToneDlg& w, DialogDriver& d) {
        // Snapshots of the controls and of the window's own state are taken before the click, so a
        // load that fails halfway cannot leave a partial change unnoticed.
        const auto before = Shown(d);
        const std::string state = Image(w);
        d.Click(res::IDC_LOAD);
        EXPECT_EQ(Shown(d), before);
        EXPECT_EQ(Image(w), state);
    });
    // Comparing the whole list also proves that just one box appeared.
    EXPECT_EQ(Texts(), std::vector<std::string>{c.message});
}

// Each case breaks one thing: 299 bytes with a good magic, or 300 bytes with a bad one. For
// "other_extension" the bytes still go to "bad.syl", so "bad.txt" does not exist; getting the name
// error and not the open error shows that the extension is checked before the file is opened.
INSTANTIATE_TEST_SUITE_P(
    Cases, FailedLoad,
    ::testing::Values(LoadFailure{"cut_short", Cut(299), "bad.syl",
                                  "Wystąpił błąd podczas odczytu danych !!! | Uwaga !!!"},
                      LoadFailure{"wrong_magic", std::vector<unsigned char>(300, 'x'), "bad.syl",
                                  "Nieprawidłowy plik !!! | I jak ?"},
                      LoadFailure{
                          "missing", {}, "nothere.syl", "Nie mogę otworzyć pliku ! | Uwaga !!!"},
                      LoadFailure{"other_extension", Cut(300), "bad.txt",
                                  "Nieprawidłowa nazwa pliku ! | I jak ?"},
                      LoadFailure{"dialog_fails", {}, nullptr, "Wystąpił błąd !!! | Uwaga !!!"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProgrammeCommandsTest, CancelledLoadSaysNothing)
{
    Run([&](CToneDlg&, DialogDriver& d) { d.Click(res::IDC_LOAD); });
    // The one recorded call proves that the click did reach the dialog, so the silence comes from
    // the cancel.
    EXPECT_EQ(fakes.fileDialog.calls.size(), 1u);
    EXPECT_TRUE(fakes.messageBox.calls.empty());
}

TEST_F(ProgrammeCommandsTest, SaveFailuresAreReportedAndTheOldFileStays)
{
    // The temporary stream is destroyed at the end of this statement, so "old" is on disk before
    // the window runs.
    std::ofstream("keep.txt") << "old";
    fakes.fileDialog.answers = {std::string("keep.txt"), std::string("no/such/folder/p.syl")};
    Run([&](CToneDlg&, DialogDriver& d) {
        d.Click(res::IDC_SAVE);
        d.Click(res::IDC_SAVE);
        d.Click(res::IDC_SAVE);  // cancelled: nothing to say
    });
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Nieprawidłowa nazwa pliku ! | I jak ?",
                                                 "Nie mogę otworzyć pliku ! | Uwaga !!!"}));
    for (const auto& call : fakes.messageBox.calls)
        EXPECT_EQ(call.flags, MB_OK | MB_ICONERROR);
    // The name must be refused before the file is opened for writing, since opening would already
    // have truncated it.
    EXPECT_EQ(ReadBytes("keep.txt"), (std::vector<unsigned char>{'o', 'l', 'd'}));
}

TEST_F(ProgrammeCommandsTest, LoadWhilePlayingRebuildsEveryVoiceButKeepsTheCountdown)
{
    ASSERT_TRUE(WriteProgramme("p.syl", Distinct()).Ok());
    fakes.fileDialog.answers = {std::string("p.syl")};
    Run([&](CToneDlg& w, DialogDriver& d) {
        d.Click(IDOK);
        ASSERT_EQ(w.m_playing, 1);
        d.Click(res::IDC_LOAD);
        EXPECT_EQ(w.m_duration, 77u);
        EXPECT_EQ(w.m_regen, 1);
        // Finishing a block only queues work for the window; the refill runs when the events are
        // processed, so m_regen is still 1 until then.
        ASSERT_TRUE(fakes.waveOut.FinishBlock());
        platform::testing::ProcessEvents();
        EXPECT_EQ(w.m_regen, 0);  // the refill built the new tables
        fakes.timers.Fire(&w, kCountdownTimer);
        // One tick takes the countdown from 30:00 to 29:59. Had the load restarted it from the new
        // duration of 77, the text would be far higher.
        EXPECT_EQ(d.Text(res::IDC_REMAINING), "29:59");
    });
}

}  // namespace
}  // namespace sylmor::test
