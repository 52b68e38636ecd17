// SPDX-License-Identifier: GPL-3.0-or-later
// "Ustawienia" in the main window: what the dialog is given, and what "OK"
// and "Anuluj" do to the sliders, the values, the sides and the voices.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <ostream>

#include "SettingsTestSupport.h"
#include "app/ToneDlg.h"
#include "files/ProgrammeFile.h"
#include "files/RangeFile.h"
#include "platform/files/StoredFiles.h"
#include "platform/testing/DialogDriver.h"

namespace sylmor::test {
namespace {

namespace fs = std::filesystem;
using platform::FALSE;
using platform::IDCANCEL;
using platform::IDOK;
using platform::TRUE;
using platform::testing::DialogDriver;
using platform::testing::OnNextModal;
using platform::testing::RunModalWith;

constexpr int kSettingsButton = res::IDC_SETTINGS;
constexpr int kFreqSlider1 = res::kGeneratorIds[0].freqSlider;
constexpr int kDiffSlider1 = res::kGeneratorIds[0].diffSlider;
constexpr int kFreqEdit1 = res::kGeneratorIds[0].freqEdit;
constexpr int kDiffEdit1 = res::kGeneratorIds[0].diffEdit;

// --- back from hertz to slider units ---------------------------------------

struct UnitsCase {
    const char* name;
    double hertz;
    // 10 for frequencies, whose sliders count in 0.1 Hz, and 100 for differences, which count in
    // 0.01 Hz; the product with `hertz` is rounded to the nearest unit.
    double unitsPerHertz;
    std::uint32_t units;
};

void PrintTo(const UnitsCase& c, std::ostream* os)
{
    *os << c.name << " (" << c.hertz << " Hz x " << c.unitsPerHertz << ")";
}

class SliderUnits : public ::testing::TestWithParam<UnitsCase> {};

TEST_P(SliderUnits, NearestUnitAndDefinedForEveryDouble)
{
    const UnitsCase& c = GetParam();
    EXPECT_EQ(SliderUnitsFromHertz(c.hertz, c.unitsPerHertz), c.units);
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
// 4294967295, the ceiling that results are held to. Converting a double outside the range of the
// integer type is undefined in C++, so NaN, the infinities, negative and huge values need an
// answer before the cast.
constexpr std::uint32_t kMaxUnits = std::numeric_limits<std::uint32_t>::max();

// Truncation would turn 0.29 x 100 into 28, and 123.45 x 10 = 1234.5 shows that a half goes up, to
// 1235. 429496729.5 x 10 is exactly the largest unit, 4294967295, and one more in the last case
// must stop there rather than wrap to 0.
INSTANTIATE_TEST_SUITE_P(
    Conversion, SliderUnits,
    ::testing::Values(UnitsCase{"ShownJustBelowTheUnit", 0.29, 100.0, 29},  // 28.999999999999996
                      UnitsCase{"TypedBetweenUnitsGoesToTheNearer", 123.44, 10.0, 1234},
                      UnitsCase{"TypedHalfwayGoesUp", 123.45, 10.0, 1235},
                      UnitsCase{"Zero", 0.0, 10.0, 0}, UnitsCase{"NegativeIsZero", -5.0, 10.0, 0},
                      UnitsCase{"NotANumberIsZero", kNaN, 100.0, 0},
                      UnitsCase{"MinusInfinityIsZero", -kInf, 10.0, 0},
                      UnitsCase{"InfinityIsTheLargest", kInf, 10.0, kMaxUnits},
                      UnitsCase{"HugeIsTheLargest", 1e300, 100.0, kMaxUnits},
                      UnitsCase{"LargestThatFits", 429496729.5, 10.0, kMaxUnits},
                      UnitsCase{"JustBelowTheLargest", 429496729.4, 10.0, kMaxUnits - 1},
                      UnitsCase{"OneBeyondThirtyTwoBits", 4294967296.0, 1.0, kMaxUnits}),
    [](const ::testing::TestParamInfo<UnitsCase>& info) { return std::string(info.param.name); });

// The dialog shows limit x unit as edit text and reads that text back; every
// limit a slider can have must survive the trip unchanged.
TEST(SliderUnitsThroughEditText, EveryFrequencyAndDifferenceLimitComesBackUnchanged)
{
    // Box text uses the decimal comma in this locale. The setting outlasts the test, so the last
    // line selects the classic one for the tests that follow.
    platform::SelectPolishLocale();
    // Does what opening and confirming the dialog does to one limit: 29 units become 0.29 Hz, the
    // text "0,29", again 0.29 and, as 0.29 x 100 falls just short of 29, the nearest unit 29.
    const auto trip = [](std::uint32_t limit, double unit, double unitsPerHertz) {
        double shown = 0;
        EXPECT_TRUE(platform::ParseDouble(platform::FormatDouble(limit * unit), shown));
        return SliderUnitsFromHertz(shown, unitsPerHertz);
    };
    // Counted instead of expected one by one: the two loops run through about 2.2 million limits,
    // and a fault could otherwise print a message for each.
    int wrong = 0;
    for (std::uint32_t limit = 0; limit <= 200000; ++limit)
        wrong += trip(limit, 0.1, 10.0) != limit;
    EXPECT_EQ(wrong, 0) << "frequency limits";
    wrong = 0;
    for (std::uint32_t limit = 0; limit <= 1998000; ++limit)
        wrong += trip(limit, 0.01, 100.0) != limit;
    EXPECT_EQ(wrong, 0) << "difference limits";
    platform::SelectClassicLocale();
}

// --- the main window -------------------------------------------------------

class Settings : public SettingsEnvironment {
protected:
    Settings()
    {
        // No default programme may find its way in from the working folder.
        folder = fs::temp_directory_path() /
                 ("sylmor-settings-" +
                  std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(folder);
        previous = fs::current_path();
        fs::current_path(folder);
        app.m_pMainWnd = &main;
    }
    ~Settings() override
    {
        // Leaves the folder before deleting it, since Windows does not remove the current
        // directory of a running process, and later tests need a working folder that exists.
        fs::current_path(previous);
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    // Runs the main window: `before`, then "Ustawienia" with `inDialog` run
    // inside the range dialog, then `after`, all while the window is open.
    void OpenSettings(const std::function<void(DialogDriver&)>& before,
                      const std::function<void(DialogDriver&)>& inDialog,
                      const std::function<void(DialogDriver&)>& after)
    {
        // The click below opens the range dialog modally and returns when that dialog has ended,
        // so `after` sees the finished result.
        RunModalWith(main, [&](DialogDriver& d) {
            // `before` may be empty, and calling an empty std::function throws; `inDialog` and
            // `after` have to be given.
            if (before)
                before(d);
            // Cleared after the window has opened and `before` has run, as either may mark voices.
            // What is set afterwards comes from the settings command.
            std::fill(std::begin(main.m_voiceDirty), std::end(main.m_voiceDirty), 0);
            main.m_regen = 0;
            // Has to be registered first, because the click does not return while the range dialog
            // is open.
            OnNextModal(inDialog);
            d.Click(kSettingsButton);
            after(d);
        });
    }

    // Sets limits in the main window as a programme load would.
    void SetLimits(const std::uint32_t (&min)[16], const std::uint32_t (&max)[16])
    {
        // Even indexes are frequencies in 0.1 Hz, odd ones differences in 0.01 Hz, two for each
        // generator. The slider ranges are applied before the positions, since a position has to
        // be worked out within its new range, and the last call shows the values in the boxes.
        std::copy(std::begin(min), std::end(min), main.m_rangeMin);
        std::copy(std::begin(max), std::end(max), main.m_rangeMax);
        main.ApplySliderRanges();
        main.SyncSlidersFromValues();
        main.UpdateData(FALSE);
    }

    fs::path folder, previous;
    // Declared before `main`, so it is constructed first and destroyed last: the application
    // object still exists while the window goes.
    platform::CWinApp app{"sylmor-tests"};
    CToneDlg main;
};

TEST_F(Settings, DialogOpensWithTheLimitsInHertzAndTheSidesOverADisabledWindow)
{
    OpenSettings(
        [&](DialogDriver&) {
            std::uint32_t min[16], max[16];
            for (int r = 0; r < 16; ++r) {
                // 100 to 500 Hz for each frequency and 0 to 50 Hz for each difference. The lines
                // below change three of them: in the boxes 1234 becomes "123,4", 29 becomes "0,29"
                // and 4971 becomes "49,71".
                min[r] = r % 2 ? 0 : 1000;
                max[r] = 5000;
            }
            min[0] = 1234;
            min[1] = 29;
            max[15] = 4971;
            SetLimits(min, max);
            main.m_side[3] = -1;
        },
        [&](DialogDriver& r) {
            EXPECT_FALSE(main.IsWindowEnabled());
            EXPECT_EQ(r.Title(), "Zakresy suwaków");
            EXPECT_EQ(r.Text(1063), "123,4");
            EXPECT_EQ(r.Text(1064), "500");
            EXPECT_EQ(r.Text(1065), "0,29");
            EXPECT_EQ(r.Text(1066), "50");
            EXPECT_EQ(r.Text(1005), "100");
            EXPECT_EQ(r.Text(1071), "49,71");
            for (int g = 0; g < 8; ++g)
                EXPECT_EQ(r.IsChecked(SidePlusRadio(g)), g != 3) << g;
            r.Click(IDCANCEL);
        },
        [&](DialogDriver&) { EXPECT_TRUE(main.IsWindowEnabled()); });
}

TEST_F(Settings, OkSetsTheSliderLimitsAndPullsValuesOutsideThemIn)
{
    OpenSettings(
        {},  // the built-in defaults: 500 Hz and 0 Hz everywhere
        [&](DialogDriver& r) {
            r.Type(1063, "150");
            r.Type(1064, "300");
            r.Type(1065, "2");
            r.Type(1066, Num("20.5"));
            r.Type(1011, "600");  // generator 5: 500 Hz lies below
            r.Type(1023, "1000");
            r.Click(IDOK);
        },
        [&](DialogDriver& d) {
            EXPECT_EQ(main.m_rangeMin[0], 1500u);
            EXPECT_EQ(main.m_rangeMax[0], 3000u);
            EXPECT_EQ(main.m_rangeMin[1], 200u);
            EXPECT_EQ(main.m_rangeMax[1], 2050u);
            EXPECT_EQ(main.m_rangeMin[8], 6000u);
            EXPECT_EQ(main.m_rangeMax[8], 10000u);
            EXPECT_EQ(d.SliderMinimum(kFreqSlider1), 1500);
            EXPECT_EQ(d.SliderMaximum(kFreqSlider1), 3000);
            // A twentieth of the new span: (3000 - 1500) / 20 = 75.
            EXPECT_EQ(d.SliderPageStep(kFreqSlider1), 75);
            EXPECT_EQ(d.SliderMinimum(kDiffSlider1), 200);
            EXPECT_EQ(d.SliderMaximum(kDiffSlider1), 2050);

            // 500 Hz lies above the new highest limit of 300 Hz and is lowered to it; the
            // difference of 0 Hz is raised to 2 Hz and generator 5 to 600 Hz.
            EXPECT_EQ(main.m_freq[0], 3000 * 0.1);
            EXPECT_EQ(main.m_diff[0], 200 * 0.01);
            EXPECT_EQ(main.m_freq[4], 6000 * 0.1);
            EXPECT_EQ(main.m_freq[1], 500.0);  // inside its limits: kept
            EXPECT_EQ(main.m_volume[0], 50);
            // Pulled in before the thumbs and boxes were brought into line.
            EXPECT_EQ(main.m_freqEdit[0], main.m_freq[0]);
            EXPECT_EQ(d.Text(kFreqEdit1), "300");
            EXPECT_EQ(d.Text(kDiffEdit1), "2");
            // The slider runs upside down: its position is minimum + maximum - value, here 1500 +
            // 3000 - 3000 = 1500, and for the difference 200 + 2050 - 200 = 2050.
            EXPECT_EQ(d.SliderPos(kFreqSlider1), 1500);  // top: the highest value
            EXPECT_EQ(d.SliderPos(kDiffSlider1), 2050);  // bottom: the lowest
        });
}

TEST_F(Settings, OkTakesTheSidesOverAndMarksEveryVoiceForANewTable)
{
    OpenSettings([&](DialogDriver&) { main.m_side[3] = -1; },
                 [&](DialogDriver& r) {
                     r.Click(SideMinusRadio(1));
                     r.Click(SidePlusRadio(3));
                     r.Click(IDOK);
                 },
                 [&](DialogDriver&) {
                     const std::int8_t expected[8] = {1, -1, 1, 1, 1, 1, 1, 1};
                     for (int g = 0; g < 8; ++g)
                         EXPECT_EQ(main.m_side[g], expected[g]) << g;
                     for (int v = 0; v < 16; ++v)
                         EXPECT_EQ(main.m_voiceDirty[v], 1) << v;
                     EXPECT_EQ(main.m_regen, 1);
                 });
}

TEST_F(Settings, ConfirmingUnchangedKeepsEveryLimitAndStillMarksEveryVoice)
{
    // Limits whose hertz are no exact doubles, 0.29 Hz among them.
    const std::uint32_t min[16] = {1234, 29,  211,  0, 1003, 57, 7777, 58,
                                   1111, 113, 3333, 1, 9999, 35, 1500, 14};
    // Each generator has to pass the rule, or OK would refuse. Generator 2 sits right on its edge:
    // 21.1 to 31.1 Hz spans 10 Hz and 0 to 1 Hz spans 1 Hz. Generator 4 reaches the highest
    // frequency, 200000 units or 20000 Hz.
    const std::uint32_t max[16] = {5000, 4971, 311,  100,  199999, 5757, 200000, 1058,
                                   2229, 999,  4444, 1001, 19999,  6703, 123457, 128};
    OpenSettings([&](DialogDriver&) { SetLimits(min, max); },
                 [&](DialogDriver& r) { r.Click(IDOK); },
                 [&](DialogDriver&) {
                     for (int r = 0; r < 16; ++r) {
                         EXPECT_EQ(main.m_rangeMin[r], min[r]) << r;
                         EXPECT_EQ(main.m_rangeMax[r], max[r]) << r;
                     }
                     for (int v = 0; v < 16; ++v)
                         EXPECT_EQ(main.m_voiceDirty[v], 1) << v;
                     EXPECT_EQ(main.m_regen, 1);
                 });
    EXPECT_TRUE(fakes.beep.calls.empty());
}

TEST_F(Settings, AnulujLeavesLimitsSidesValuesAndVoicesAlone)
{
    std::uint32_t min[16], max[16];
    OpenSettings(
        [&](DialogDriver&) {
            std::copy(std::begin(main.m_rangeMin), std::end(main.m_rangeMin), min);
            std::copy(std::begin(main.m_rangeMax), std::end(main.m_rangeMax), max);
        },
        [&](DialogDriver& r) {
            r.Type(1063, "150");
            r.Type(1064, "300");
            r.Click(SideMinusRadio(0));
            r.Click(IDCANCEL);
        },
        [&](DialogDriver& d) {
            EXPECT_TRUE(std::equal(std::begin(min), std::end(min), main.m_rangeMin));
            EXPECT_TRUE(std::equal(std::begin(max), std::end(max), main.m_rangeMax));
            EXPECT_EQ(main.m_side[0], 1);
            // Would be 300 Hz, the highest limit typed, if the limits had been taken over.
            EXPECT_EQ(main.m_freq[0], 500.0);
            EXPECT_EQ(d.SliderMinimum(kFreqSlider1), 1000);
            for (int v = 0; v < 16; ++v)
                EXPECT_EQ(main.m_voiceDirty[v], 0) << v;
            EXPECT_EQ(main.m_regen, 0);
        });
}

// A range file named on the command line comes up in the dialog at start,
// after the window has read its default programme as usual; OK takes it over.
TEST_F(Settings, RangeFileNamedAtStartOpensInTheDialog)
{
    // The default programme gets limits unlike the built-in ones and unlike the range file's, and
    // 222 Hz for generator 4 as a mark that it was loaded.
    ProgrammeRecord p = CaptureProgramme(main);
    for (int r = 0; r < 16; ++r) {
        p.rangeMin[r] = 0;
        p.rangeMax[r] = 9000;
    }
    p.freq[3] = 222.0;
    // A relative path: the constructor has made the test's own folder the current one, where the
    // window looks for this file at start.
    ASSERT_TRUE(WriteProgramme("default.syl", p).Ok());
    RangeRecord ranges;
    FillPassingLimits(ranges.limit);
    std::fill(std::begin(ranges.side), std::end(ranges.side), 1);
    ranges.side[2] = -1;
    // Upper-case letters in the extension: the name must be recognised as a range file all the
    // same.
    ASSERT_TRUE(WriteRanges("Zakresy.RNG", ranges).Ok());
    main.m_startupFile = "Zakresy.RNG";

    // Without this flag a dialog that never opened would skip the checks in the callback
    // unnoticed.
    bool shown = false;
    OnNextModal([&](DialogDriver& r) {
        shown = true;
        EXPECT_EQ(r.Title(), "Zakresy suwaków");
        EXPECT_EQ(main.m_freq[3], 222.0);  // the default programme came first
        EXPECT_EQ(r.Text(1063), "100");
        EXPECT_EQ(r.Text(1064), "500");
        EXPECT_EQ(r.Text(1071), "50");
        EXPECT_TRUE(r.IsChecked(SideMinusRadio(2)));
        r.Click(IDOK);
    });
    RunModalWith(main, [&](DialogDriver&) {
        EXPECT_TRUE(shown);
        // The default programme had set 0 here; 100 Hz x 10 from the range file replaces it. Index
        // 14 below is generator 8's frequency, 107 Hz or 1070 units.
        EXPECT_EQ(main.m_rangeMin[0], 1000u);
        EXPECT_EQ(main.m_rangeMax[0], 5000u);
        EXPECT_EQ(main.m_rangeMin[14], 1070u);
        EXPECT_EQ(main.m_rangeMax[15], 5000u);
        EXPECT_EQ(main.m_side[2], -1);
        EXPECT_EQ(main.m_side[1], 1);
        EXPECT_EQ(main.m_freq[3], 222.0);
    });
    EXPECT_TRUE(fakes.messageBox.calls.empty());
}

TEST_F(Settings, UnreadableRangeFileNamedAtStartIsReportedAndNoDialogOpens)
{
    main.m_startupFile = "brak.rng";
    RunModalWith(main, [&](DialogDriver&) {
        // Runs pending events, so that the start file has been dealt with before the checks.
        platform::testing::ProcessEvents(50);
        ASSERT_EQ(fakes.messageBox.calls.size(), 1u);
        EXPECT_EQ(fakes.messageBox.calls[0].text, "Nie mogę otworzyć pliku !");
        EXPECT_EQ(fakes.messageBox.calls[0].caption, "Uwaga !!!");
        EXPECT_EQ(main.m_rangeMin[0], 1000u);  // the built-in setting
        // An open range dialog would have disabled the window.
        EXPECT_TRUE(main.IsWindowEnabled());
    });
}

}  // namespace
}  // namespace sylmor::test
