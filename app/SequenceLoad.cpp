// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SequenceLoad.h"

#include <utility>

#include "platform/files/StoredFiles.h"

namespace sylmor {

using namespace platform;

namespace {

// Sent to the loader itself, never to a window, so it meets no other message.
constexpr UINT kLoadedMessage = WM_APP + 0x60;

}  // namespace

void CSequenceLoad::Load(const std::string& path)
{
    if (m_worker.IsRunning()) {
        // Its thread cannot be stopped mid-file; a load that has not begun
        // reading yet skips it.
        m_worker.Cancel();
        m_replaced = true;
        m_next = path;
        return;
    }
    Begin(path);
}

void CSequenceLoad::Drop()
{
    if (!m_worker.IsRunning())
        return;
    m_worker.Cancel();
    m_replaced = true;
    m_next.reset();
}

void CSequenceLoad::Begin(const std::string& path)
{
    auto result = std::make_shared<LoadedSequence>();
    result->path = path;
    m_result = result;
    const BOOL started = m_worker.Start(this, kLoadedMessage, [result](CWorkerThread::Context& c) {
        if (!c.Cancelled())
            result->error = LoadSequence(result->path, result->sequence);
    });
    if (started)
        return;
    // Slower for the sound, but the user gets the file.
    m_result.reset();
    result->error = LoadSequence(result->path, result->sequence);
    m_done(*result);
}

LRESULT CSequenceLoad::DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg != kLoadedMessage)
        return CWnd::DefWindowProc(msg, wParam, lParam);
    const std::shared_ptr<LoadedSequence> result = std::move(m_result);
    if (m_replaced) {
        m_replaced = false;
        if (const std::optional<std::string> next = std::exchange(m_next, std::nullopt))
            Begin(*next);
    } else if (result) {
        m_done(*result);
    }
    return 0;
}

}  // namespace sylmor
