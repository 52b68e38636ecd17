// SPDX-License-Identifier: GPL-3.0-or-later
// How long the user-interface thread is held while a sequence of a million
// steps is loaded: read by the window's loader on a worker, and, to compare,
// read on the user-interface thread itself. The longest gap between the ticks
// of a 5 ms window timer, from the ask until the window holds the player.
// Exits 1 when the worker's gap exceeds 100 ms (the sound has 0.4 s queued).
//
//   sylmor-sequence-stall      (needs a display; QT_QPA_PLATFORM=offscreen will do)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>

#include "MillionSteps.h"
#include "TickingWindow.h"
#include "app/SequenceLoad.h"
#include "platform/Dialog.h"
#include "platform/testing/DialogDriver.h"
#include "sequence/SequencePlayer.h"

namespace {

using namespace sylmor;
using namespace sylmor::platform;
using Clock = std::chrono::steady_clock;

constexpr double kTargetMs = 100;

class Ticking : public CDialog {
public:
    Ticking() : CDialog(sylmor::bench::TickingWindowTemplate(9101)) {}
    void Restart()
    {
        m_last = Clock::now();
        m_longest = {};
    }
    double LongestMs()
    {
        OnTimer(0);  // up to now
        return std::chrono::duration<double, std::milli>(m_longest).count();
    }

protected:
    void OnTimer(UINT) override
    {
        const Clock::time_point now = Clock::now();
        m_longest = std::max(m_longest, now - m_last);
        m_last = now;
    }

private:
    Clock::time_point m_last = Clock::now();
    Clock::duration m_longest{};
};

double MsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int main()
{
    const bench::MillionSteps file;
    testing::EnsureApplication();
    Ticking window;
    bool missed = false;
    std::unique_ptr<SequencePlayer> kept;  // as the window keeps it
    testing::RunModalWith(
        window,
        [&](testing::DialogDriver&) {
            window.SetTimer(1, 5);
            testing::ProcessEvents(50);

            bool arrived = false;
            CSequenceLoad loader([&](LoadedSequence& loaded) {
                if (loaded.error.Ok())
                    kept = std::make_unique<SequencePlayer>(std::move(loaded.sequence));
                arrived = true;
            });
            window.Restart();
            Clock::time_point start = Clock::now();
            loader.Load(file.path);
            while (!arrived)
                testing::ProcessEvents(5);
            const double took = MsSince(start);
            testing::ProcessEvents(20);
            const double gap = window.LongestMs();
            missed = !kept || gap > kTargetMs;
            std::printf("%-4s on a worker:          longest gap %6.1f ms, loaded in %6.1f ms\n",
                        gap > kTargetMs ? "MISS" : "ok", gap, took);

            window.Restart();
            start = Clock::now();
            Sequence sequence;
            if (LoadSequence(file.path, sequence).Ok())
                kept = std::make_unique<SequencePlayer>(std::move(sequence));
            const double here = MsSince(start);
            testing::ProcessEvents(20);
            std::printf("     on the window's thread: longest gap %6.1f ms, loaded in %6.1f ms\n",
                        window.LongestMs(), here);
            window.KillTimer(1);
        },
        120000);
    std::printf("%d steps; target: the worker's gap under %.0f ms\n", kept ? kept->StepCount() : 0,
                kTargetMs);
    return missed ? 1 : 0;
}
