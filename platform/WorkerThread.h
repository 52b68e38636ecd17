// SPDX-License-Identifier: GPL-3.0-or-later
// Work off the user-interface thread. The work reports through messages for
// a window, which arrive on the user-interface thread through the window's
// procedure, in the order they were posted, like the wave output's
// notifications; a last message says the work has returned.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <thread>

#include "platform/Types.h"

namespace sylmor::platform {

class CWnd;

// What a backend gives the worker: threads, and a way back to the
// user-interface thread.
class IThreadService {
public:
    virtual ~IThreadService() = default;
    // Starts body on a thread of its own into `thread`; false when no thread
    // can be had. The standard library's threads serve every backend.
    virtual bool StartThread(std::thread& thread, std::function<void()> body);
    // From any thread: runs task later on the user-interface thread, after
    // every task posted before it. Tasks run while a modal loop waits too.
    virtual void PostToUiThread(std::function<void()> task) = 0;
};

class CWorkerThread {
public:
    // What the work sees of its thread; used from the work's thread.
    class Context {
    public:
        // Set once Cancel was called; the work then ends soon.
        bool Cancelled() const;
        // Delivered to the window the worker was started for.
        void Post(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);

        struct State;  // defined with the worker, shared with its thread

    private:
        friend class CWorkerThread;
        explicit Context(std::shared_ptr<State> state) : m_state(std::move(state)) {}
        std::shared_ptr<State> m_state;
    };

    CWorkerThread() = default;
    // Cancels and waits for a work still running; what it posted and has not
    // arrived yet is dropped. Abandon first to go without waiting.
    ~CWorkerThread();
    CWorkerThread(const CWorkerThread&) = delete;
    CWorkerThread& operator=(const CWorkerThread&) = delete;

    // Runs work on its own thread; its posts go to notify, and doneMsg
    // follows them when it has returned. FALSE when a work still runs or no
    // thread can be had; nothing runs then. User-interface thread only.
    BOOL Start(CWnd* notify, UINT doneMsg, std::function<void(Context&)> work);
    // Asks the work to stop.
    void Cancel();
    // Until the work has returned.
    void Wait();
    // From Start until doneMsg has arrived.
    BOOL IsRunning() const;
    // Once the work has returned, before doneMsg has arrived. Any thread.
    bool HasReturned() const;
    // Asks the work to stop and lets it end on its own, without waiting:
    // nothing it posts reaches the window any more, and its thread is joined
    // on the user-interface thread when its last message comes through, or
    // by JoinAbandoned. The worker can be started again at once.
    void Abandon();

    // Waits for every abandoned work still running. Before the services its
    // thread posts through go away: at the program's end, in a test double's
    // destructor.
    static void JoinAbandoned();
    // How many abandoned works have not been joined yet.
    static std::size_t AbandonedCount();

private:
    std::shared_ptr<Context::State> m_state;
    std::thread m_thread;
};

}  // namespace sylmor::platform
