// SPDX-License-Identifier: GPL-3.0-or-later
// Dialogs built from templates: layout, focus, keys, commands, window menu.
#include "platform/Dialog.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "RecordingDialog.h"
#include "platform/DialogUnits.h"
#include "platform/testing/DialogDriver.h"
#include "platform/testing/FakeServices.h"
#include "res/Resources.h"

namespace sylmor::platform::testing {
namespace {

// Brings dialogs up modally and works them from inside their own message loop, then checks what
// the user would see and which handlers ran. A test builds a RecordingDialog, hands it to
// RunModalWith with a lambda of steps, and the DialogDriver passed to that lambda presses keys,
// clicks and reads the controls. The dialog logs its commands, scrolls and handler calls as
// strings in events, so order is checked by comparing that log. Tests on the program's own
// templates need the resource table, which this fixture installs before the test body and takes
// away afterwards; the others pass SmallTemplate() straight to the dialog.
class ResourcesInstalled : public ::testing::Test {
protected:
    ResourcesInstalled() { SetResources(&res::Resources()); }
    ~ResourcesInstalled() override { SetResources(nullptr); }
    // Members are built before the constructor body and destroyed after the destructor body, so
    // the fakes are in place both when the resource table is set and when it is cleared.
    FakeServices fakes;
};

using MainWindowLayout = ResourcesInstalled;

// Expected places are computed from the template with the units the running dialog reports, so the
// test holds for whatever font the platform gives it.
TEST_F(MainWindowLayout, EveryControlAtItsTemplatePlaceInPixels)
{
    RecordingDialog dialog(res::IDD_MAIN);
    const DialogTemplate& t = res::MainDialog();
    RunModalWith(dialog, [&](DialogDriver& d) {
        const BaseUnits u = d.Units();
        // A hard stop, because with units of zero both sides of the comparisons below could come
        // out as zero and agree. Inside a lambda ASSERT leaves just the lambda; the test goes on
        // after RunModalWith.
        ASSERT_GT(u.cx, 3);
        ASSERT_GT(u.cy, 8);
        EXPECT_EQ(d.ClientWidth(), DialogUnitsToPixelsX(407, u));
        EXPECT_EQ(d.ClientHeight(), DialogUnitsToPixelsY(242, u));
        int checked = 0;
        for (const ControlTemplate& c : t.controls) {
            // IDC_STATIC is the id that labels share, so it cannot pick out one control to look
            // up.
            if (c.id == IDC_STATIC)
                continue;
            ASSERT_TRUE(d.HasControl(c.id)) << c.id;
            EXPECT_EQ(d.Geometry(c.id), DialogUnitsToPixels(c.x, c.y, c.cx, c.cy, u)) << c.id;
            ++checked;
        }
        // Guards against a loop that passes because it compared too little: eight times seven
        // controls plus nine more makes 65 with an id of their own. Adding such a control to the
        // main template means changing this sum.
        EXPECT_EQ(checked, 8 * 7 + 9);
        EXPECT_EQ(d.Title(), "Sylmor 1.0");
        EXPECT_FALSE(d.IsResizable());
        EXPECT_FALSE(d.HasMaximizeButton());
        EXPECT_FALSE(d.IsEnabled(res::IDC_STOP));
        EXPECT_TRUE(d.IsEnabled(IDOK));
        EXPECT_EQ(d.Text(res::IDC_REMAINING), "00:00");
        EXPECT_EQ(d.Text(res::kGeneratorIds[0].enable), "Włącz");
    });
}

// The expected order is read from the template itself, so moving a control there moves it here
// too. What is pinned down by name is the start: the first generator's check box, then its
// frequency slider after one Tab.
TEST_F(MainWindowLayout, TabOrderIsTheTemplateOrderAndFocusStartsAtTheFirstCheckBox)
{
    RecordingDialog dialog(res::IDD_MAIN);
    RunModalWith(dialog, [&](DialogDriver& d) {
        std::vector<int> expected;
        for (const ControlTemplate& c : res::MainDialog().controls)
            if (c.style & ControlStyle::TabStop)
                expected.push_back(c.id);
        EXPECT_EQ(d.TabOrder(), expected);
        EXPECT_EQ(d.FocusedId(), res::kGeneratorIds[0].enable);
        d.Press(Key::Tab);
        EXPECT_EQ(d.FocusedId(), res::kGeneratorIds[0].freqSlider);
    });
}

// Enter in an edit is passed on to the default button and so reaches OnOK. This RecordingDialog
// does not have okCloses set, so OnOK is logged and the window stays up.
TEST_F(MainWindowLayout, EnterInAGeneratorEditPressesPlayAndKeepsTheWindowOpen)
{
    RecordingDialog dialog(res::IDD_MAIN);
    RunModalWith(dialog, [&](DialogDriver& d) {
        d.PressOn(res::kGeneratorIds[4].diffEdit, Key::Enter);
        EXPECT_EQ(dialog.events.back(), "OnOK");
        EXPECT_TRUE(d.IsVisible());
    });
}

TEST_F(MainWindowLayout, WindowMenuHasCloseAndMinimiseAndTheAppendedEntry)
{
    RecordingDialog dialog(res::IDD_MAIN);
    // onInit runs while the dialog is being initialised, before the driver's steps, so the steps
    // already find the menu extended.
    dialog.onInit = [&] {
        CMenu* menu = dialog.GetSystemMenu(FALSE);
        ASSERT_NE(menu, nullptr);
        std::string about;
        ASSERT_TRUE(LoadString(res::IDS_ABOUTBOX, about));
        EXPECT_TRUE(menu->AppendMenu(MF_SEPARATOR));
        EXPECT_TRUE(menu->AppendMenu(MF_STRING, res::IDM_ABOUTBOX, about));
    };
    RunModalWith(dialog, [&](DialogDriver& d) {
        auto entries = d.WindowMenu();
        // Four is the least that can be there: close, minimise, the separator and the appended
        // entry. The check also keeps the size() - 2 below from wrapping round.
        ASSERT_GE(entries.size(), 4u);
        // The text comes from the string resource and 16 is the id given as IDM_ABOUTBOX; appended
        // entries must stay last, behind the system's own.
        EXPECT_EQ(entries.back(), (std::pair<std::string, UINT>{"&O programie...", 16}));
        EXPECT_EQ(entries[entries.size() - 2].second, 0u);  // the separator
#ifdef _WIN32
        // The system's own entries, in the system's language.
        const std::string closeText = "";
#else
        const std::string closeText = "Zamknij";
#endif
        bool close = false, minimise = false;
        for (const auto& [text, id] : entries) {
            // Close has to match by id and by text, minimise by id alone. The flags are collected
            // over the whole menu because the place of the system's entries is not fixed here.
            close |= id == SC_CLOSE && !text.empty() && text.find(closeText) != std::string::npos;
            minimise |= id == SC_MINIMIZE;
        }
        EXPECT_TRUE(close);
        EXPECT_TRUE(minimise);

        // An appended entry arrives as a system command carrying its own id, which is why the log
        // reads "syscommand 16" and not "command 16".
        EXPECT_TRUE(d.ChooseWindowMenu(16));
        EXPECT_EQ(dialog.events.back(), "syscommand 16");
        EXPECT_TRUE(d.IsVisible());  // the default processing ignores it

        EXPECT_FALSE(dialog.IsIconic());
        EXPECT_TRUE(d.ChooseWindowMenu(SC_MINIMIZE));
        EXPECT_TRUE(dialog.IsIconic());
        EXPECT_FALSE(d.ChooseWindowMenu(SC_MINIMIZE));  // disabled while minimised
        // Restoring brings the window back from the minimised state, so the dialog is left open
        // and normal for the end of the run.
        EXPECT_TRUE(d.ChooseWindowMenu(SC_RESTORE));
        EXPECT_FALSE(dialog.IsIconic());
    });
}

// An id with no template makes DoModal return -1 without showing anything. RunModalWith must turn
// that into a test failure, and EXPECT_NONFATAL_FAILURE passes when exactly one such failure with
// the given text is reported.
TEST_F(ResourcesInstalled, UnknownTemplateDoesNotRun)
{
    RecordingDialog dialog(4242);
    EXPECT_EQ(dialog.DoModal(), -1);
    // Steps for a dialog that cannot come up would test nothing: that fails.
    EXPECT_NONFATAL_FAILURE(RunModalWith(dialog, [](DialogDriver&) {}), "DoModal gave -1");
}

TEST_F(ResourcesInstalled, AboutBoxShowsItsTextAndClosesWithOk)
{
    RecordingDialog about(res::IDD_ABOUTBOX);
    // Lets OnOK end the dialog. Without it Enter would be logged and the box would stay open, as
    // in the generator edit test above.
    about.okCloses = true;
    int result = RunModalWith(about, [&](DialogDriver& d) {
        EXPECT_EQ(d.Title(), "O Sylmoru");
        d.Press(Key::Enter);
    });
    EXPECT_EQ(result, IDOK);
}

// The ways a user cancels: each reaches OnCancel and ends the dialog.
struct CancelCase {
    const char* name;
    // Runs as the driver's steps, with the dialog already open and control 10 focused.
    std::function<void(DialogDriver&)> act;
    // True where the way out passes through the window menu's close command before OnCancel, false
    // where a key or button reaches OnCancel directly.
    bool viaSystemCommand;
};

class CancelTest : public ::testing::TestWithParam<CancelCase> {
protected:
    FakeServices fakes;
};

TEST_P(CancelTest, EndsWithIdCancelThroughOnCancel)
{
    RecordingDialog dialog(SmallTemplate());
    int result = RunModalWith(dialog, [&](DialogDriver& d) {
        // Puts the focus in an edit first, so a case that presses a key without naming a control
        // presses it there.
        d.Focus(10);
        GetParam().act(d);
    });
    EXPECT_EQ(result, IDCANCEL);
    ASSERT_FALSE(dialog.events.empty());
    // OnCancel has to be the last entry: for the close box the system command is logged first and
    // leads to it.
    EXPECT_EQ(dialog.events.back(), "OnCancel");
    // 61536 is SC_CLOSE (0xF060) in decimal, the form in which the dialog logs system commands.
    // The search covers the whole log because the command comes before OnCancel.
    bool sawClose = std::find(dialog.events.begin(), dialog.events.end(), "syscommand 61536") !=
                    dialog.events.end();
    EXPECT_EQ(sawClose, GetParam().viaSystemCommand);
}

// The last lambda turns the name into part of the test's name, so names must be unique and hold
// just letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Ways, CancelTest,
    ::testing::Values(
        CancelCase{"EscapeInAnEdit", [](DialogDriver& d) { d.Press(Key::Escape); }, false},
        CancelCase{"EscapeOnTheSlider", [](DialogDriver& d) { d.PressOn(30, Key::Escape); }, false},
        CancelCase{"CancelButton", [](DialogDriver& d) { d.Click(IDCANCEL); }, false},
        CancelCase{"EnterOnFocusedCancelButton",
                   [](DialogDriver& d) { d.PressOn(IDCANCEL, Key::Enter); }, false},
        CancelCase{"CloseBox", [](DialogDriver& d) { d.CloseBox(); }, true},
        CancelCase{"WindowMenuClose", [](DialogDriver& d) { d.ChooseWindowMenu(SC_CLOSE); }, true}),
    [](const auto& info) { return std::string(info.param.name); });

class SmallDialog : public ::testing::Test {
protected:
    FakeServices fakes;
    // Declared after the fakes, so it is created once they are installed and destroyed before they
    // go.
    RecordingDialog dialog{SmallTemplate()};
};

TEST_F(SmallDialog, EnterFromAnEditGoesToTheDefaultButtonUnlessItIsDisabled)
{
    RunModalWith(dialog, [&](DialogDriver& d) {
        d.Type(11, "abc");
        d.Press(Key::Enter);
        EXPECT_EQ(dialog.events.back(), "OnOK");
        dialog.events.clear();
        // With the default button disabled the second Enter must do nothing at all: no OnOK, no
        // command in the freshly cleared log, and the window stays open.
        dialog.GetDlgItem(IDOK)->EnableWindow(FALSE);
        d.Press(Key::Enter);
        EXPECT_TRUE(dialog.events.empty());
        EXPECT_TRUE(d.IsVisible());
    });
}

// Handlers bound through the message map.
class MappedDialog : public RecordingDialog {
public:
    MappedDialog() : RecordingDialog(SmallTemplate())
    {
        // Binds control 20 and IDOK to handlers without an argument, and the edits 10 to 11, both
        // ends included, to one handler that is told which of them lost the focus.
        MapCommand(BN_CLICKED, 20, &MappedDialog::OnEnable);
        MapCommand(BN_CLICKED, IDOK, &MappedDialog::OnPlay);
        MapCommandRange(EN_KILLFOCUS, 10, 11, &MappedDialog::OnLeave);
    }
    std::vector<UINT> marksSeen;
    std::vector<UINT> left;
    int plays = 0;

private:
    // Reads the mark at the moment the handler runs, so the recorded value shows whether the box
    // toggled before or after the notification.
    void OnEnable() { marksSeen.push_back(IsDlgButtonChecked(20)); }
    void OnPlay() { ++plays; }
    void OnLeave(UINT id) { left.push_back(id); }
};

TEST(MessageMap, CheckBoxHandlerSeesTheMarkAlreadyToggled)
{
    FakeServices fakes;
    MappedDialog dialog;
    RunModalWith(dialog, [&](DialogDriver& d) {
        d.Click(20);
        d.PressOn(20, Key::Space);
    });
    // The box starts unmarked: the click marks it and the handler sees 1, then Space clears it and
    // the handler sees 0. Were the handler called before the toggle, this would read 0, 1.
    EXPECT_EQ(dialog.marksSeen, (std::vector<UINT>{1, 0}));
}

// Enter in edit 10 presses IDOK, which the map sends to OnPlay, so OnOK never appears in the log.
// Moving the focus to 11 and then to 20 leaves edit 10 and then edit 11, giving 10, 11 through the
// single range entry.
TEST(MessageMap, EntriesTakePrecedenceOverOnOkAndCoverIdRanges)
{
    FakeServices fakes;
    MappedDialog dialog;
    RunModalWith(dialog, [&](DialogDriver& d) {
        d.Type(10, "5");
        d.Press(Key::Enter);
        d.Focus(11);
        d.Focus(20);
    });
    EXPECT_EQ(dialog.plays, 1);
    EXPECT_EQ(std::count(dialog.events.begin(), dialog.events.end(), "OnOK"), 0);
    EXPECT_EQ(dialog.left, (std::vector<UINT>{10, 11}));
}

TEST_F(SmallDialog, LeavingAnEditReportsKillFocusBeforeTheClickThatMovedIt)
{
    RunModalWith(dialog, [&](DialogDriver& d) {
        d.Type(10, "1");
        // Drops what typing logged, so the comparison below covers the focus change alone.
        dialog.events.clear();
        d.Focus(11);
        // The log gives the control's id and then the notification code; 512 is EN_KILLFOCUS.
        EXPECT_EQ(dialog.events, (std::vector<std::string>{"command 10 512"}));
        dialog.events.clear();
        d.Click(20);
        // Order matters to a dialog that takes over an edit's text when it is left: the click's
        // handler, code 0 for BN_CLICKED, must run after that.
        EXPECT_EQ(dialog.events, (std::vector<std::string>{"command 11 512", "command 20 0"}));
        dialog.events.clear();
        d.Click(20);  // the check box had the focus already: no edit lost it
        EXPECT_EQ(dialog.events, (std::vector<std::string>{"command 20 0"}));
    });
}

// A click into a slider's channel moves the thumb on the press itself, in
// the same turn as the focus change.
TEST_F(SmallDialog, LeavingAnEditForASliderReportsKillFocusBeforeTheScroll)
{
    RunModalWith(dialog, [&](DialogDriver& d) {
        d.Type(10, "1");
        dialog.events.clear();
        d.ClickChannel(30, true);
        // At least the lost focus and one scroll must be there; a hard stop, as the next line
        // indexes the log.
        ASSERT_GE(dialog.events.size(), 2u);
        EXPECT_EQ(dialog.events[0], "command 10 512");
        // How many scroll entries a press gives is left open. Comparing rfind at position 0 with 0
        // tests that the entry starts with "scroll ".
        for (std::size_t i = 1; i < dialog.events.size(); ++i)
            EXPECT_EQ(dialog.events[i].rfind("scroll ", 0), 0u) << dialog.events[i];
    });
}

TEST_F(SmallDialog, GotoDlgCtrlAndSetSelSelectTheWholeText)
{
    RunModalWith(dialog, [&](DialogDriver& d) {
        dialog.SetDlgItemText(11, "12,5");
        dialog.GotoDlgCtrl(dialog.GetDlgItem(11));
        // Lets pending events run before focus and selection are read.
        ProcessEvents();
        EXPECT_TRUE(d.HasFocus(11));
        EXPECT_EQ(d.SelectedText(11), "12,5");
        // For EM_SETSEL a start of -1 removes the selection, while 0 with an end of -1 selects the
        // whole text. Scrolling the caret into view afterwards must leave that selection alone.
        dialog.GetDlgItem(11)->SendMessage(EM_SETSEL, static_cast<WPARAM>(-1), 0);
        EXPECT_EQ(d.SelectedText(11), "");
        dialog.GetDlgItem(11)->SendMessage(EM_SETSEL, 0, -1);
        dialog.GetDlgItem(11)->SendMessage(EM_SCROLLCARET);
        EXPECT_EQ(d.SelectedText(11), "12,5");
    });
}

TEST_F(SmallDialog, EnableWindowAndTextsReachTheControls)
{
    RunModalWith(dialog, [&](DialogDriver& d) {
        CWnd* edit = dialog.GetDlgItem(10);
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(dialog.GetDlgItem(999), nullptr);
        EXPECT_EQ(edit->GetDlgCtrlID(), 10);
        EXPECT_FALSE(edit->EnableWindow(FALSE));  // it was enabled
        EXPECT_FALSE(d.IsEnabled(10));
        // EnableWindow returns whether the window was disabled before the call, not whether the
        // call worked, so this one gives TRUE after the FALSE above.
        EXPECT_TRUE(edit->EnableWindow(TRUE));
        EXPECT_TRUE(d.IsEnabled(10));
        dialog.SetDlgItemText(40, "Gram !!!");
        EXPECT_EQ(d.Text(40), "Gram !!!");
        EXPECT_EQ(dialog.GetDlgItemText(40), "Gram !!!");
    });
}

// Ending the dialog from its own initialisation must still hand 77 back through DoModal and leave
// the object detached, so that it can be run again below.
TEST_F(SmallDialog, EndDialogDuringInitialisationReturnsAtOnce)
{
    dialog.onInit = [&] { dialog.EndDialog(77); };
    EXPECT_EQ(dialog.DoModal(), 77);
    EXPECT_FALSE(dialog.IsAttached());
    bool stepsRan = false;
    int result = 0;
    // RunModalWith reports the skipped steps as a failure yet passes on the dialog's result. The
    // nonfatal form of the macro is the one that allows its statement to use local variables.
    EXPECT_NONFATAL_FAILURE(result = RunModalWith(dialog, [&](DialogDriver&) { stepsRan = true; }),
                            "ended before the steps could run");
    EXPECT_EQ(result, 77);
    ProcessEvents(20);  // the driver's poll must be gone with the dialog
    EXPECT_FALSE(stepsRan);
}

using RangesRadios = ResourcesInstalled;

// Gives the eight pairs their plus side, switches the first to minus and checks that pairs 1 to 7
// kept theirs. If neighbouring pairs formed one group, the click would clear marks outside its own
// pair.
TEST_F(RangesRadios, EachGeneratorsPairExcludesOnlyItself)
{
    RecordingDialog dialog(res::IDD_RANGES);
    RunModalWith(dialog, [&](DialogDriver& d) {
        for (const auto& r : res::kRangeIds)
            dialog.CheckRadioButton(r.sidePlus, r.sideMinus, r.sidePlus);
        d.Click(res::kRangeIds[0].sideMinus);
        EXPECT_FALSE(d.IsChecked(res::kRangeIds[0].sidePlus));
        EXPECT_TRUE(d.IsChecked(res::kRangeIds[0].sideMinus));
        for (int g = 1; g < 8; ++g) {
            EXPECT_TRUE(d.IsChecked(res::kRangeIds[g].sidePlus)) << g;
            EXPECT_FALSE(d.IsChecked(res::kRangeIds[g].sideMinus)) << g;
        }
        d.Click(res::kRangeIds[0].sideMinus);  // clicking a checked radio keeps it checked
        EXPECT_EQ(dialog.IsDlgButtonChecked(res::kRangeIds[0].sideMinus), 1u);
        // CheckRadioButton clears the range from its first to its second id and marks the third.
        // Unlike a click it does not move the focus, which the last check finds still on the first
        // pair's minus button.
        dialog.CheckRadioButton(res::kRangeIds[7].sidePlus, res::kRangeIds[7].sideMinus,
                                res::kRangeIds[7].sideMinus);
        EXPECT_EQ(dialog.IsDlgButtonChecked(res::kRangeIds[7].sidePlus), 0u);
        EXPECT_EQ(dialog.IsDlgButtonChecked(res::kRangeIds[7].sideMinus), 1u);
        EXPECT_EQ(d.FocusedId(), res::kRangeIds[0].sideMinus);
    });
}

// A test whose steps wait on a dialog nobody closes still finishes.
TEST(RunModalWith, WatchdogClosesWhatWouldHang)
{
    FakeServices fakes;
    RecordingDialog outer{SmallTemplate()};
    // Owned by the outer dialog and run from within the outer one's steps, without a driver of its
    // own, so nothing in the test closes it.
    RecordingDialog inner{SmallTemplate(), &outer};
    int innerResult = 0;
    int outerResult = 0;
    // The steps block inside the inner DoModal, so the inner dialog has to end before the outer
    // one can. The 200 shortens the time allowed, and closing both dialogs must still add up to
    // one reported failure.
    EXPECT_NONFATAL_FAILURE(outerResult = RunModalWith(
                                outer, [&](DialogDriver&) { innerResult = inner.DoModal(); }, 200),
                            "still open after the time allowed");
    EXPECT_EQ(innerResult, IDCANCEL);
    EXPECT_EQ(outerResult, IDCANCEL);
}

}  // namespace
}  // namespace sylmor::platform::testing
