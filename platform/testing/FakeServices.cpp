// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/testing/FakeServices.h"

#include "platform/testing/DialogDriver.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>

#include "platform/Wnd.h"
#include "platform/detail/Backend.h"

namespace sylmor::platform::testing {

// Stands in for the outside-world services by recording calls and answering from fields the test
// sets. Timers tick only through Fire, which sends WM_TIMER straight to the window, while threads
// and posted tasks are passed on to the real backend, with an optional gate in front of a thread's
// body. The settle hook at the end is shared by the whole process.
int FakeMessageBox::Show(CWnd* owner, const std::string& text, const std::string& caption,
                         UINT flags)
{
    calls.push_back({owner, text, caption, flags});
    if (whileOpen)
        whileOpen(calls.back());
    return answer;
}

bool FakeTimers::SetTimer(CWnd* target, UINT id, UINT elapseMs)
{
    ++setCalls;
    if (failSet)
        return false;
    // Setting a running timer again only changes its period, so there is one entry for each target
    // and id, and one KillTimer ends it.
    for (Timer& t : running)
        if (t.target == target && t.id == id) {
            t.elapseMs = elapseMs;
            return true;
        }
    running.push_back({target, id, elapseMs});
    return true;
}

bool FakeTimers::KillTimer(CWnd* target, UINT id)
{
    ++killCalls;
    if (failKill)
        return false;
    auto it = std::find_if(running.begin(), running.end(),
                           [&](const Timer& t) { return t.target == target && t.id == id; });
    if (it == running.end())
        return false;
    running.erase(it);
    return true;
}

void FakeTimers::KillAllTimers(CWnd* target)
{
    std::erase_if(running, [&](const Timer& t) { return t.target == target; });
}

const FakeTimers::Timer* FakeTimers::Find(CWnd* target, UINT id) const
{
    for (const Timer& t : running)
        if (t.target == target && t.id == id)
            return &t;
    return nullptr;
}

bool FakeTimers::IsRunning(CWnd* target, UINT id) const { return Find(target, id) != nullptr; }

bool FakeTimers::Fire(CWnd* target, UINT id)
{
    if (!IsRunning(target, id))
        return false;
    target->SendMessage(WM_TIMER, id, 0);
    return true;
}

int FakeTimers::FireTimes(CWnd* target, UINT id, int n)
{
    int fired = 0;
    // Fire looks the timer up afresh each time, because the handler may kill it: with n at 5 and a
    // kill in the third tick, the result is 3.
    while (fired < n && Fire(target, id))
        ++fired;
    return fired;
}

// Once open it stays open, so a thread that arrives after the release doesn't wait.
struct FakeThreads::Gate {
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;

    void Wait()
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return open; });
    }
    void Open()
    {
        {
            std::lock_guard lock(mutex);
            open = true;
        }
        changed.notify_all();
    }
};

FakeThreads::~FakeThreads()
{
    // Must come before the join, which would otherwise wait for a thread still held at its gate.
    ReleaseHeld();
    CWorkerThread::JoinAbandoned();
}

bool FakeThreads::StartThread(std::thread& thread, std::function<void()> body)
{
    // A failed start is not counted and leaves a requested hold in place for the next one.
    if (failStart)
        return false;
    ++started;
    if (m_holdNext) {
        m_holdNext = false;
        m_held = std::make_shared<Gate>();
        // The body shares ownership of the gate, which therefore outlives the reset in ReleaseHeld
        // while the thread is still waking up.
        body = [gate = m_held, body = std::move(body)] {
            gate->Wait();
            body();
        };
    }
    return detail::BackendServices().threads->StartThread(thread, std::move(body));
}

void FakeThreads::HoldNextThread() { m_holdNext = true; }

void FakeThreads::ReleaseHeld()
{
    // Also withdraws a hold that no thread has taken yet.
    m_holdNext = false;
    if (m_held)
        m_held->Open();
    m_held.reset();
}

void FakeThreads::PostToUiThread(std::function<void()> task)
{
    ++posted;
    // The real way back: the tasks have to run in the modal loops under test.
    detail::BackendServices().threads->PostToUiThread(std::move(task));
}

std::optional<std::string> FakeSettings::Read(const std::string& key)
{
    const auto found = values.find(key);
    if (found == values.end())
        return std::nullopt;
    return found->second;
}

bool FakeSettings::Write(const std::string& key, const std::string& value)
{
    // A refused write leaves the value kept before.
    if (refuseWrites)
        return false;
    values[key] = value;
    return true;
}

}  // namespace sylmor::platform::testing

namespace sylmor::platform::testing {
namespace {
std::function<void()>& SettleHook()
{
    static std::function<void()> hook;
    return hook;
}
}  // namespace

void SetSettle(std::function<void()> settle) { SettleHook() = std::move(settle); }

void Settle()
{
    // Calling an empty std::function would throw.
    if (SettleHook())
        SettleHook()();
}

}  // namespace sylmor::platform::testing
