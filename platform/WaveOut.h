// SPDX-License-Identifier: GPL-3.0-or-later
// Wave output on the system's default device, with the behaviour the
// playback code relies on:
// - open takes the format and the window to notify, and fails or succeeds at
//   once; on success MM_WOM_OPEN is posted to the window afterwards; PCM whose
//   block alignment or byte rate disagrees with its channels and sample size
//   is refused with WAVERR_BADFORMAT, as a Windows device refuses it;
// - prepare and unprepare register a block with the device and release it;
// - write appends a prepared block to the queue; queued blocks play back to
//   back in queue order, and MM_WOM_DONE is posted once for each block when it
//   has played;
// - reset stops the output at once and hands back every queued block, each
//   reported done;
// - close ends the use of the device;
// - any operation on a device that is not open fails and has no effect.
// Notifications arrive on the user-interface thread, through the window's
// DefWindowProc, one at a time in the order they happened, with the device
// handle as wParam and, for MM_WOM_DONE, the block's header as lParam.
#pragma once

#include <cstdint>

#include "platform/Types.h"

namespace sylmor::platform {

class CWnd;

using MMRESULT = UINT;
constexpr MMRESULT MMSYSERR_NOERROR = 0;
constexpr MMRESULT MMSYSERR_ERROR = 1;
constexpr MMRESULT MMSYSERR_BADDEVICEID = 2;
constexpr MMRESULT MMSYSERR_INVALHANDLE = 5;
constexpr MMRESULT MMSYSERR_NODRIVER = 6;
constexpr MMRESULT MMSYSERR_NOMEM = 7;
constexpr MMRESULT MMSYSERR_INVALPARAM = 11;
constexpr MMRESULT WAVERR_BADFORMAT = 32;
constexpr MMRESULT WAVERR_STILLPLAYING = 33;
constexpr MMRESULT WAVERR_UNPREPARED = 34;

constexpr UINT WAVE_MAPPER = 0xFFFFFFFFu;
constexpr std::uint32_t CALLBACK_WINDOW = 0x00010000;

constexpr std::uint16_t WAVE_FORMAT_PCM = 1;

struct WAVEFORMATEX {
    std::uint16_t wFormatTag = WAVE_FORMAT_PCM;
    std::uint16_t nChannels = 0;
    std::uint32_t nSamplesPerSec = 0;
    std::uint32_t nAvgBytesPerSec = 0;
    std::uint16_t nBlockAlign = 0;
    std::uint16_t wBitsPerSample = 0;
    std::uint16_t cbSize = 0;
};

// Header flags the device sets.
constexpr std::uint32_t WHDR_DONE = 0x00000001;
constexpr std::uint32_t WHDR_PREPARED = 0x00000002;
constexpr std::uint32_t WHDR_INQUEUE = 0x00000010;

struct WAVEHDR {
    char* lpData = nullptr;
    std::uint32_t dwBufferLength = 0;
    std::uint32_t dwBytesRecorded = 0;
    std::uintptr_t dwUser = 0;
    std::uint32_t dwFlags = 0;
    std::uint32_t dwLoops = 0;
    WAVEHDR* lpNext = nullptr;
    std::uintptr_t reserved = 0;
};

// The size the playback code passes where a header is involved.
constexpr UINT kWaveHeaderSize = 32;

// Each implementation of the service derives its devices from this.
struct WaveOutDevice {
    virtual ~WaveOutDevice() = default;
};
using HWAVEOUT = WaveOutDevice*;

class IWaveOutService {
public:
    virtual ~IWaveOutService() = default;
    // notify gets the notifications as posted messages; flags is CALLBACK_WINDOW.
    virtual MMRESULT Open(HWAVEOUT* device, UINT deviceId, const WAVEFORMATEX* format, CWnd* notify,
                          std::uint32_t flags) = 0;
    virtual MMRESULT Prepare(HWAVEOUT device, WAVEHDR* header, UINT size) = 0;
    virtual MMRESULT Unprepare(HWAVEOUT device, WAVEHDR* header, UINT size) = 0;
    virtual MMRESULT Write(HWAVEOUT device, WAVEHDR* header, UINT size) = 0;
    virtual MMRESULT Reset(HWAVEOUT device) = 0;
    virtual MMRESULT Close(HWAVEOUT device) = 0;
};

// Through the current services.
MMRESULT waveOutOpen(HWAVEOUT* device, UINT deviceId, const WAVEFORMATEX* format, CWnd* notify,
                     std::uint32_t flags);
MMRESULT waveOutPrepareHeader(HWAVEOUT device, WAVEHDR* header, UINT size);
MMRESULT waveOutUnprepareHeader(HWAVEOUT device, WAVEHDR* header, UINT size);
MMRESULT waveOutWrite(HWAVEOUT device, WAVEHDR* header, UINT size);
MMRESULT waveOutReset(HWAVEOUT device);
MMRESULT waveOutClose(HWAVEOUT device);

}  // namespace sylmor::platform
