// SPDX-License-Identifier: GPL-3.0-or-later
// Timers, posted messages, message boxes and beeps: the doubles, and the real
// services where the timing of a modal loop matters.
#include <gtest/gtest.h>

#include "RecordingDialog.h"
#include "platform/MessageBox.h"
#include "platform/WinApp.h"
#include "platform/testing/DialogDriver.h"
#include "platform/testing/FakeServices.h"

namespace sylmor::platform::testing {
namespace {

TEST(FakeTimers, TicksOnlyWhenFiredAndOnlyWhileRunning)
{
    // While this object lives its doubles stand in for the services. Time plays no part then: a
    // tick comes from a call to Fire or FireTimes.
    FakeServices fakes;
    RecordingDialog dialog{SmallTemplate()};
    RunModalWith(dialog, [&](DialogDriver&) {
        EXPECT_EQ(dialog.SetTimer(777, 1000), 777u);
        ASSERT_NE(fakes.timers.Find(&dialog, 777), nullptr);
        EXPECT_EQ(fakes.timers.Find(&dialog, 777)->elapseMs, 1000u);
        EXPECT_EQ(fakes.timers.FireTimes(&dialog, 777, 3), 3);
        EXPECT_TRUE(dialog.KillTimer(777));
        EXPECT_FALSE(fakes.timers.Fire(&dialog, 777));
        EXPECT_FALSE(dialog.KillTimer(777));  // not running any more
    });
    // Three ticks and no fourth: the Fire after KillTimer delivered nothing.
    EXPECT_EQ(dialog.timers, (std::vector<UINT>{777, 777, 777}));
}

// The dialog is not opened here. The fake accepts a timer without a window, which the real service
// refuses in the test further down.
TEST(FakeTimers, ScriptedFailuresChangeNothing)
{
    FakeServices fakes;
    RecordingDialog dialog{SmallTemplate()};
    fakes.timers.failSet = true;
    EXPECT_EQ(dialog.SetTimer(777, 1000), 0u);
    EXPECT_FALSE(fakes.timers.IsRunning(&dialog, 777));
    fakes.timers.failSet = false;
    EXPECT_NE(dialog.SetTimer(777, 1000), 0u);
    fakes.timers.failKill = true;
    EXPECT_FALSE(dialog.KillTimer(777));
    EXPECT_TRUE(fakes.timers.IsRunning(&dialog, 777));
    // Failed attempts count as well: one refused SetTimer and one that worked make 2.
    EXPECT_EQ(fakes.timers.setCalls, 2);
    EXPECT_EQ(fakes.timers.killCalls, 1);
}

TEST(FakeTimers, ClosingTheWindowEndsItsTimers)
{
    FakeServices fakes;
    RecordingDialog dialog{SmallTemplate()};
    // The timer is left running on purpose; closing the dialog has to end it.
    RunModalWith(dialog, [&](DialogDriver&) { dialog.SetTimer(5, 100); });
    EXPECT_FALSE(fakes.timers.IsRunning(&dialog, 5));
}

TEST(RealTimers, TickOnTheUiThreadUntilKilledAndNeedAWindow)
{
    RecordingDialog dialog{SmallTemplate()};
    EXPECT_EQ(dialog.SetTimer(7, 5), 0u);  // no window yet
    RunModalWith(dialog, [&](DialogDriver&) {
        EXPECT_EQ(dialog.SetTimer(7, 5), 7u);
        // A 5 ms timer could tick some sixteen times in 80 ms. Asking for two leaves room for a
        // slow machine.
        ProcessEvents(80);
        EXPECT_TRUE(dialog.KillTimer(7));
        // Taken after KillTimer; the count must still be the same 40 ms later.
        const std::size_t ticks = dialog.timers.size();
        EXPECT_GE(ticks, 2u);
        ProcessEvents(40);
        EXPECT_EQ(dialog.timers.size(), ticks);
        // No timer 8 was set, so there is nothing to kill.
        EXPECT_FALSE(dialog.KillTimer(8));
    });
}

TEST(RealTimers, KillingATimerFromItsOwnTickIsSafe)
{
    struct SelfStopping : RecordingDialog {
        SelfStopping() : RecordingDialog(SmallTemplate()) {}
        void OnTimer(UINT id) override
        {
            // The tick is recorded first and then the timer ends itself, while the service is
            // still delivering that tick.
            RecordingDialog::OnTimer(id);
            KillTimer(id);
        }
    } dialog;
    RunModalWith(dialog, [&](DialogDriver&) {
        dialog.SetTimer(3, 1);
        ProcessEvents(30);
    });
    // At 1 ms a timer that went on would tick many times in 30 ms, so exactly one entry shows that
    // the kill took effect.
    EXPECT_EQ(dialog.timers, (std::vector<UINT>{3}));
}

TEST(PostMessage, DeliveredLaterInOrderThroughDefWindowProc)
{
    RecordingDialog dialog{SmallTemplate()};
    EXPECT_FALSE(dialog.PostMessage(WM_USER + 1));  // no window
    RunModalWith(dialog, [&](DialogDriver&) {
        for (WPARAM i = 0; i < 3; ++i)
            EXPECT_TRUE(dialog.PostMessage(WM_USER + 1, i, 0));
        // PostMessage only queues. The handler runs once the event loop does, in the ProcessEvents
        // that follows.
        EXPECT_TRUE(dialog.events.empty());  // not yet
        ProcessEvents();
    });
    EXPECT_EQ(dialog.events,
              (std::vector<std::string>{"message 1 0", "message 1 1", "message 1 2"}));
}

// While a modal child or a message box is open, the parent's timers and
// posted messages keep arriving, and the parent is disabled.
TEST(ModalLoops, ParentKeepsRunningBehindAModalChild)
{
    RecordingDialog parent{SmallTemplate()};
    RecordingDialog child{SmallTemplate(), &parent};
    // The starting values are those of a failure, so the test does not pass if the callback below
    // is not run.
    std::size_t ticksBefore = 0, ticksDuring = 0;
    bool parentDisabled = false, parentEnabledAfter = false;
    RunModalWith(parent, [&](DialogDriver& d) {
        ASSERT_NE(parent.SetTimer(1, 5), 0u);
        // Registered before DoModal, which blocks. It runs while the child is open, and the child
        // ends with IDCANCEL afterwards.
        OnNextModal([&](DialogDriver&) {
            parentDisabled = !parent.IsWindowEnabled();
            ticksBefore = parent.timers.size();
            parent.PostMessage(WM_USER + 2, 9, 0);
            ProcessEvents(80);
            // Ticks from before the child was open are subtracted, so what counts arrived behind
            // it.
            ticksDuring = parent.timers.size() - ticksBefore;
        });
        EXPECT_EQ(child.DoModal(), IDCANCEL);
        parentEnabledAfter = parent.IsWindowEnabled() != FALSE;
        parent.KillTimer(1);
        ProcessEvents();
        // okCloses is false, so Enter on the default button is recorded as OnOK and the parent
        // stays open.
        d.Press(Key::Enter);  // the parent takes keys again
        EXPECT_EQ(parent.events.back(), "OnOK");
    });
    EXPECT_TRUE(parentDisabled);
    EXPECT_TRUE(parentEnabledAfter);
    EXPECT_GE(ticksDuring, 2u);
    EXPECT_NE(std::find(parent.events.begin(), parent.events.end(), "message 2 9"),
              parent.events.end());
}

TEST(ModalLoops, DialogWithoutParentIsOwnedByTheMainWindow)
{
    CWinApp app;
    RecordingDialog mainWindow{SmallTemplate()};
    RecordingDialog settings{SmallTemplate()};
    // settings has no parent of its own, so the owner it disables can come only from here.
    app.m_pMainWnd = &mainWindow;
    bool mainDisabled = false;
    RunModalWith(mainWindow, [&](DialogDriver&) {
        OnNextModal([&](DialogDriver&) { mainDisabled = !mainWindow.IsWindowEnabled(); });
        EXPECT_EQ(settings.DoModal(), IDCANCEL);
        EXPECT_TRUE(mainWindow.IsWindowEnabled());
    });
    EXPECT_TRUE(mainDisabled);
}

// No FakeServices here: the real message box has to run its own loop for the parent's timer to be
// tested behind it.
TEST(ModalLoops, ParentKeepsRunningBehindARealMessageBox)
{
    SetAppName("sylmor-tests");
    RecordingDialog dialog{SmallTemplate()};
    std::string text, caption;
    std::size_t ticksDuring = 0;
    RunModalWith(dialog, [&](DialogDriver&) {
        ASSERT_NE(dialog.SetTimer(1, 5), 0u);
        OnNextMessageBox([&](const std::string& t, const std::string& c) {
            text = t;
            caption = c;
            std::size_t before = dialog.timers.size();
            ProcessEvents(80);
            // Counted from the moment the box is up, so ticks before it do not help the test pass.
            ticksDuring = dialog.timers.size() - before;
        });
        EXPECT_EQ(dialog.MessageBox("Nie mogę zagrać !!!", "Info"), IDOK);
        dialog.KillTimer(1);
    });
    EXPECT_EQ(text, "Nie mogę zagrać !!!");
    EXPECT_EQ(caption, "Info");
    EXPECT_GE(ticksDuring, 2u);
}

TEST(FakeMessageBox, RecordsOwnerTextCaptionAndFlags)
{
    SetAppName("sylmor-tests");
    FakeServices fakes;
    RecordingDialog dialog{SmallTemplate()};
    // The fake notes the call and answers IDOK at once, so neither an open window nor a driver is
    // needed.
    EXPECT_EQ(MessageBox(&dialog, "Brak pamięci na sample !!!", "Błąd !!!", MB_OK | MB_ICONERROR),
              IDOK);
    EXPECT_EQ(dialog.MessageBox("Nieprawidłowy plik !!!"), IDOK);
    // ASSERT, because the two entries are read by index below.
    ASSERT_EQ(fakes.messageBox.calls.size(), 2u);
    EXPECT_EQ(fakes.messageBox.calls[0].owner, &dialog);
    EXPECT_EQ(fakes.messageBox.calls[0].text, "Brak pamięci na sample !!!");
    EXPECT_EQ(fakes.messageBox.calls[0].caption, "Błąd !!!");
    EXPECT_EQ(fakes.messageBox.calls[0].flags, MB_OK | MB_ICONERROR);
    EXPECT_EQ(fakes.messageBox.calls[1].caption, "sylmor-tests");  // no caption: the program's name
}

TEST(FakeBeep, RecordsEachBeep)
{
    FakeServices fakes;
    EXPECT_TRUE(MessageBeep(MB_ICONINFORMATION));
    EXPECT_EQ(fakes.beep.calls, (std::vector<UINT>{MB_ICONINFORMATION}));
}

TEST(ScopedServices, RestoresTheServicesBefore)
{
    // A copy of the services in force before, to compare with once the scopes have ended.
    Services before = CurrentServices();
    {
        FakeServices fakes;
        EXPECT_EQ(CurrentServices().messageBox, &fakes.messageBox);
        {
            FakeBeep inner;
            // A null entry leaves that service as it was, so the timers are still those of fakes.
            // scope is declared after inner and ends first, so the services do not go on pointing
            // to a beep that is gone.
            ScopedServices scope(Services{nullptr, &inner, nullptr});
            EXPECT_EQ(CurrentServices().beep, &inner);
            EXPECT_EQ(CurrentServices().timers, &fakes.timers);
        }
        // The inner scope brings back what was in force when it began, which is the outer fake and
        // not the real service.
        EXPECT_EQ(CurrentServices().beep, &fakes.beep);
    }
    EXPECT_EQ(CurrentServices().messageBox, before.messageBox);
    EXPECT_EQ(CurrentServices().timers, before.timers);
}

TEST(ExecutableName, DropsDirectoryAndExtension)
{
    EXPECT_EQ(ExecutableName("/usr/bin/sylmor"), "sylmor");
    // The backslash counts as a separator on this platform too, and the case of the name is kept.
    EXPECT_EQ(ExecutableName("C:\\Programy\\Sylmor.exe"), "Sylmor");
    EXPECT_EQ(ExecutableName(nullptr), "");
}

}  // namespace
}  // namespace sylmor::platform::testing
