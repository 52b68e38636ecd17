// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/WaveOut.h"

#include <cstdint>

#include "platform/Services.h"
#include "platform/Wnd.h"

namespace sylmor::platform {
namespace {
// Offers the classic waveOut calls on top of the current wave output service. Each call looks the
// service up afresh and gives MMSYSERR_NODRIVER without one, so a device should be closed before
// its service is replaced. Only opening checks arguments here; the other calls pass theirs on
// untouched. Messages travel the other way through WaveOutNotify::Send, to a client object or a
// window.
IWaveOutService* Service() { return CurrentServices().waveOut; }

// A Windows device refuses PCM whose block size or byte rate disagrees with
// its channels and sample size; refusing it here makes every backend, the
// doubles included, refuse what Windows refuses.
bool ConsistentPcm(const WAVEFORMATEX& f)
{
    if (f.wFormatTag != WAVE_FORMAT_PCM)
        return true;
    // 16-bit stereo at 44100 samples a second gives 2 * 16 / 8 = 4 bytes a block and 176400 bytes
    // a second. The rate is multiplied in 64 bits, so a product too large for the field cannot
    // wrap round and seem to match.
    const std::uint32_t block = std::uint32_t{f.nChannels} * f.wBitsPerSample / 8;
    return f.nBlockAlign == block &&
           std::uint64_t{f.nAvgBytesPerSec} == std::uint64_t{f.nSamplesPerSec} * block;
}
}  // namespace

bool WaveOutNotify::Send(UINT msg, HWAVEOUT device, WAVEHDR* header) const
{
    // A client comes before a window and is called at once, on the sending thread. A window gets a
    // posted message, handled later, so the header must still exist by then.
    if (m_client) {
        m_client->OnWaveOut(msg, device, header);
        return true;
    }
    return m_window && m_window->PostMessage(msg, reinterpret_cast<WPARAM>(device),
                                             reinterpret_cast<LPARAM>(header));
}

MMRESULT waveOutOpen(HWAVEOUT* device, UINT deviceId, const WAVEFORMATEX* format,
                     WaveOutNotify notify, std::uint32_t flags)
{
    IWaveOutService* service = Service();
    if (!service)
        return MMSYSERR_NODRIVER;
    // A null format skips this check and is left to the service.
    if (format && !ConsistentPcm(*format))
        return WAVERR_BADFORMAT;
    if (notify.IsSet() && !notify.Fits(flags))
        return MMSYSERR_INVALPARAM;
    return service->Open(device, deviceId, format, notify, flags);
}

MMRESULT waveOutPrepareHeader(HWAVEOUT device, WAVEHDR* header, UINT size)
{
    IWaveOutService* service = Service();
    return service ? service->Prepare(device, header, size) : MMSYSERR_NODRIVER;
}

MMRESULT waveOutUnprepareHeader(HWAVEOUT device, WAVEHDR* header, UINT size)
{
    IWaveOutService* service = Service();
    return service ? service->Unprepare(device, header, size) : MMSYSERR_NODRIVER;
}

MMRESULT waveOutWrite(HWAVEOUT device, WAVEHDR* header, UINT size)
{
    IWaveOutService* service = Service();
    return service ? service->Write(device, header, size) : MMSYSERR_NODRIVER;
}

MMRESULT waveOutReset(HWAVEOUT device)
{
    IWaveOutService* service = Service();
    return service ? service->Reset(device) : MMSYSERR_NODRIVER;
}

MMRESULT waveOutClose(HWAVEOUT device)
{
    IWaveOutService* service = Service();
    return service ? service->Close(device) : MMSYSERR_NODRIVER;
}

}  // namespace sylmor::platform
