// SPDX-License-Identifier: GPL-3.0-or-later
// Work off the user-interface thread: the worker's messages on their way to a
// real window, and the progress dialog that runs a work and stops it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "RecordingDialog.h"
#include "platform/ProgressDialog.h"
#include "platform/WorkerThread.h"
#include "platform/testing/DialogDriver.h"
#include "platform/testing/FakeServices.h"

namespace sylmor::platform::testing {
namespace {

constexpr UINT kStep = WM_USER + 1;
constexpr UINT kDone = WM_USER + 2;

// Lets events run until `done` holds, for five seconds at most.
bool RunEventsUntil(const std::function<bool()>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done() && std::chrono::steady_clock::now() < deadline)
        ProcessEvents(2);
    return done();
}

TEST(WorkerThread, PostsArriveOnTheUiThreadInOrderThenDone)
{
    RecordingDialog dialog{SmallTemplate()};
    CWorkerThread worker;
    const auto uiThread = std::this_thread::get_id();
    std::thread::id workThread;
    std::vector<std::string> expected;
    for (int i = 0; i < 200; ++i)
        expected.push_back("message 1 " + std::to_string(i));
    expected.push_back("message 2 0");
    RunModalWith(dialog, [&](DialogDriver&) {
        ASSERT_TRUE(worker.Start(&dialog, kDone, [&](CWorkerThread::Context& context) {
            workThread = std::this_thread::get_id();
            for (WPARAM i = 0; i < 200; ++i)
                context.Post(kStep, i);
        }));
        EXPECT_TRUE(worker.IsRunning());
        EXPECT_TRUE(RunEventsUntil([&] { return !worker.IsRunning(); }));
    });
    EXPECT_NE(workThread, uiThread);
    EXPECT_EQ(dialog.events, expected);
}

// On the work's thread: posts step 1, then waits to be told to stop.
void PostThenAwaitCancel(CWorkerThread::Context& context, std::atomic<bool>& sawCancel)
{
    context.Post(kStep, 1);
    while (!context.Cancelled())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    sawCancel = true;
}

TEST(WorkerThread, CancelReachesTheWorkAndAGoneWorkerDeliversNothing)
{
    RecordingDialog dialog{SmallTemplate()};
    std::atomic<bool> sawCancel{false};
    RunModalWith(dialog, [&](DialogDriver&) {
        {
            CWorkerThread worker;
            ASSERT_TRUE(worker.Start(&dialog, kDone, [&](CWorkerThread::Context& context) {
                PostThenAwaitCancel(context, sawCancel);
                context.Post(kStep, 2);
            }));
            // Going out of scope cancels and waits, before any post has arrived.
        }
        EXPECT_TRUE(sawCancel);
        ProcessEvents(50);
    });
    EXPECT_TRUE(dialog.events.empty()) << dialog.events.front();
}

// Lets the work go on while the window does not wait: nothing of it reaches
// the window any more, the worker takes a new work at once, and the old
// work's thread is joined when its last message comes through.
TEST(WorkerThread, AnAbandonedWorkEndsOnItsOwnAndDeliversNothing)
{
    RecordingDialog dialog{SmallTemplate()};
    std::atomic<bool> open{false};
    std::atomic<bool> sawCancel{false};
    std::atomic<bool> returned{false};
    RunModalWith(dialog, [&](DialogDriver&) {
        CWorkerThread worker;
        ASSERT_TRUE(worker.Start(&dialog, kDone, [&](CWorkerThread::Context& context) {
            PostThenAwaitCancel(context, sawCancel);
            while (!open)  // the test opens it once Abandon has returned
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            context.Post(kStep, 2);
            returned = true;
        }));
        ASSERT_TRUE(RunEventsUntil([&] { return !dialog.events.empty(); }));
        worker.Abandon();
        EXPECT_FALSE(worker.IsRunning());
        EXPECT_EQ(CWorkerThread::AbandonedCount(), 1u);
        EXPECT_TRUE(RunEventsUntil([&] { return sawCancel.load(); }));

        ASSERT_TRUE(worker.Start(&dialog, kDone,
                                 [](CWorkerThread::Context& context) { context.Post(kStep, 3); }));
        EXPECT_TRUE(RunEventsUntil([&] { return !worker.IsRunning(); }));

        open = true;
        EXPECT_TRUE(RunEventsUntil([] { return CWorkerThread::AbandonedCount() == 0; }))
            << "its thread was not joined when it ended";
        ProcessEvents(20);
    });
    EXPECT_TRUE(returned);
    EXPECT_EQ(dialog.events,
              (std::vector<std::string>{"message 1 1", "message 1 3", "message 2 0"}));
}

// At the program's end what is left of abandoned works is waited for.
TEST(WorkerThread, JoinAbandonedWaitsForTheWorksLeft)
{
    RecordingDialog dialog{SmallTemplate()};
    std::atomic<bool> returned{false};
    CWorkerThread worker;
    ASSERT_TRUE(worker.Start(&dialog, kDone, [&](CWorkerThread::Context& context) {
        while (!context.Cancelled())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        returned = true;
    }));
    worker.Abandon();
    EXPECT_FALSE(returned);
    CWorkerThread::JoinAbandoned();
    EXPECT_TRUE(returned);
    EXPECT_EQ(CWorkerThread::AbandonedCount(), 0u);
    ProcessEvents(20);  // its last message finds nobody
    EXPECT_TRUE(dialog.events.empty());
}

TEST(WorkerThread, NoThreadNoWork)
{
    FakeServices fakes;
    fakes.threads.failStart = true;
    RecordingDialog dialog{SmallTemplate()};
    CWorkerThread worker;
    bool ran = false;
    EXPECT_FALSE(worker.Start(&dialog, kDone, [&](CWorkerThread::Context&) { ran = true; }));
    EXPECT_FALSE(worker.IsRunning());
    worker.Wait();
    EXPECT_FALSE(ran);
}

TEST(WorkerThread, OneWorkAtATime)
{
    RecordingDialog dialog{SmallTemplate()};
    CWorkerThread worker;
    std::atomic<bool> release{false};
    int runs = 0;
    RunModalWith(dialog, [&](DialogDriver&) {
        const auto work = [&](CWorkerThread::Context&) {
            ++runs;
            while (!release)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        };
        ASSERT_TRUE(worker.Start(&dialog, kDone, work));
        EXPECT_FALSE(worker.Start(&dialog, kDone, work));
        release = true;
        EXPECT_TRUE(RunEventsUntil([&] { return !worker.IsRunning(); }));
        EXPECT_TRUE(worker.Start(&dialog, kDone, work));  // again once it is done
        EXPECT_TRUE(RunEventsUntil([&] { return !worker.IsRunning(); }));
    });
    EXPECT_EQ(runs, 2);
}

// --- the progress dialog ------------------------------------------------------

using Id = int;
constexpr Id kText = CProgressDialog::IDC_PROGRESS_TEXT;
constexpr Id kBar = CProgressDialog::IDC_PROGRESS_BAR;

// Counts what reaches the dialog on the user-interface thread and where the
// bar stands after each.
class WatchedProgressDialog : public CProgressDialog {
public:
    using CProgressDialog::CProgressDialog;
    int ticks = 0;     // of the bar's timer
    int messages = 0;  // posted from the work's thread
    int barAfterMessage = -1;
    int barAfterCancel = -1;

protected:
    void OnTimer(UINT id) override
    {
        ++ticks;
        CProgressDialog::OnTimer(id);
    }
    void OnCancel() override
    {
        CProgressDialog::OnCancel();
        barAfterCancel = DialogDriver(*this).ProgressPos(kBar);
    }
    LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        if (msg < WM_USER)
            return CProgressDialog::DefWindowProc(msg, wParam, lParam);
        ++messages;
        const LRESULT result = CProgressDialog::DefWindowProc(msg, wParam, lParam);
        barAfterMessage = DialogDriver(*this).ProgressPos(kBar);
        return result;
    }
};

// Waits on another thread, up to five seconds, for the test to open it.
bool WaitOpened(const std::atomic<bool>& open)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!open && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return open;
}

// A work of four steps that waits for the test before each.
struct SteppedWork {
    std::atomic<int> allowed{0};
    std::atomic<bool> returned{false};
    std::atomic<bool> cancelled{false};

    void operator()(CProgressDialog::Work& work)
    {
        for (int step = 1; step <= 4; ++step) {
            while (allowed < step && !work.Cancelled())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (work.Cancelled()) {
                cancelled = true;
                break;
            }
            work.Progress(step, 4);
        }
        returned = true;
    }
};

// With the real timer the bar follows a slow work by itself.
TEST(ProgressDialog, FollowsTheWorkAndClosesWhenItReturns)
{
    SteppedWork stepped;
    CProgressDialog dialog("Eksport dźwięku", "Zapisuję plik x.wav",
                           [&](CProgressDialog::Work& w) { stepped(w); });
    const int result = RunModalWith(dialog, [&](DialogDriver& d) {
        EXPECT_EQ(d.Title(), "Eksport dźwięku");
        EXPECT_EQ(d.Text(kText), "Zapisuję plik x.wav");
        EXPECT_EQ(d.Text(IDCANCEL), "Anuluj");
        EXPECT_EQ(d.ProgressMaximum(kBar), 1000);
        EXPECT_EQ(d.ProgressPos(kBar), 0);
        for (int step = 1; step <= 3; ++step) {
            stepped.allowed = step;
            EXPECT_TRUE(RunEventsUntil([&] { return d.ProgressPos(kBar) == step * 250; }))
                << "step " << step << ": the bar is at " << d.ProgressPos(kBar);
        }
        stepped.allowed = 4;
        EXPECT_TRUE(RunEventsUntil([&] { return stepped.returned.load(); }));
        ProcessEvents(20);  // the work's last word; the dialog ends when the steps do
    });
    EXPECT_EQ(result, IDOK) << "the dialog did not close by itself";
    EXPECT_TRUE(stepped.returned);
    EXPECT_FALSE(stepped.cancelled);
}

// However often the work reports, the window hears of it only on the bar's
// timer (twenty times a second; here the test ticks it) and once at the
// end, and then shows the newest report.
TEST(ProgressDialog, AFloodOfReportsReachesTheWindowOnlyOnTheTimer)
{
    FakeServices fakes;
    constexpr std::int64_t kTotal = 100'001;
    std::atomic<bool> reported{false};
    std::atomic<bool> open{false};
    WatchedProgressDialog dialog("Eksport dźwięku", "x", [&](CProgressDialog::Work& work) {
        for (std::int64_t done = 1; done < kTotal; ++done)
            work.Progress(done, kTotal);
        reported = true;
        WaitOpened(open);
        work.Progress(kTotal, kTotal);  // no tick comes after this one
    });
    const int result = RunModalWith(dialog, [&](DialogDriver& d) {
        ASSERT_TRUE(RunEventsUntil([&] { return reported.load(); }));
        ProcessEvents(20);  // whatever the reports posted arrives
        EXPECT_EQ(dialog.messages, 0) << "the reports were posted one by one";
        EXPECT_EQ(d.ProgressPos(kBar), 0);

        const FakeTimers::Timer* timer = fakes.timers.Find(&dialog, CProgressDialog::IDT_PROGRESS);
        ASSERT_NE(timer, nullptr) << "the bar has no timer";
        EXPECT_EQ(timer->elapseMs, 50u);
        EXPECT_TRUE(fakes.timers.Fire(&dialog, CProgressDialog::IDT_PROGRESS));
        EXPECT_EQ(d.ProgressPos(kBar), 999);  // 100000 of 100001, in thousandths
        EXPECT_TRUE(fakes.timers.Fire(&dialog, CProgressDialog::IDT_PROGRESS));
        EXPECT_EQ(d.ProgressPos(kBar), 999);

        open = true;
        EXPECT_TRUE(RunEventsUntil([&] { return dialog.messages > 0; }));
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(dialog.ticks, 2);
    EXPECT_EQ(dialog.messages, 1) << "only the work's last word";
    EXPECT_EQ(dialog.barAfterMessage, 1000) << "the last report is not shown";
}

// Each way of stopping closes the dialog at once, while the work, which
// here pays no heed, is still running; the work is told, ends on its own
// and is joined when its last message comes, which reaches nobody.
struct StopCase {
    const char* name;
    std::function<void(DialogDriver&)> stop;
};

void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

class ProgressDialogStop : public ::testing::TestWithParam<StopCase> {};

TEST_P(ProgressDialogStop, ClosesAtOnceAndTheWorkEndsOnItsOwn)
{
    std::mutex mutex;
    std::vector<std::string> order;
    const auto happened = [&](const std::string& what) {
        const std::lock_guard<std::mutex> lock(mutex);
        order.push_back(what);
    };
    std::atomic<bool> open{false};
    std::atomic<bool> sawCancel{false};
    WatchedProgressDialog dialog("Eksport dźwięku", "x", [&](CProgressDialog::Work& work) {
        work.Progress(1, 4);
        happened(WaitOpened(open) ? "the work returned when let" : "the work gave up waiting");
        sawCancel = work.Cancelled();
    });
    const int result = RunModalWith(dialog, [&](DialogDriver& d) {
        ASSERT_TRUE(RunEventsUntil([&] { return d.ProgressPos(kBar) == 250; }));
        GetParam().stop(d);
    });
    happened("DoModal returned " + std::to_string(result));
    open = true;
    EXPECT_TRUE(RunEventsUntil([] { return CWorkerThread::AbandonedCount() == 0; }))
        << "the work's thread was not joined";
    ProcessEvents(20);

    EXPECT_EQ(order, (std::vector<std::string>{"DoModal returned " + std::to_string(IDCANCEL),
                                               "the work returned when let"}));
    EXPECT_TRUE(sawCancel);
    EXPECT_EQ(dialog.messages, 0) << "the work's last word reached the closed dialog";
}

INSTANTIATE_TEST_SUITE_P(
    Ways, ProgressDialogStop,
    ::testing::Values(StopCase{"Anuluj", [](DialogDriver& d) { d.Click(IDCANCEL); }},
                      StopCase{"Escape", [](DialogDriver& d) { d.Press(Key::Escape); }},
                      StopCase{"CloseBox", [](DialogDriver& d) { d.CloseBox(); }}),
    [](const auto& info) { return std::string(info.param.name); });

// A work that has returned by itself as "Anuluj" comes, its last message
// still on the way, has ended on its own: that end counts.
TEST(ProgressDialog, AnulujAfterTheWorkHasReturnedIsItsOwnEnd)
{
    FakeServices fakes;
    std::atomic<bool> open{false};
    WatchedProgressDialog dialog("Eksport dźwięku", "x", [&](CProgressDialog::Work& work) {
        work.Progress(3, 4);
        WaitOpened(open);
    });
    const int result = RunModalWith(dialog, [&](DialogDriver& d) {
        open = true;
        // No events run meanwhile: the work's last message waits in the queue.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (fakes.threads.posted == 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_EQ(fakes.threads.posted, 1);
        ASSERT_EQ(dialog.messages, 0);
        // As the button reports it, without letting the queue run first.
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        ProcessEvents(20);
        EXPECT_EQ(d.ProgressPos(kBar), 750);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(dialog.barAfterCancel, 750);
    EXPECT_EQ(CWorkerThread::AbandonedCount(), 0u);
}

TEST(ProgressDialog, WithoutAThreadItNeverAppears)
{
    FakeServices fakes;
    fakes.threads.failStart = true;
    bool ran = false;
    CProgressDialog dialog("Eksport dźwięku", "x", [&](CProgressDialog::Work&) { ran = true; });
    EXPECT_EQ(dialog.DoModal(), -1);
    EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace sylmor::platform::testing
