// SPDX-License-Identifier: GPL-3.0-or-later
// A sequence file read off the user-interface thread: a file of a million
// steps takes a good part of a second, and the window goes on handling events
// and feeding the sound meanwhile. The result reaches the window on its own
// thread, through `done`.
//
// One load at a time, and the latest choice wins: a load asked for while one
// runs replaces it, and the one replaced is never handed over, not even its
// refusal.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "errors/Error.h"
#include "platform/Wnd.h"
#include "platform/WorkerThread.h"
#include "sequence/SequenceFile.h"

namespace sylmor {

struct LoadedSequence {
    std::string path;
    Sequence sequence;  // when the error is Ok
    Error error;
};

class CSequenceLoad : public platform::CWnd {
public:
    explicit CSequenceLoad(std::function<void(LoadedSequence&)> done) : m_done(std::move(done)) {}

    // Reads `path` on a worker; without a thread to be had, here and now.
    void Load(const std::string& path);
    // A load that runs is not handed over.
    void Drop();
    bool IsLoading() const { return m_worker.IsRunning() != platform::FALSE; }

protected:
    platform::LRESULT DefWindowProc(platform::UINT msg, platform::WPARAM wParam,
                                    platform::LPARAM lParam) override;

private:
    void Begin(const std::string& path);

    std::function<void(LoadedSequence&)> m_done;
    platform::CWorkerThread m_worker;
    // Written by the worker; read here once its last message has arrived.
    std::shared_ptr<LoadedSequence> m_result;
    bool m_replaced = false;            // the running load is not handed over
    std::optional<std::string> m_next;  // and this file is read after it
};

}  // namespace sylmor
