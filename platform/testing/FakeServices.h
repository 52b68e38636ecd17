// SPDX-License-Identifier: GPL-3.0-or-later
// Test doubles of the outside-world services, and a fixture member that puts
// all of them in place for its lifetime.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Services.h"
#include "platform/Settings.h"
#include "platform/WorkerThread.h"
#include "platform/testing/FakeFileDialog.h"
#include "platform/testing/FakeWaveOut.h"

namespace sylmor::platform::testing {

class FakeMessageBox : public IMessageBoxService {
public:
    struct Call {
        CWnd* owner;
        std::string text;
        std::string caption;
        UINT flags;
    };
    int Show(CWnd* owner, const std::string& text, const std::string& caption, UINT flags) override;

    std::vector<Call> calls;
    int answer = IDOK;
    // Runs while the box would be open, e.g. to look at the window then.
    std::function<void(const Call&)> whileOpen;
};

class FakeBeep : public IBeepService {
public:
    void Beep(UINT type) override { calls.push_back(type); }
    std::vector<UINT> calls;
};

// Timers that tick only when a test says so. Set and kill can be made to
// fail; a failed call changes nothing.
class FakeTimers : public ITimerService {
public:
    struct Timer {
        CWnd* target;
        UINT id;
        UINT elapseMs;
    };
    bool SetTimer(CWnd* target, UINT id, UINT elapseMs) override;
    bool KillTimer(CWnd* target, UINT id) override;
    void KillAllTimers(CWnd* target) override;

    bool IsRunning(CWnd* target, UINT id) const;
    const Timer* Find(CWnd* target, UINT id) const;
    // Delivers one WM_TIMER; false (and nothing delivered) when not running.
    bool Fire(CWnd* target, UINT id);
    // Fires n ticks, stopping early when the timer is killed.
    int FireTimes(CWnd* target, UINT id, int n);

    bool failSet = false;
    bool failKill = false;
    std::vector<Timer> running;
    int setCalls = 0;
    int killCalls = 0;
};

// A steady clock that moves only when a test moves it.
class FakeClock : public IClockService {
public:
    std::uint64_t NowMs() override { return now; }
    std::uint64_t now = 1'000'000;
};

// Threads as the backend runs them, except that starting one can be made to
// fail as an exhausted system would, and the next one can be held before it
// does anything, as a busy machine may hold it.
class FakeThreads : public IThreadService {
public:
    // Joins the abandoned works first: their threads may still post here.
    ~FakeThreads() override;
    bool StartThread(std::thread& thread, std::function<void()> body) override;
    void PostToUiThread(std::function<void()> task) override;

    // The next thread started waits until ReleaseHeld (or the end of this
    // double) before it runs its body.
    void HoldNextThread();
    void ReleaseHeld();

    bool failStart = false;
    int started = 0;
    std::atomic<int> posted{0};  // tasks on their way to the user-interface thread, from any thread

private:
    struct Gate;
    std::shared_ptr<Gate> m_held;
    bool m_holdNext = false;
};

// The user's settings in memory: every test starts with none kept, and
// writing can be refused as a full disk or a locked registry would.
class FakeSettings : public ISettingsService {
public:
    std::optional<std::string> Read(const std::string& key) override;
    bool Write(const std::string& key, const std::string& value) override;

    std::map<std::string, std::string> values;
    bool refuseWrites = false;
};

class FakeServices {
public:
    FakeServices()
        : m_scope(Services{&messageBox, &beep, &timers, &fileDialog, &waveOut, &clock, &threads,
                           &settings})
    {}
    FakeMessageBox messageBox;
    FakeBeep beep;
    FakeTimers timers;
    FakeFileDialog fileDialog;
    FakeWaveOut waveOut;
    FakeClock clock;
    FakeThreads threads;
    FakeSettings settings;

private:
    ScopedServices m_scope;
};

}  // namespace sylmor::platform::testing
