// SPDX-License-Identifier: GPL-3.0-or-later
// The range settings dialog on its own: the rule for one generator, the
// check of all eight with its focus, the sides, OK and Anuluj.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <vector>

#include "SettingsTestSupport.h"
#include "platform/testing/DialogDriver.h"

namespace sylmor::test {
namespace {

using platform::FALSE;
using platform::IDCANCEL;
using platform::IDOK;
using platform::MB_ICONINFORMATION;
using platform::TRUE;
using platform::testing::DialogDriver;
using platform::testing::ProcessEvents;
using platform::testing::RunModalWith;

// NaN makes ordered comparisons false, so a check that rejects on `<` or `>` would let it through.
// The not-a-number cases below demand that such a limit fails.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Fixture with a dialog whose limits pass and whose sides alternate: +1 for even g, -1 for odd g.
// Changes to m_limit or m_side made before Run() show in the controls on opening.
class RangesDialog : public SettingsEnvironment {
protected:
    RangesDialog()
    {
        FillPassingLimits(dialog.m_limit);
        for (int g = 0; g < 8; ++g)
            dialog.m_side[g] = g % 2 ? -1 : 1;
    }
    int Run(const std::function<void(DialogDriver&)>& steps) { return RunModalWith(dialog, steps); }

    CRangesDlg dialog;
};

// --- one generator ---------------------------------------------------------

struct GeneratorCase {
    const char* name;
    // In hertz. The cases below fix the rule: freqTo - freqFrom at least 10, diffTo - diffFrom at
    // least 1, freqFrom - diffTo at least 20, freqTo at most 20000 and diffFrom at least 0. For 70
    // to 500 Hz with 0 to 50 Hz the third is 70 - 50 = 20 and passes; from 69.99 Hz it is 19.99
    // and fails. Together they put the lowest freqFrom at 21, as diffTo cannot be under 1.
    double freqFrom, freqTo, diffFrom, diffTo;
    bool passes;
};

void PrintTo(const GeneratorCase& c, std::ostream* os)
{
    *os << c.name << " (" << c.freqFrom << ".." << c.freqTo << " Hz, " << c.diffFrom << ".."
        << c.diffTo << " Hz)";
}

class ValidateGenerator : public RangesDialog,
                          public ::testing::WithParamInterface<GeneratorCase> {};

TEST_P(ValidateGenerator, PassesSilentlyOrBeepsOnce)
{
    const GeneratorCase& c = GetParam();
    // Called on a dialog that was never opened: the rule works on its four arguments, not on the
    // boxes.
    const BOOL result = dialog.ValidateGenerator(c.freqFrom, c.freqTo, c.diffFrom, c.diffTo);
    EXPECT_EQ(result, c.passes ? TRUE : FALSE);
    if (c.passes) {
        EXPECT_TRUE(fakes.beep.calls.empty());
    } else {
        // Comparing the whole vector checks the number of beeps and the sound together.
        EXPECT_EQ(fakes.beep.calls, std::vector<UINT>{MB_ICONINFORMATION});
    }
    EXPECT_TRUE(fakes.messageBox.calls.empty());
}

// Each boundary is met exactly by the passing case and missed by the
// smallest step of the failing one.
INSTANTIATE_TEST_SUITE_P(
    Rule, ValidateGenerator,
    ::testing::Values(GeneratorCase{"WideRanges", 100, 500, 0, 50, true},
                      GeneratorCase{"FrequencySpanOfTen", 100, 110, 0, 50, true},
                      GeneratorCase{"FrequencySpanJustUnderTen", 100, 109.99, 0, 50, false},
                      GeneratorCase{"FrequencyRangeUpsideDown", 500, 100, 0, 50, false},
                      GeneratorCase{"DifferenceSpanOfOne", 100, 500, 3, 4, true},
                      GeneratorCase{"DifferenceSpanJustUnderOne", 100, 500, 3, 3.99, false},
                      GeneratorCase{"DifferenceTwentyBelowFrequency", 70, 500, 0, 50, true},
                      GeneratorCase{"DifferenceLessThanTwentyBelow", 69.99, 500, 0, 50, false},
                      GeneratorCase{"LowestFrequencyThatCanPass", 21, 31, 0, 1, true},
                      GeneratorCase{"From20FailsWhateverTheDifference", 20, 30, 0, 1, false},
                      GeneratorCase{"From20WithNegativeDifferences", 20, 30, -2, -1, false},
                      GeneratorCase{"HighestFrequency", 19990, 20000, 0, 50, true},
                      GeneratorCase{"AboveHighestFrequency", 19990, 20000.01, 0, 50, false},
                      GeneratorCase{"DifferenceFromZero", 100, 500, 0, 1, true},
                      GeneratorCase{"NegativeDifferenceFrom", 100, 500, -0.01, 1, false},
                      GeneratorCase{"WidestDifference", 20000 - 10, 20000, 0, 19970, true},
                      GeneratorCase{"FrequencyFromNotANumber", kNaN, 500, 0, 50, false},
                      GeneratorCase{"FrequencyToNotANumber", 100, kNaN, 0, 50, false},
                      GeneratorCase{"DifferenceFromNotANumber", 100, 500, kNaN, 50, false},
                      GeneratorCase{"DifferenceToNotANumber", 100, 500, 0, kNaN, false},
                      GeneratorCase{"FrequencyToInfinite", 100, kInf, 0, 50, false},
                      GeneratorCase{"DifferenceFromMinusInfinite", 100, 500, -kInf, 50, false}),
    [](const ::testing::TestParamInfo<GeneratorCase>& info) {
        return std::string(info.param.name);
    });

// --- all eight -------------------------------------------------------------

struct Change {
    int g, which;  // as Entry()
    double value;
};

struct ValidateAllCase {
    const char* name;
    std::vector<Change> changes;
    // Generator1Difference breaks a difference limit, yet 1063, the frequency-from edit, is what
    // gets the focus.
    int focus;  // edit that gets the focus; 0 when all pass
};

void PrintTo(const ValidateAllCase& c, std::ostream* os) { *os << c.name; }

class ValidateAll : public RangesDialog, public ::testing::WithParamInterface<ValidateAllCase> {};

TEST_P(ValidateAll, FirstFailingGeneratorGetsFocusAndWholeSelectionWithOneBeep)
{
    const ValidateAllCase& c = GetParam();
    // Written before the dialog opens, so the boxes show the failing values; ValidateAll() is then
    // called directly, without a click on OK.
    for (const Change& change : c.changes)
        dialog.m_limit[Entry(change.g, change.which)] = change.value;
    Run([&](DialogDriver& d) {
        // A known starting point: when all pass, the focus must still be on OK afterwards.
        d.Focus(IDOK);
        EXPECT_EQ(dialog.ValidateAll(), c.focus == 0 ? TRUE : FALSE);
        ProcessEvents();
        if (c.focus == 0) {
            EXPECT_EQ(d.FocusedId(), IDOK);
        } else {
            EXPECT_EQ(d.FocusedId(), c.focus);
            // Without this, an empty box with nothing selected would satisfy the next comparison.
            EXPECT_FALSE(d.Text(c.focus).empty());
            EXPECT_EQ(d.SelectedText(c.focus), d.Text(c.focus));
        }
    });
    // One beep even when two generators fail, so the check stops at the first.
    EXPECT_EQ(fakes.beep.calls.size(), c.focus == 0 ? 0u : 1u);
    EXPECT_TRUE(fakes.messageBox.calls.empty());
}

std::vector<ValidateAllCase> ValidateAllCases()
{
    // Generators7And2 lists generator 7 first, but the focus goes to 1004 of generator 2: what
    // counts is the order of the generators, not of the changes.
    std::vector<ValidateAllCase> cases = {
        {"AllPass", {}, 0},
        {"Generators3And5", {{2, 1, 105}, {4, 3, 90}}, 1005},
        {"Generator1Difference", {{0, 3, 0.5}}, 1063},
        {"Generator1FrequencyTo", {{0, 1, 20001}}, 1063},
        {"Generator8DifferenceFrom", {{7, 2, -1}}, 1031},
        {"Generators7And2", {{6, 0, 19}, {1, 1, 1}}, 1004},
    };
    // Every generator alone, failing on its difference.
    const char* names[8] = {"Only1", "Only2", "Only3", "Only4", "Only5", "Only6", "Only7", "Only8"};
    // A difference up to 100 Hz breaks the 20 Hz distance: generator 1 starts at 100 Hz and
    // generator 8 at 107 Hz, leaving 0 and 7 Hz. The names are string literals, so the pointers
    // stay valid after the array is gone.
    for (int g = 0; g < 8; ++g)
        cases.push_back({names[g], {{g, 3, 100}}, kFreqFromEdit[g]});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Dialog, ValidateAll, ::testing::ValuesIn(ValidateAllCases()),
                         [](const ::testing::TestParamInfo<ValidateAllCase>& info) {
                             return std::string(info.param.name);
                         });

// --- data exchange and sides ----------------------------------------------

TEST_F(RangesDialog, EditBoxesExchangeTheLimitBlockInEntryOrder)
{
    Run([&](DialogDriver& d) {
        for (int k = 0; k < 32; ++k)
            EXPECT_EQ(d.Text(kEditOfEntry[k]), platform::FormatDouble(dialog.m_limit[k])) << k;
        // Each box gets a number of its own, 1000 for entry 0 up to 1031 for entry 31, so two
        // boxes bound to each other's entries would show.
        for (int k = 0; k < 32; ++k)
            d.Type(kEditOfEntry[k], std::to_string(1000 + k));
        // These limits break the rule, since differences of over 1000 Hz are not 20 Hz below
        // frequencies of about as much. The exchange still succeeds: applying the rule is left to
        // ValidateAll().
        EXPECT_TRUE(dialog.UpdateData(TRUE));
        for (int k = 0; k < 32; ++k)
            EXPECT_EQ(dialog.m_limit[k], 1000 + k) << k;
    });
}

TEST_F(RangesDialog, OpeningShowsSidesAndOnlyAPlusOneIsLMinusPPlus)
{
    const std::int8_t sides[8] = {1, -1, 0, 2, 127, -128, 1, -1};
    // Replaces the fixture's sides before opening, when the radios are set. The bytes 0, 2, 127
    // and -128 have to show as minus, just like -1.
    std::copy(std::begin(sides), std::end(sides), dialog.m_side);
    Run([&](DialogDriver& d) {
        for (int g = 0; g < 8; ++g) {
            EXPECT_EQ(d.IsChecked(SidePlusRadio(g)), sides[g] == 1) << g;
            EXPECT_EQ(d.IsChecked(SideMinusRadio(g)), sides[g] != 1) << g;
        }
    });
}

TEST_F(RangesDialog, ReadSidesTakesPlusOneOnlyFromACheckedLMinusPPlus)
{
    Run([&](DialogDriver& d) {
        d.Click(SideMinusRadio(0));
        d.Click(SidePlusRadio(1));
        // The ID 0 lies outside the pair, so CheckRadioButton clears both radios and sets neither.
        dialog.CheckRadioButton(SidePlusRadio(2), SideMinusRadio(2), 0);  // neither checked
        // Each generator's pair is a group of its own.
        EXPECT_FALSE(d.IsChecked(SidePlusRadio(0)));
        EXPECT_TRUE(d.IsChecked(SideMinusRadio(0)));
        EXPECT_FALSE(d.IsChecked(SideMinusRadio(1)));
        dialog.ReadSides();
        // Generator 3 turns from +1 to -1 because neither of its radios is checked; generators 4
        // to 8 keep the fixture's alternating sides.
        const std::int8_t expected[8] = {-1, 1, -1, -1, 1, -1, 1, -1};
        for (int g = 0; g < 8; ++g)
            EXPECT_EQ(dialog.m_side[g], expected[g]) << g;
    });
}

// --- OK and Anuluj ---------------------------------------------------------

TEST_F(RangesDialog, OkTakesTypedLimitsAndClickedSides)
{
    const int result = Run([&](DialogDriver& d) {
        d.Type(1063, "150");
        d.Type(1064, Num("300.5"));
        d.Click(SideMinusRadio(0));
        d.Click(SidePlusRadio(7));
        d.Click(IDOK);
    });
    EXPECT_EQ(result, IDOK);
    // Generator 1 stores its frequency to in entry 0 and its frequency from in entry 1, so 150
    // from box 1063 lands behind 300.5 from box 1064.
    EXPECT_EQ(dialog.m_limit[1], 150);
    EXPECT_EQ(dialog.m_limit[0], 300.5);
    EXPECT_EQ(dialog.m_side[0], -1);
    EXPECT_EQ(dialog.m_side[7], 1);
    EXPECT_TRUE(fakes.beep.calls.empty());
}

TEST_F(RangesDialog, OkWithAFailingGeneratorBeepsFocusesAndStaysOpen)
{
    const int result = Run([&](DialogDriver& d) {
        d.Type(1021, "110");  // generator 4: 103 to 110 Hz, a range under 10 Hz
        d.Click(IDOK);
        ProcessEvents();
        EXPECT_TRUE(d.IsVisible());
        // The box typed into was 1021, the frequency to, but the focus goes to the frequency from.
        EXPECT_EQ(d.FocusedId(), 1006);
        EXPECT_EQ(d.SelectedText(1006), "103");
    });
    EXPECT_EQ(result, IDCANCEL);  // ended by the test's runner, not by OK
    EXPECT_EQ(fakes.beep.calls.size(), 1u);
}

TEST_F(RangesDialog, OkWithTextThatIsNoNumberShowsOneMessageAndNoBeep)
{
    const int result = Run([&](DialogDriver& d) {
        d.Type(1005, "sto");
        // 30 Hz is below the generator's difference limit of 50 Hz, so the rule would refuse it
        // with a beep. The text is converted first, and a failed conversion ends OK before the
        // rule is applied.
        d.Type(1063, "30");  // generator 1 fails too, but the message comes first
        d.Click(IDOK);
        ProcessEvents();
        EXPECT_TRUE(d.IsVisible());
        EXPECT_EQ(d.FocusedId(), 1005);
    });
    EXPECT_EQ(result, IDCANCEL);
    ASSERT_EQ(fakes.messageBox.calls.size(), 1u);
    EXPECT_EQ(fakes.messageBox.calls[0].text,
              "Wprowadź liczbę w polu „Generator 3, częstotliwość od”, z przecinkiem przed "
              "częścią dziesiętną (np. 12,5).");
    EXPECT_TRUE(fakes.beep.calls.empty());
}

TEST_F(RangesDialog, AnulujKeepsTheLimitsAndSidesTheDialogWasGiven)
{
    double before[32];
    std::copy(std::begin(dialog.m_limit), std::end(dialog.m_limit), before);
    const int result = Run([&](DialogDriver& d) {
        // 200 to 500 Hz would pass the rule, so it is Anuluj and not a refusal that keeps the old
        // limits.
        d.Type(1063, "200");
        d.Type(1071, "10");
        d.Click(SideMinusRadio(0));
        d.Click(platform::IDCANCEL);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_TRUE(std::equal(std::begin(before), std::end(before), dialog.m_limit));
    EXPECT_EQ(dialog.m_side[0], 1);
    EXPECT_TRUE(fakes.beep.calls.empty());
}

}  // namespace
}  // namespace sylmor::test
