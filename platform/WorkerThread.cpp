// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/WorkerThread.h"

#include <algorithm>
#include <mutex>
#include <system_error>
#include <vector>

#include "platform/Services.h"
#include "platform/Wnd.h"

namespace sylmor::platform {

// Shared by the worker, its thread and the tasks on their way to the window.
// `notify`, `running` and `abandoned` are touched on the user-interface
// thread only.
struct CWorkerThread::Context::State {
    IThreadService* service = nullptr;
    CWnd* notify = nullptr;
    bool running = false;
    bool abandoned = false;
    std::atomic<bool> cancelled{false};
    std::atomic<bool> returned{false};
};

namespace {

using State = CWorkerThread::Context::State;

// The threads of abandoned works until they are joined. The program joins
// what is left before it ends (JoinAbandoned); should it end otherwise, the
// destructor does, as destroying a thread that runs ends the process.
class Abandoned {
public:
    ~Abandoned() { JoinAll(); }

    void Keep(std::shared_ptr<State> state, std::thread thread)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_works.push_back({std::move(state), std::move(thread)});
    }

    // The work has returned; its thread is ending, so the join is short.
    void Join(const State* state)
    {
        std::thread thread;
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            const auto it = std::find_if(m_works.begin(), m_works.end(),
                                         [state](const Work& w) { return w.state.get() == state; });
            if (it == m_works.end())
                return;  // JoinAll was first
            thread = std::move(it->thread);
            m_works.erase(it);
        }
        thread.join();
    }

    void JoinAll()
    {
        std::vector<Work> works;
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            works.swap(m_works);
        }
        for (auto& work : works)
            work.thread.join();
    }

    std::size_t Count()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_works.size();
    }

private:
    struct Work {
        std::shared_ptr<State> state;
        std::thread thread;
    };
    std::mutex m_mutex;
    std::vector<Work> m_works;
};

Abandoned& AbandonedWorks()
{
    static Abandoned works;
    return works;
}

}  // namespace

bool IThreadService::StartThread(std::thread& thread, std::function<void()> body)
{
    try {
        thread = std::thread(std::move(body));
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

bool CWorkerThread::Context::Cancelled() const { return m_state->cancelled; }

void CWorkerThread::Context::Post(UINT msg, WPARAM wParam, LPARAM lParam)
{
    m_state->service->PostToUiThread([state = m_state, msg, wParam, lParam] {
        if (state->notify)
            state->notify->SendMessage(msg, wParam, lParam);
    });
}

CWorkerThread::~CWorkerThread()
{
    Cancel();
    Wait();
    if (m_state)
        m_state->notify = nullptr;
}

BOOL CWorkerThread::Start(CWnd* notify, UINT doneMsg, std::function<void(Context&)> work)
{
    IThreadService* service = CurrentServices().threads;
    if (!service || !notify || IsRunning())
        return FALSE;
    Wait();  // a work that has returned, whose thread may not quite have ended
    if (m_state)
        m_state->notify = nullptr;  // its last posts are of no interest now
    auto state = std::make_shared<Context::State>();
    state->service = service;
    state->notify = notify;
    state->running = true;
    // Made after the services and before any thread, so destroyed before the
    // services a thread it joins may still post through.
    AbandonedWorks();
    const bool started = service->StartThread(m_thread, [state, doneMsg, work = std::move(work)] {
        Context context(state);
        work(context);
        state->returned = true;
        state->service->PostToUiThread([state, doneMsg] {
            state->running = false;
            if (state->abandoned)
                AbandonedWorks().Join(state.get());
            else if (state->notify)
                state->notify->SendMessage(doneMsg, 0, 0);
        });
    });
    if (!started)
        return FALSE;
    m_state = std::move(state);
    return TRUE;
}

void CWorkerThread::Cancel()
{
    if (m_state)
        m_state->cancelled = true;
}

void CWorkerThread::Wait()
{
    if (m_thread.joinable())
        m_thread.join();
}

BOOL CWorkerThread::IsRunning() const { return m_state && m_state->running ? TRUE : FALSE; }

bool CWorkerThread::HasReturned() const { return m_state && m_state->returned; }

void CWorkerThread::Abandon()
{
    if (!m_state)
        return;
    m_state->cancelled = true;
    m_state->notify = nullptr;
    if (m_state->running && m_thread.joinable()) {
        m_state->abandoned = true;
        AbandonedWorks().Keep(m_state, std::move(m_thread));
    } else {
        Wait();  // its last message has come: the thread is at its end
    }
    m_state.reset();
}

void CWorkerThread::JoinAbandoned() { AbandonedWorks().JoinAll(); }

std::size_t CWorkerThread::AbandonedCount() { return AbandonedWorks().Count(); }

}  // namespace sylmor::platform
