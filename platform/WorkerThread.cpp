// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/WorkerThread.h"

#include <system_error>

#include "platform/Services.h"
#include "platform/Wnd.h"

namespace sylmor::platform {

// Shared by the worker, its thread and the tasks on their way to the window.
// `notify` and `running` are touched on the user-interface thread only.
struct CWorkerThread::Context::State {
    IThreadService* service = nullptr;
    CWnd* notify = nullptr;
    bool running = false;
    std::atomic<bool> cancelled{false};
};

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
    const bool started = service->StartThread(m_thread, [state, doneMsg, work = std::move(work)] {
        Context context(state);
        work(context);
        state->service->PostToUiThread([state, doneMsg] {
            state->running = false;
            if (state->notify)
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

}  // namespace sylmor::platform
