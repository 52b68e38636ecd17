// SPDX-License-Identifier: GPL-3.0-or-later
// A one-line progress bar on standard error, for renders long enough to wait on.
#pragma once

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>

namespace sylmor::render {

// Set while a bar is drawn and its line not yet ended, so that a signal
// handler's message can begin on a line of its own.
extern volatile std::sig_atomic_t g_barOnScreen;

class Progress {
public:
    // Draws nothing unless `enabled` (standard error is a terminal) and the
    // render has taken longer than a second.
    Progress(std::int64_t totalFrames, bool enabled, std::FILE* out = stderr);
    void Update(std::int64_t doneFrames);
    void Finish();
    // Ends the bar's line, if one was drawn, so that a message can follow.
    void Abandon();

private:
    void Draw(std::int64_t doneFrames);

    std::int64_t m_total;
    bool m_enabled;
    bool m_drawn = false;
    std::FILE* m_out;
    std::chrono::steady_clock::time_point m_start;
    std::chrono::steady_clock::time_point m_lastDraw;
};

}  // namespace sylmor::render
