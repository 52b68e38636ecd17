// SPDX-License-Identifier: GPL-3.0-or-later
// Work off the user-interface thread: the worker's messages on their way to a
// real window, and the progress dialog that runs a work and stops it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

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

TEST(WorkerThread, CancelReachesTheWorkAndAGoneWorkerDeliversNothing)
{
    RecordingDialog dialog{SmallTemplate()};
    std::atomic<bool> sawCancel{false};
    RunModalWith(dialog, [&](DialogDriver&) {
        {
            CWorkerThread worker;
            ASSERT_TRUE(worker.Start(&dialog, kDone, [&](CWorkerThread::Context& context) {
                context.Post(kStep, 1);
                while (!context.Cancelled())
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                sawCancel = true;
                context.Post(kStep, 2);
            }));
            // Going out of scope cancels and waits, before any post has arrived.
        }
        EXPECT_TRUE(sawCancel);
        ProcessEvents(50);
    });
    EXPECT_TRUE(dialog.events.empty()) << dialog.events.front();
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

struct StopCase {
    const char* name;
    std::function<void(DialogDriver&)> stop;
};

class ProgressDialogStop : public ::testing::TestWithParam<StopCase> {};

TEST_P(ProgressDialogStop, StopsTheWorkBeforeItCloses)
{
    SteppedWork stepped;
    CProgressDialog dialog("Eksport dźwięku", "x", [&](CProgressDialog::Work& w) { stepped(w); });
    const int result = RunModalWith(dialog, [&](DialogDriver& d) {
        stepped.allowed = 1;
        ASSERT_TRUE(RunEventsUntil([&] { return d.ProgressPos(kBar) == 250; }));
        GetParam().stop(d);
    });
    EXPECT_EQ(result, IDCANCEL);
    // Nothing of the work runs once the dialog is gone.
    EXPECT_TRUE(stepped.returned);
    EXPECT_TRUE(stepped.cancelled);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, ProgressDialogStop,
    ::testing::Values(StopCase{"Anuluj", [](DialogDriver& d) { d.Click(IDCANCEL); }},
                      StopCase{"Escape", [](DialogDriver& d) { d.Press(Key::Escape); }},
                      StopCase{"CloseBox", [](DialogDriver& d) { d.CloseBox(); }}),
    [](const auto& info) { return std::string(info.param.name); });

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
