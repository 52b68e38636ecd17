#include "platform/Services.h"

#include "platform/detail/Backend.h"

namespace sylmor::platform {

Services& CurrentServices()
{
    static Services current = detail::BackendServices();
    return current;
}

ScopedServices::ScopedServices(const Services& replacement) : m_saved(CurrentServices())
{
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
    if (replacement.threads)
        s.threads = replacement.threads;
}

ScopedServices::~ScopedServices() { CurrentServices() = m_saved; }

}  // namespace sylmor::platform
