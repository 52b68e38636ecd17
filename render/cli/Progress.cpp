// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/cli/Progress.h"

#include <string>

#include "state/ToneState.h"

namespace sylmor::render {

// Draws a progress bar on one line and rewrites it in place. Update may be called often: it holds
// back for the first second and then redraws at most ten times a second. Finish or Abandon ends
// the line, and g_barOnScreen tells the signal handler whether one is still open.
volatile std::sig_atomic_t g_barOnScreen = 0;

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kQuiet = std::chrono::seconds(1);
constexpr auto kRedraw = std::chrono::milliseconds(100);
constexpr int kWidth = 30;

std::string FormatTime(std::int64_t frames)
{
    const std::int64_t seconds = frames / kSampleRate;
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                  static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
    return text;
}

}  // namespace

Progress::Progress(std::int64_t totalFrames, bool enabled, std::FILE* out)
    : m_total(totalFrames), m_enabled(enabled), m_out(out), m_start(Clock::now())
{}

void Progress::Update(std::int64_t doneFrames)
{
    if (!m_enabled)
        return;
    const auto now = Clock::now();
    // m_lastDraw means nothing before the first bar, hence the test of m_drawn.
    if (now - m_start < kQuiet || (m_drawn && now - m_lastDraw < kRedraw))
        return;
    m_lastDraw = now;
    Draw(doneFrames);
}

void Progress::Finish()
{
    // A render too quick to show a bar prints nothing at all.
    if (!m_drawn)
        return;
    Draw(m_total);
    std::fputc('\n', m_out);
    std::fflush(m_out);
    g_barOnScreen = 0;
}

void Progress::Abandon()
{
    if (m_drawn)
        std::fputc('\n', m_out);
    g_barOnScreen = 0;
}

void Progress::Draw(std::int64_t doneFrames)
{
    // A total of zero counts as complete, which avoids dividing by it.
    const double fraction = m_total > 0 ? static_cast<double>(doneFrames) / m_total : 1.0;
    // Rounds down: 0.55 of 30 places is 16.5, so 16 are filled.
    const int filled = static_cast<int>(fraction * kWidth);
    std::string bar(filled, '#');
    bar.resize(kWidth, '.');
    std::fprintf(m_out, "\r[%s] %3d%%  %s / %s", bar.c_str(), static_cast<int>(fraction * 100),
                 FormatTime(doneFrames).c_str(), FormatTime(m_total).c_str());
    std::fflush(m_out);
    m_drawn = true;
    g_barOnScreen = 1;
}

}  // namespace sylmor::render
