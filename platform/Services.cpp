// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Services.h"

#include <chrono>

#include "platform/detail/Backend.h"

namespace sylmor::platform {
namespace {

// Keeps one process-wide table of service pointers, filled from the backend on first use and given
// a steady clock if the backend has none. ScopedServices overwrites chosen entries and puts the
// whole table back when it ends. Nested replacements must therefore end in reverse order, or an
// entry already ended comes back into force.
class SteadyClock : public IClockService {
public:
    std::uint64_t NowMs() override
    {
        using namespace std::chrono;
        return static_cast<std::uint64_t>(
            duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    }
};

Services WithClock(Services services)
{
    // Static because the table keeps this address after the function returns.
    static SteadyClock steady;
    if (!services.clock)
        services.clock = &steady;
    return services;
}

}  // namespace

Services& CurrentServices()
{
    static Services current = WithClock(detail::BackendServices());
    return current;
}

std::uint64_t GetTickCount64()
{
    IClockService* clock = CurrentServices().clock;
    return clock ? clock->NowMs() : 0;
}

ScopedServices::ScopedServices(const Services& replacement) : m_saved(CurrentServices())
{
    // A reference, so the changes below reach the shared table; m_saved already holds the copy
    // from before them.
    Services& s = CurrentServices();
    if (replacement.messageBox)
        s.messageBox = replacement.messageBox;
    if (replacement.beep)
        s.beep = replacement.beep;
    if (replacement.timers)
        s.timers = replacement.timers;
    if (replacement.fileDialog)
        s.fileDialog = replacement.fileDialog;
    if (replacement.waveOut)
        s.waveOut = replacement.waveOut;
    if (replacement.clock)
        s.clock = replacement.clock;
    if (replacement.threads)
        s.threads = replacement.threads;
    if (replacement.settings)
        s.settings = replacement.settings;
}

ScopedServices::~ScopedServices() { CurrentServices() = m_saved; }

}  // namespace sylmor::platform
