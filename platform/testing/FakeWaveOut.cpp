// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/testing/FakeWaveOut.h"

#include "platform/Wnd.h"

namespace sylmor::platform::testing {

MMRESULT FakeWaveOut::Scripted(const std::string& op)
{
    calls.push_back(op);
    int nth = ++m_counts[op];
    return script ? script(op, nth) : MMSYSERR_NOERROR;
}

FakeWaveOut::Device* FakeWaveOut::Find(HWAVEOUT device) const
{
    auto it = m_devices.find(device);
    return it == m_devices.end() ? nullptr : it->second.get();
}

FakeWaveOut::Device* FakeWaveOut::Current() const
{
    return m_devices.empty() ? nullptr : m_devices.rbegin()->second.get();
}

void FakeWaveOut::Done(Device* device, WAVEHDR* header)
{
    device->notify->PostMessage(MM_WOM_DONE,
                                reinterpret_cast<WPARAM>(static_cast<WaveOutDevice*>(device)),
                                reinterpret_cast<LPARAM>(header));
}

MMRESULT FakeWaveOut::Open(HWAVEOUT* device, UINT deviceId, const WAVEFORMATEX* format,
                           CWnd* notify, std::uint32_t)
{
    if (MMRESULT r = Scripted("open"); r != MMSYSERR_NOERROR)
        return r;
    if (!device || !format || !notify)
        return MMSYSERR_INVALPARAM;
    if (deviceId != WAVE_MAPPER && deviceId != 0)
        return MMSYSERR_BADDEVICEID;
    auto opened = std::make_unique<Device>();
    opened->notify = notify;
    opened->format = *format;
    HWAVEOUT handle = opened.get();
    if (!notify->PostMessage(MM_WOM_OPEN, reinterpret_cast<WPARAM>(handle), 0))
        return MMSYSERR_INVALPARAM;
    m_devices[handle] = std::move(opened);
    *device = handle;
    return MMSYSERR_NOERROR;
}

MMRESULT FakeWaveOut::Prepare(HWAVEOUT device, WAVEHDR* header, UINT size)
{
    if (MMRESULT r = Scripted("prepare"); r != MMSYSERR_NOERROR)
        return r;
    Device* d = Find(device);
    return d ? d->queue.Prepare(header, size) : MMSYSERR_INVALHANDLE;
}

MMRESULT FakeWaveOut::Unprepare(HWAVEOUT device, WAVEHDR* header, UINT size)
{
    if (MMRESULT r = Scripted("unprepare"); r != MMSYSERR_NOERROR)
        return r;
    Device* d = Find(device);
    return d ? d->queue.Unprepare(header, size) : MMSYSERR_INVALHANDLE;
}

MMRESULT FakeWaveOut::Write(HWAVEOUT device, WAVEHDR* header, UINT size)
{
    if (MMRESULT r = Scripted("write"); r != MMSYSERR_NOERROR)
        return r;
    Device* d = Find(device);
    return d ? d->queue.Write(header, size) : MMSYSERR_INVALHANDLE;
}

MMRESULT FakeWaveOut::Reset(HWAVEOUT device)
{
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
    if (MMRESULT r = Scripted("close"); r != MMSYSERR_NOERROR)
        return r;
    Device* d = Find(device);
    if (!d)
        return MMSYSERR_INVALHANDLE;
    if (!d->queue.Empty())
        return WAVERR_STILLPLAYING;
    m_devices.erase(device);
    return MMSYSERR_NOERROR;
}

bool FakeWaveOut::FinishBlock()
{
    Device* d = Current();
    if (!d || d->queue.Empty())
        return false;
    WAVEHDR* header = d->queue.FinishFront();
    played.emplace_back(header->lpData, header->lpData + header->dwBufferLength);
    Done(d, header);
    return true;
}

bool FakeWaveOut::LoseDevice()
{
    Device* d = Current();
    if (!d)
        return false;
    d->notify->PostMessage(MM_WOM_LOST, reinterpret_cast<WPARAM>(static_cast<WaveOutDevice*>(d)),
                           0);
    return true;
}

}  // namespace sylmor::platform::testing
