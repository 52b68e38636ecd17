// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up, the About box, closing.
#include "MainWindowFixture.h"
#include "platform/files/StoredFiles.h"

namespace sylmor::test {
namespace {

using platform::IDCANCEL;
using platform::IDOK;
using platform::testing::Key;

// The fixture makes a new, empty folder the current one before each test, so there is no
// default.syl to find unless the test writes it first. Only the first generator starts enabled;
// the rest show the same values but are off.
TEST_F(MainWindowTest, WithoutADefaultProgrammeStartsWithTheBuiltInSetting)
{
    Run([&](CToneDlg&, DialogDriver& d) {
        EXPECT_EQ(d.Title(), "Sylmor 1.0");
        for (int g = 0; g < kGenerators; ++g) {
            SCOPED_TRACE(g);
            EXPECT_EQ(d.IsChecked(Ids(g).enable), g == 0);
            EXPECT_EQ(d.Text(Ids(g).freqEdit), "500");
            EXPECT_EQ(d.Text(Ids(g).diffEdit), "0");
            EXPECT_EQ(d.Text(Ids(g).volEdit), "50");
            // Positions grow downwards: the minimum, 1000, is the top of the slider and the
            // maximum, 5000, the bottom, so a larger value means a smaller position.
            EXPECT_EQ(d.SliderPos(Ids(g).freqSlider), 1000);  // the top: the highest value
            EXPECT_EQ(d.SliderMinimum(Ids(g).freqSlider), 1000);
            EXPECT_EQ(d.SliderMaximum(Ids(g).freqSlider), 5000);
            // Twenty pages of 200 cover the span from 1000 to 5000.
            EXPECT_EQ(d.SliderPageStep(Ids(g).freqSlider), 200);
            EXPECT_EQ(d.SliderPos(Ids(g).diffSlider), 5000);  // the bottom
            EXPECT_EQ(d.SliderPageStep(Ids(g).diffSlider), 250);
            EXPECT_EQ(d.SliderPos(Ids(g).volSlider), 51);
            EXPECT_EQ(d.SliderPageStep(Ids(g).volSlider), 10);
        }
        EXPECT_EQ(d.Text(res::IDC_DURATION), "30");
        EXPECT_EQ(d.Text(res::IDC_REMAINING), "00:00");
        EXPECT_EQ(d.Text(res::IDC_STATUS), "Nie gram.");
        EXPECT_FALSE(d.IsEnabled(res::IDC_STOP));
        EXPECT_TRUE(d.IsEnabled(IDOK));
        EXPECT_TRUE(d.HasFocus(Ids(0).enable));
    });
    // A missing default is a normal start and raises no message, unlike a missing file named at
    // start-up, which NamedProgramme expects to be reported.
    EXPECT_TRUE(fakes.messageBox.calls.empty());
}

TEST_F(MainWindowTest, ADefaultProgrammeIsShownAsStored)
{
    ProgrammeRecord p;
    // Each generator owns two ranges, the carrier's at 2 * g and the difference's at 2 * g + 1.
    // Every entry gets its own number so that a mixed-up index shows: generator 3 must come out
    // with a carrier minimum of 206 and a difference maximum of 6070.
    for (int r = 0; r < kRanges; ++r) {
        p.rangeMin[r] = 200 + r;
        p.rangeMax[r] = 6000 + 10 * r;
    }
    for (int g = 0; g < kGenerators; ++g) {
        p.freq[g] = 100.5 + g;
        p.diff[g] = 0.25 * g;
        p.volume[g] = static_cast<std::uint16_t>(10 + g);
        // Any non-zero value ticks the box, and the 7 itself has to survive in m_genOn rather than
        // be turned into 1.
        p.genOn[g] = g % 2 ? 7 : 0;
        p.side[g] = g % 3 ? 1 : -1;
    }
    p.freq[7] = 9999.0;  // above its limit: kept, with the thumb at the top
    p.duration = 45;
    // The file has to exist before Run, because the programme is loaded while the window starts
    // up.
    WriteDefault(p);
    Run([&](CToneDlg& w, DialogDriver& d) {
        for (int g = 0; g < kGenerators; ++g) {
            SCOPED_TRACE(g);
            EXPECT_EQ(d.IsChecked(Ids(g).enable), g % 2 == 1);
            EXPECT_EQ(w.m_genOn[g], g % 2 ? 7 : 0);
            EXPECT_EQ(d.SliderMinimum(Ids(g).freqSlider), 200 + 2 * g);
            EXPECT_EQ(d.SliderMaximum(Ids(g).diffSlider), 6000 + 10 * (2 * g + 1));
            EXPECT_EQ(d.Text(Ids(g).volEdit), std::to_string(10 + g));
            EXPECT_EQ(w.m_side[g], g % 3 ? 1 : -1);
        }
        // The text uses a decimal comma, so the stored 100.5 appears as 100,5.
        EXPECT_EQ(d.Text(Ids(0).freqEdit), "100,5");
        EXPECT_EQ(d.Text(Ids(1).diffEdit), "0,25");
        EXPECT_EQ(d.Text(Ids(7).freqEdit), "9999");
        EXPECT_EQ(w.m_freq[7], 9999.0);
        EXPECT_EQ(d.SliderPos(Ids(7).freqSlider), d.SliderMinimum(Ids(7).freqSlider));
        EXPECT_EQ(d.Text(res::IDC_DURATION), "45");
    });
    EXPECT_TRUE(fakes.messageBox.calls.empty());
}

// One unusable default.syl: a file of the given length whose first bytes are the magic. The
// message is written as Texts() joins it, text and caption with a bar between.
struct BadDefaultCase {
    const char* name;
    std::size_t length;
    const char* magic;
    const char* message;
    // GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the
    // struct's raw bytes.
    friend void PrintTo(const BadDefaultCase& c, std::ostream* os) { *os << c.name; }
};

class BadDefaultProgramme : public MainWindowTest,
                            public testing::WithParamInterface<BadDefaultCase> {};

TEST_P(BadDefaultProgramme, IsReportedAndTheBuiltInSettingApplies)
{
    std::vector<unsigned char> bytes(GetParam().length, 0x11);
    // The magic is eight bytes, seven letters and the literal's closing null, so the copy takes in
    // the terminator. The minimum makes it copy nothing for the empty file, whose vector has no
    // room.
    std::copy_n(GetParam().magic, std::min<std::size_t>(8, bytes.size()), bytes.begin());
    WriteDefault(bytes);
    Run([&](CToneDlg& w, DialogDriver& d) {
        EXPECT_EQ(d.Text(Ids(3).freqEdit), "500");
        EXPECT_EQ(w.m_rangeMin[0], 1000u);
        EXPECT_EQ(w.m_duration, 30u);
        EXPECT_TRUE(d.IsChecked(Ids(0).enable));
    });
    // An assertion rather than an expectation, since the next lines index the first call and would
    // read past an empty list.
    ASSERT_EQ(fakes.messageBox.calls.size(), 1u);
    EXPECT_EQ(Texts()[0], GetParam().message);
    EXPECT_EQ(fakes.messageBox.calls[0].flags, platform::MB_OK | platform::MB_ICONERROR);
}

// The magic is judged before the length: an empty file gets the same message as a wrong magic,
// while 299 bytes behind a good magic give the read error.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadDefaultProgramme,
    testing::Values(BadDefaultCase{"wrong_magic", 300, "Sylmor2",
                                   "Nieprawidłowy plik !!! | I jak ?"},
                    BadDefaultCase{"empty", 0, "", "Nieprawidłowy plik !!! | I jak ?"},
                    BadDefaultCase{"cut_short", 299, "Sylmor1",
                                   "Wystąpił błąd podczas odczytu danych !!! | Uwaga !!!"}),
    [](const auto& info) { return std::string(info.param.name); });

// A programme named on the command line takes the default's place: it is
// opened from wherever it is, and when it cannot be used the user hears why,
// as from "Wczytaj", and gets the built-in setting, not the default file.
struct NamedCase {
    const char* name;
    const char* magic;    // of the named file, a programme with carrier 222; null: no file
    const char* message;  // null: none
    const char* shown;    // generator 4's carrier in its edit box
    friend void PrintTo(const NamedCase& c, std::ostream* os) { *os << c.name; }
};

class NamedProgramme : public MainWindowTest, public testing::WithParamInterface<NamedCase> {};

TEST_P(NamedProgramme, TakesTheDefaultsPlace)
{
    // Each source has its own carrier: 111 in the default file, 222 in the named one and 500 built
    // in. The text in the edit box therefore tells which one was used.
    ProgrammeRecord p;
    for (int r = 0; r < kRanges; ++r)
        p.rangeMax[r] = 5000;
    for (int g = 0; g < kGenerators; ++g) {
        p.freq[g] = 111.0;
        p.volume[g] = 50;
        p.side[g] = 1;
    }
    p.duration = 5;
    WriteDefault(p);  // never to be read
    // A relative path with Polish letters in both folder and file name, so the UTF-8 conversion is
    // exercised as well. The folder exists in every case; only the file may be missing.
    const std::string named = "wybór/ćwiczenie.syl";
    fs::create_directory(PathFromUtf8("wybór"));
    if (GetParam().magic) {
        for (double& freq : p.freq)
            freq = 222.0;
        ASSERT_TRUE(WriteProgramme(named, p).Ok());
        // Opening for both reading and writing keeps the valid programme and overwrites just its
        // first eight bytes; output mode alone would truncate it. The temporary stream closes at
        // the end of the statement, so the bytes are in the file before the window opens.
        std::fstream(PathFromUtf8(named), std::ios::in | std::ios::out | std::ios::binary)
            .write(GetParam().magic, 8);
    }
    // Has to be set before Run, as start-up reads it.
    dialog.m_startupFile = named;
    Run([&](CToneDlg& w, DialogDriver& d) {
        EXPECT_EQ(d.Text(Ids(3).freqEdit), GetParam().shown);
        // Both files hold 5 minutes, so 30 after a failure shows that neither supplied the
        // duration.
        EXPECT_EQ(w.m_duration, GetParam().message ? 30u : 5u);
    });
    if (GetParam().message) {
        ASSERT_EQ(fakes.messageBox.calls.size(), 1u);
        EXPECT_EQ(Texts()[0], GetParam().message);
    } else {
        EXPECT_TRUE(fakes.messageBox.calls.empty()) << testing::PrintToString(Texts());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NamedProgramme,
    testing::Values(NamedCase{"opened_from_its_folder", "Sylmor1\0", nullptr, "222"},
                    NamedCase{"missing", nullptr, "Nie mogę otworzyć pliku ! | Uwaga !!!", "500"},
                    NamedCase{"wrong_magic", "Sylmor2\0", "Nieprawidłowy plik !!! | I jak ?",
                              "500"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainWindowTest, WindowMenuEndsWithTheAboutEntryWhichOpensTheAboutBox)
{
    std::string aboutTitle;
    Run([&](CToneDlg&, DialogDriver& d) {
        const auto menu = d.WindowMenu();
        // Guards the size() - 2 below, which would wrap round on a shorter menu.
        ASSERT_GE(menu.size(), 2u);
        EXPECT_EQ(menu[menu.size() - 2].second, 0u);  // separator
        EXPECT_EQ(menu.back(), std::make_pair(std::string("&O programie..."), res::IDM_ABOUTBOX));
        // Registered before the command is chosen, because the box runs its own modal loop inside
        // that call. The title is compared after Run, so a box that never opened leaves it empty
        // and fails the test.
        platform::testing::OnNextModal([&](DialogDriver& about) {
            aboutTitle = about.Title();
            EXPECT_EQ(about.Text(IDOK), "OK");
            about.Press(Key::Escape);
        });
        EXPECT_TRUE(d.ChooseWindowMenu(res::IDM_ABOUTBOX));
    });
    EXPECT_EQ(aboutTitle, "O Sylmoru");
}

// Windows keeps the low four bits of a system command's id for itself. With them cleared, 17 and
// 31 both become 16, while 32 stays 32.
TEST_F(MainWindowTest, SystemCommandsSeventeenToThirtyOneOpenTheAboutBoxToo)
{
    int opened = 0;
    Run([&](CToneDlg& w, DialogDriver&) {
        for (unsigned id : {17u, 31u}) {
            // Set up anew on each pass, so that each command has steps waiting to close its box.
            platform::testing::OnNextModal([&](DialogDriver& about) {
                ++opened;
                about.Click(IDOK);
            });
            w.SendMessage(platform::WM_SYSCOMMAND, id, 0);
        }
        w.SendMessage(platform::WM_SYSCOMMAND, 32, 0);  // not the About box
    });
    EXPECT_EQ(opened, 2);
}

TEST_F(MainWindowTest, EscapeAndTheCloseBoxEndTheProgram)
{
    EXPECT_EQ(Run([&](CToneDlg&, DialogDriver& d) { d.Press(Key::Escape); }), IDCANCEL);
    // A second window is needed because Run always uses the fixture's own dialog, which has
    // already been closed by Escape.
    CToneDlg again;
    const int result =
        platform::testing::RunModalWith(again, [&](DialogDriver& d) { d.CloseBox(); });
    EXPECT_EQ(result, IDCANCEL);
}

TEST_F(MainWindowTest, TabGoesThroughTheGroupsThenDownTheButtonColumn)
{
    Run([&](CToneDlg&, DialogDriver& d) {
        const std::vector<int> order = d.TabOrder();
        std::vector<int> expected;
        for (int g = 0; g < kGenerators; ++g) {
            const auto& i = Ids(g);
            // Within a group the check box comes first, then each slider just ahead of the edit
            // box for the same value.
            expected.insert(expected.end(), {i.enable, i.freqSlider, i.freqEdit, i.diffSlider,
                                             i.diffEdit, i.volSlider, i.volEdit});
        }
        // TabOrder lists STOP even while it is disabled, so the expected list includes it; the key
        // press below checks what the user meets.
        expected.insert(expected.end(), {IDOK, res::IDC_STOP, res::IDC_DURATION, res::IDC_LOAD,
                                         res::IDC_SAVE, res::IDC_SETTINGS, IDCANCEL});
        EXPECT_EQ(order, expected);
        // STOP is disabled while idle, so the Tab key passes over it.
        d.Focus(IDOK);
        d.Press(Key::Tab);
        EXPECT_EQ(d.FocusedId(), res::IDC_DURATION);
    });
}

}  // namespace
}  // namespace sylmor::test
