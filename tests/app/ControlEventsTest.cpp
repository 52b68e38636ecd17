// SPDX-License-Identifier: GPL-3.0-or-later
// Sliders, edit boxes and on/off boxes of the generators, as a user works them.
#include "MainWindowFixture.h"

namespace sylmor::test {
namespace {

using platform::testing::Key;

bool BothVoicesDirty(const CToneDlg& w, int g)
{
    return w.m_voiceDirty[2 * g] && w.m_voiceDirty[2 * g + 1] && w.m_regen;
}

void ClearFlags(CToneDlg& w)
{
    for (auto& dirty : w.m_voiceDirty)
        dirty = 0;
    w.m_regen = 0;
}

TEST_F(MainWindowTest, SliderKeysAndDragsSetTheValueAndItsBox)
{
    Run([&](CToneDlg& w, DialogDriver& d) {
        ClearFlags(w);
        d.PressOn(Ids(2).volSlider, Key::End);  // the bottom: volume 1
        EXPECT_EQ(w.m_volume[2], 1);
        EXPECT_EQ(d.Text(Ids(2).volEdit), "1");
        EXPECT_TRUE(BothVoicesDirty(w, 2));
        EXPECT_FALSE(w.m_voiceDirty[0]);

        d.Drag(Ids(2).volSlider, {40, 35, 30});
        EXPECT_EQ(w.m_volume[2], 71);
        EXPECT_EQ(w.m_volEdit[2], 71u);

        d.PressOn(Ids(0).freqSlider, Key::PageDown);  // one page towards the bottom
        EXPECT_EQ(d.SliderPos(Ids(0).freqSlider), 1200);
        EXPECT_EQ(w.m_freq[0], 4800 * 0.1);
        EXPECT_EQ(d.Text(Ids(0).freqEdit), "480");

        d.PressOn(Ids(5).diffSlider, Key::Home);  // the top: the largest difference
        EXPECT_EQ(w.m_diff[5], 50.0);
        EXPECT_EQ(d.Text(Ids(5).diffEdit), "50");
        d.PressOn(Ids(5).diffSlider, Key::Down);
        EXPECT_EQ(w.m_diff[5], 4999 * 0.01);
        EXPECT_EQ(d.Text(Ids(5).diffEdit), "49,99");
    });
}

TEST_F(MainWindowTest, EveryScrollCodeCountsAndOthersChangeNothing)
{
    Run([&](CToneDlg& w, DialogDriver&) {
        for (unsigned code = 0; code <= 10; ++code) {
            SCOPED_TRACE(code);
            ClearFlags(w);
            w.m_volume[4] = 0;
            w.SendMessage(platform::WM_VSCROLL, platform::MAKEWPARAM(code, 0), Ids(4).volSlider);
            EXPECT_EQ(w.m_volume[4], code <= 8 ? 50 : 0);
            EXPECT_EQ(BothVoicesDirty(w, 4), code <= 8);
        }
    });
}

struct EditCase {
    const char* name;
    int which;  // 0 frequency, 1 difference, 2 volume
    const char* typed;
    double value;
    const char* shown;
    int thumb;
    friend void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }
};

class LeavingAnEditBox : public MainWindowTest, public testing::WithParamInterface<EditCase> {};

TEST_P(LeavingAnEditBox, ClampsShowsAndMovesTheThumb)
{
    const auto& c = GetParam();
    const int g = 1;
    const int edit[] = {Ids(g).freqEdit, Ids(g).diffEdit, Ids(g).volEdit};
    const int slider[] = {Ids(g).freqSlider, Ids(g).diffSlider, Ids(g).volSlider};
    Run([&](CToneDlg& w, DialogDriver& d) {
        ClearFlags(w);
        d.Type(edit[c.which], c.typed);
        d.Focus(Ids(g).enable);  // leaving the box
        const double value = c.which == 0   ? w.m_freq[g]
                             : c.which == 1 ? w.m_diff[g]
                                            : w.m_volume[g];
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(d.Text(edit[c.which]), c.shown);
        EXPECT_EQ(d.SliderPos(slider[c.which]), c.thumb);
        EXPECT_TRUE(BothVoicesDirty(w, g));
    });
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LeavingAnEditBox,
    testing::Values(EditCase{"freq_below_limit", 0, "50", 1000 * 0.1, "100", 5000},
                    EditCase{"freq_above_limit", 0, "600", 500.0, "500", 1000},
                    EditCase{"freq_at_limit", 0, "100", 100.0, "100", 5000},
                    // Kept exactly as typed; only the thumb is rounded down.
                    EditCase{"freq_fraction", 0, "123,45", 123.45, "123,45", 4766},
                    EditCase{"diff_fraction", 1, "0,29", 0.29, "0,29", 4972},
                    EditCase{"diff_above_limit", 1, "77", 50.0, "50", 0},
                    EditCase{"vol_zero", 2, "0", 1, "1", 100},
                    EditCase{"vol_101", 2, "101", 100, "100", 1},
                    EditCase{"vol_65536", 2, "65536", 100, "100", 1},
                    EditCase{"vol_1", 2, "1", 1, "1", 100}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainWindowTest, LeavingAnUnchangedBoxStillMarksTheGenerator)
{
    Run([&](CToneDlg& w, DialogDriver& d) {
        ClearFlags(w);
        d.Focus(Ids(6).diffEdit);
        d.Focus(Ids(6).volEdit);
        EXPECT_TRUE(BothVoicesDirty(w, 6));
        EXPECT_EQ(w.m_diff[6], 0.0);
    });
}

TEST_F(MainWindowTest, TextThatIsNoNumberIsReportedAndTheLastValueComesBack)
{
    Run([&](CToneDlg& w, DialogDriver& d) {
        d.Type(Ids(0).freqEdit, "123,4");
        d.Focus(Ids(0).diffEdit);
        ClearFlags(w);
        d.Type(Ids(0).freqEdit, "12.5");  // a full stop is no decimal point here
        d.Focus(Ids(0).diffEdit);
        ASSERT_EQ(fakes.messageBox.calls.size(), 1u);
        // Titled with the program, naming the box and the decimal comma.
        EXPECT_EQ(fakes.messageBox.calls[0].caption, "Sylmor");
        EXPECT_EQ(fakes.messageBox.calls[0].text,
                  "Wprowadź liczbę w polu „Generator 1, częstotliwość”, z przecinkiem przed "
                  "częścią dziesiętną (np. 12,5).");
        EXPECT_EQ(w.m_freq[0], 123.4);
        EXPECT_EQ(d.Text(Ids(0).freqEdit), "123,4");
        EXPECT_TRUE(d.HasFocus(Ids(0).freqEdit));
        EXPECT_TRUE(BothVoicesDirty(w, 0));
    });
}

TEST_F(MainWindowTest, OnOffBoxTogglesTheGeneratorWithoutNewTables)
{
    Run([&](CToneDlg& w, DialogDriver& d) {
        ClearFlags(w);
        d.Click(Ids(3).enable);
        EXPECT_EQ(w.m_genOn[3], 1);
        EXPECT_EQ(w.m_enableBox[3], 1);
        EXPECT_TRUE(d.IsChecked(Ids(3).enable));
        d.Click(Ids(3).enable);
        EXPECT_EQ(w.m_genOn[3], 0);
        EXPECT_EQ(w.m_enableBox[3], 0);
        EXPECT_FALSE(d.IsChecked(Ids(3).enable));
        EXPECT_EQ(w.m_regen, 0);
        EXPECT_FALSE(w.m_voiceDirty[6]);
    });
}

struct DurationCase {
    const char* name;
    const char* typed;
    unsigned stored;
    bool refused;
    friend void PrintTo(const DurationCase& c, std::ostream* os) { *os << c.name; }
};

class LeavingTheDurationBox : public MainWindowTest,
                              public testing::WithParamInterface<DurationCase> {};

TEST_P(LeavingTheDurationBox, KeepsTheNumberAndRefusesItOutsideTheRange)
{
    const auto& c = GetParam();
    Run([&](CToneDlg& w, DialogDriver& d) {
        d.Type(res::IDC_DURATION, c.typed);
        d.Focus(Ids(0).enable);
        EXPECT_EQ(w.m_duration, c.stored);
        EXPECT_EQ(fakes.messageBox.calls.size(), c.refused ? 1u : 0u);
        if (c.refused) {
            EXPECT_TRUE(d.HasFocus(res::IDC_DURATION));
        }
    });
}

INSTANTIATE_TEST_SUITE_P(Cases, LeavingTheDurationBox,
                         testing::Values(DurationCase{"zero", "0", 0, true},
                                         DurationCase{"one", "1", 1, false},
                                         DurationCase{"largest", "999999", kMaxDuration, false},
#ifdef _WIN32
                                         // Windows' box takes no more digits than it
                                         // shows, six in the dialog's font: the
                                         // seventh is refused as it is typed.
                                         DurationCase{"too_large", "1000000", 100000, false}),
#else
                                         DurationCase{"too_large", "1000000", 1000000, true}),
#endif
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sylmor::test
