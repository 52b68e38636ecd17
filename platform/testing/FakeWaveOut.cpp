// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/testing/FakeWaveOut.h"

#include "platform/Wnd.h"
#include "platform/testing/DialogDriver.h"

namespace sylmor::platform::testing {

// Simulates wave output devices in memory. Each service operation takes the mutex, records its
// name and asks the script for a result, and touches the device table only if that result is
// MMSYSERR_NOERROR. Blocks enter a device's queue through Write and leave it through FinishBlock,
// one at a time, or Reset, all together; either way Done announces them to whoever opened the
// device.
MMRESULT FakeWaveOut::Scripted(const std::string& op)
{
    calls.push_back(op);
    // Refused calls count too: a script that fails "write" when nth is 2 lets the first and third
    // writes run.
    int nth = ++m_counts[op];
    return script ? script(op, nth) : MMSYSERR_NOERROR;
}

FakeWaveOut::Device* FakeWaveOut::Find(HWAVEOUT device) const
{
    auto it = m_devices.find(device);
    return it == m_devices.end() ? nullptr : it->second.get();
}

// The map is ordered by handle, so with several devices open this is the one with the greatest
// handle, not necessarily the latest opened.
FakeWaveOut::Device* FakeWaveOut::Current() const
{
    return m_devices.empty() ? nullptr : m_devices.rbegin()->second.get();
}

void FakeWaveOut::Done(Device* device, WAVEHDR* header)
{
    device->notify.Send(MM_WOM_DONE, device, header);
}

std::size_t FakeWaveOut::Queued() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return Current() ? Current()->queue.Size() : 0;
}

MMRESULT FakeWaveOut::Open(HWAVEOUT* device, UINT deviceId, const WAVEFORMATEX* format,
                           WaveOutNotify notify, std::uint32_t)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (MMRESULT r = Scripted("open"); r != MMSYSERR_NOERROR)
        return r;
    // Checked after the script, so a call with bad arguments is still recorded and counted.
    if (!device || !format || !notify.IsSet())
        return MMSYSERR_INVALPARAM;
    if (deviceId != WAVE_MAPPER && deviceId != 0)
        return MMSYSERR_BADDEVICEID;
    auto opened = std::make_unique<Device>();
    opened->notify = notify;
    opened->format = *format;
    HWAVEOUT handle = opened.get();
    // A window is told before the device is registered: if the message cannot be sent, the open
    // fails, the Device is freed and the caller's handle stays unset.
    if (notify.Window() && !notify.Send(MM_WOM_OPEN, handle, nullptr))
        return MMSYSERR_INVALPARAM;
    m_devices[handle] = std::move(opened);
    *device = handle;
    // A client is told last, because its call may use the handle at once and must find it
    // registered.
    if (notify.Client())
        notify.Send(MM_WOM_OPEN, handle, nullptr);
    return MMSYSERR_NOERROR;
}

MMRESULT FakeWaveOut::Prepare(HWAVEOUT device, WAVEHDR* header, UINT size)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (MMRESULT r = Scripted("prepare"); r != MMSYSERR_NOERROR)
        return r;
    Device* d = Find(device);
    return d ? d->queue.Prepare(header, size) : MMSYSERR_INVALHANDLE;
}

MMRESULT FakeWaveOut::Unprepare(HWAVEOUT device, WAVEHDR* header, UINT size)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (MMRESULT r = Scripted("unprepare"); r != MMSYSERR_NOERROR)
        return r;
    Device* d = Find(device);
    return d ? d->queue.Unprepare(header, size) : MMSYSERR_INVALHANDLE;
}

MMRESULT FakeWaveOut::Write(HWAVEOUT device, WAVEHDR* header, UINT size)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (MMRESULT r = Scripted("write"); r != MMSYSERR_NOERROR)
        return r;
    Device* d = Find(device);
    return d ? d->queue.Write(header, size) : MMSYSERR_INVALHANDLE;
}

MMRESULT FakeWaveOut::Reset(HWAVEOUT device)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (MMRESULT r = Scripted("reset"); r != MMSYSERR_NOERROR)
        return r;
    Device* d = Find(device);
    if (!d)
        return MMSYSERR_INVALHANDLE;
    for (WAVEHDR* header : d->queue.FinishAll())
        Done(d, header);
    return MMSYSERR_NOERROR;
}

MMRESULT FakeWaveOut::Close(HWAVEOUT device)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (MMRESULT r = Scripted("close"); r != MMSYSERR_NOERROR)
        return r;
    Device* d = Find(device);
    if (!d)
        return MMSYSERR_INVALHANDLE;
    // Blocks must first come back through Reset or FinishBlock.
    if (!d->queue.Empty())
        return WAVERR_STILLPLAYING;
    // Destroys the Device; later calls with this handle get MMSYSERR_INVALHANDLE.
    m_devices.erase(device);
    return MMSYSERR_NOERROR;
}

bool FakeWaveOut::FinishBlock()
{
    // Carried out of the locked scope so that Settle runs without the mutex, which a client on
    // another thread needs in order to act.
    bool client = false;
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        Device* d = Current();
        if (!d || d->queue.Empty())
            return false;
        WAVEHDR* header = d->queue.FinishFront();
        // Copied before Done, since the owner may refill the buffer once notified.
        played.emplace_back(header->lpData, header->lpData + header->dwBufferLength);
        Done(d, header);
        client = d->notify.Client() != nullptr;
    }
    if (client)
        Settle();
    return true;
}

bool FakeWaveOut::LoseDevice()
{
    bool client = false;
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        Device* d = Current();
        if (!d)
            return false;
        // The device stays in the map, so Reset and Close still find it.
        d->notify.Send(MM_WOM_LOST, d, nullptr);
        client = d->notify.Client() != nullptr;
    }
    if (client)
        Settle();
    return true;
}

}  // namespace sylmor::platform::testing
