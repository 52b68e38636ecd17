// SPDX-License-Identifier: GPL-3.0-or-later
// Data exchange between members and the controls of a running dialog.
#include "platform/DataExchange.h"

#include <gtest/gtest.h>

#include "RecordingDialog.h"
#include "platform/NumberText.h"
#include "platform/WinApp.h"
#include "platform/testing/DialogDriver.h"
#include "platform/testing/FakeServices.h"

namespace sylmor::platform::testing {
namespace {

// Exchange order: the double (10), the unsigned with its range (11), the check
// box (20), the static (40).
class DataExchange : public ::testing::Test {
protected:
    DataExchange()
    {
        SetAppName("sylmor-tests");
        dialog.exchange = [this](CDataExchange* pDX) {
            DDX_Text(pDX, 10, value);
            DDX_Text(pDX, 11, duration);
            DDV_MinMaxUInt(pDX, duration, 1, 999999);
            DDX_Check(pDX, 20, enabled);
            DDX_Text(pDX, 40, status);
        };
    }
    ~DataExchange() override { SelectClassicLocale(); }

    void Run(const std::function<void(DialogDriver&)>& steps) { RunModalWith(dialog, steps); }

    FakeServices fakes;
    RecordingDialog dialog{SmallTemplate()};
    double value = 0;
    UINT duration = 0;
    BOOL enabled = FALSE;
    std::string status;
};

TEST_F(DataExchange, LoadWritesMembersWithTheLocalesSeparator)
{
    Run([&](DialogDriver& d) {
        value = 12.5;
        duration = 30;
        enabled = 2;  // any nonzero value shows the mark
        status = "Nie gram.";
        EXPECT_TRUE(dialog.UpdateData(FALSE));
        EXPECT_EQ(d.Text(10), "12.5");
        EXPECT_EQ(d.Text(11), "30");
        EXPECT_TRUE(d.IsChecked(20));
        EXPECT_EQ(d.Text(40), "Nie gram.");
        SelectPolishLocale();
        value = 3 * 0.1;
        dialog.UpdateData(FALSE);
        EXPECT_EQ(d.Text(10), "0,3");
        value = 123.45;
        dialog.UpdateData(FALSE);
        EXPECT_EQ(d.Text(10), "123,45");
    });
    EXPECT_TRUE(fakes.messageBox.calls.empty());
}

TEST_F(DataExchange, SaveReadsADecimalCommaOncePolishIsSelected)
{
    Run([&](DialogDriver& d) {
        SelectPolishLocale();
        d.Type(10, "12,5");
        d.Type(11, "45");
        d.Click(20);
        EXPECT_TRUE(dialog.UpdateData(TRUE));
        EXPECT_DOUBLE_EQ(value, 12.5);
        EXPECT_EQ(duration, 45u);
        EXPECT_EQ(enabled, TRUE);
    });
    EXPECT_TRUE(fakes.messageBox.calls.empty());
}

TEST_F(DataExchange, FullStopUnderPolishFailsWithTheFrameworksMessageAndRefocuses)
{
    Run([&](DialogDriver& d) {
        value = 7;
        duration = 30;
        dialog.UpdateData(FALSE);
        SelectPolishLocale();
        d.Type(10, "12.5");
        d.Type(11, "60");
        d.Focus(20);
        EXPECT_FALSE(dialog.UpdateData(TRUE));
        ProcessEvents();
        EXPECT_EQ(value, 7);       // unchanged
        EXPECT_EQ(duration, 30u);  // not reached
        EXPECT_EQ(d.FocusedId(), 10);
        EXPECT_EQ(d.SelectedText(10), "12.5");
    });
    ASSERT_EQ(fakes.messageBox.calls.size(), 1u);
    const auto& call = fakes.messageBox.calls[0];
    EXPECT_EQ(call.owner, &dialog);
    EXPECT_EQ(call.caption, "sylmor-tests");
    EXPECT_EQ(call.text, "Wprowadź liczbę, z przecinkiem przed częścią dziesiętną (np. 12,5).");
    EXPECT_EQ(call.flags & MB_TYPEMASK, MB_OK);
}

TEST_F(DataExchange, FailureKeepsEarlierMembersNewAndLaterOnesOld)
{
    Run([&](DialogDriver& d) {
        status = "old";
        enabled = FALSE;
        d.Type(10, "99.25");
        d.Type(11, "");
        d.Click(20);
        dialog.SetDlgItemText(40, "new");
        EXPECT_FALSE(dialog.UpdateData(TRUE));
        EXPECT_DOUBLE_EQ(value, 99.25);
        EXPECT_EQ(enabled, FALSE);
        EXPECT_EQ(status, "old");
        EXPECT_TRUE(d.HasFocus(11));
    });
    ASSERT_EQ(fakes.messageBox.calls.size(), 1u);  // one message, at the first failure
}

struct RangeCase {
    const char* name;
    const char* text;
    bool ok;
    UINT stored;
};

class DurationRange : public DataExchange, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(DurationRange, OneToNineHundredNinetyNineThousandWithTheValueStoredEitherWay)
{
    Run([&](DialogDriver& d) {
        d.Type(10, "1");
        d.Type(11, GetParam().text);
        EXPECT_EQ(dialog.UpdateData(TRUE), GetParam().ok ? TRUE : FALSE);
        EXPECT_EQ(duration, GetParam().stored);
        if (!GetParam().ok) {
            EXPECT_TRUE(d.HasFocus(11));
        }
    });
    if (GetParam().ok) {
        EXPECT_TRUE(fakes.messageBox.calls.empty());
    } else {
        ASSERT_EQ(fakes.messageBox.calls.size(), 1u);
        EXPECT_EQ(fakes.messageBox.calls[0].text,
                  "Wprowadź liczbę całkowitą z zakresu od 1 do 999999.");
    }
}

INSTANTIATE_TEST_SUITE_P(Values, DurationRange,
                         ::testing::Values(RangeCase{"Zero", "0", false, 0},
                                           RangeCase{"One", "1", true, 1},
                                           RangeCase{"Largest", "999999", true, 999999},
                                           RangeCase{"Million", "1000000", false, 1000000}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DataExchange, NonNumberInTheUnsignedBoxHasItsOwnMessage)
{
    Run([&](DialogDriver& d) {
        d.Type(10, "1");
        dialog.SetDlgItemText(11, "-5");
        EXPECT_FALSE(dialog.UpdateData(TRUE));
    });
    ASSERT_EQ(fakes.messageBox.calls.size(), 1u);
    EXPECT_NE(fakes.messageBox.calls[0].text.find("liczbę całkowitą"), std::string::npos);
}

TEST_F(DataExchange, TypedTextSurvivesALoadOnlyWhenNothingIsWritten)
{
    // A load writes every member, so a number typed but not read is replaced.
    Run([&](DialogDriver& d) {
        duration = 30;
        d.Type(11, "77");
        dialog.UpdateData(FALSE);
        EXPECT_EQ(d.Text(11), "30");
    });
}

// A static's "&&" shows as "&". The Win32 window text keeps both, as the
// program wrote it; the Qt label holds what it shows.
#ifdef _WIN32
constexpr const char* kShownAmpersand = "A&&B";
#else
constexpr const char* kShownAmpersand = "A&B";
#endif

TEST_F(DataExchange, LoadLeavesControlsThatShowTheirValueAlreadyAsTheyAre)
{
    // The countdown writes the whole window every second: the box being
    // edited keeps its selection, and a static follows only real changes.
    Run([&](DialogDriver& d) {
        value = 12.5;
        status = "A&&B";
        dialog.UpdateData(FALSE);
        dialog.GotoDlgCtrl(dialog.GetDlgItem(10));  // selects the whole text
        ASSERT_EQ(d.SelectedText(10), "12.5");
        dialog.UpdateData(FALSE);
        EXPECT_EQ(d.SelectedText(10), "12.5");
        EXPECT_EQ(d.Text(40), kShownAmpersand);
        status = "AB";
        value = 7;
        dialog.UpdateData(FALSE);
        EXPECT_EQ(d.Text(40), "AB");
        EXPECT_EQ(d.Text(10), "7");
        status = "A&&B";
        dialog.UpdateData(FALSE);
        EXPECT_EQ(d.Text(40), kShownAmpersand);
    });
}

// A box that reads the window when it is left, as the duration box does: a
// refused entry is reported once and the focus goes back, with no second
// report from the control that had taken the focus meanwhile.
class ReadOnLeave : public RecordingDialog {
public:
    ReadOnLeave() : RecordingDialog(SmallTemplate())
    {
        exchange = [this](CDataExchange* pDX) {
            DDX_Text(pDX, 10, first);
            DDX_Text(pDX, 11, duration);
            DDV_MinMaxUInt(pDX, duration, 1, 999999);
        };
        MapCommandRange(EN_KILLFOCUS, 10, 11, &ReadOnLeave::OnLeave);
    }
    double first = 0;
    UINT duration = 30;
    int leaves = 0;

private:
    void OnLeave(UINT)
    {
        ++leaves;
        UpdateData(TRUE);
    }
};

TEST(DataExchangeOnLeave, RefusedEntryIsReportedOnceAndKeepsTheFocus)
{
    FakeServices fakes;
    ReadOnLeave dialog;
    RunModalWith(dialog, [&](DialogDriver& d) {
        d.Type(11, "0");
        d.Focus(20);
        EXPECT_EQ(dialog.duration, 0u);
        EXPECT_TRUE(d.HasFocus(11));
        ProcessEvents(20);
        EXPECT_EQ(fakes.messageBox.calls.size(), 1u);
        d.Focus(10);  // leaving again reports again
        EXPECT_EQ(fakes.messageBox.calls.size(), 2u);
        EXPECT_TRUE(d.HasFocus(11));
    });
    EXPECT_EQ(dialog.leaves, 3);  // box 10, where the focus started, then box 11 twice
}

TEST(DataExchangeWithoutWindow, DoesNothingAndSucceeds)
{
    FakeServices fakes;
    RecordingDialog dialog{SmallTemplate()};
    double value = 5;
    dialog.exchange = [&](CDataExchange* pDX) { DDX_Text(pDX, 10, value); };
    EXPECT_TRUE(dialog.UpdateData(TRUE));
    EXPECT_EQ(value, 5);
    EXPECT_TRUE(fakes.messageBox.calls.empty());
}

}  // namespace
}  // namespace sylmor::platform::testing
