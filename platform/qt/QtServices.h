// SPDX-License-Identifier: GPL-3.0-or-later
// The real services over Qt: message boxes, the beep and window timers.
#pragma once

#include <QTimer>
#include <map>
#include <memory>
#include <utility>

#include "platform/Services.h"
#include "platform/WorkerThread.h"

namespace sylmor::platform::qt {

class MessageBoxService : public IMessageBoxService {
public:
    int Show(CWnd* owner, const std::string& text, const std::string& caption, UINT flags) override;
};

class BeepService : public IBeepService {
public:
    void Beep(UINT type) override;
};

class TimerService : public ITimerService {
public:
    ~TimerService() override;
    bool SetTimer(CWnd* target, UINT id, UINT elapseMs) override;
    bool KillTimer(CWnd* target, UINT id) override;
    void KillAllTimers(CWnd* target) override;

private:
    // A timer may be killed from its own tick, so it is deleted later.
    static void Discard(QTimer* timer);
    std::map<std::pair<CWnd*, UINT>, QTimer*> m_timers;
};

// Tasks for the user-interface thread as queued calls on the application.
class ThreadService : public IThreadService {
public:
    void PostToUiThread(std::function<void()> task) override;
};

}  // namespace sylmor::platform::qt
