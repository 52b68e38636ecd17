#include "platform/WaveOut.h"

#include "platform/Services.h"

namespace sylmor::platform {
namespace {
IWaveOutService* Service() { return CurrentServices().waveOut; }
}  // namespace

MMRESULT waveOutOpen(HWAVEOUT* device, UINT deviceId, const WAVEFORMATEX* format, CWnd* notify,
                     std::uint32_t flags)
{
    IWaveOutService* service = Service();
    return service ? service->Open(device, deviceId, format, notify, flags) : MMSYSERR_NODRIVER;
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
