// SPDX-License-Identifier: GPL-3.0-or-later
// Wave output on the system's default device, with the behaviour the
// playback code relies on:
// - open takes the format and what to notify, and fails or succeeds at once
//   (a server that must be reached can make "at once" a while: open off the
//   user-interface thread); on success MM_WOM_OPEN follows. A client's device
//   may return while its server is still being reached: MM_WOM_LOST instead
//   of MM_WOM_OPEN then says it never was, and a reset or close meanwhile
//   abandons it at once; PCM whose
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
// Notifications go to a window (CALLBACK_WINDOW) or to a client
// (CALLBACK_FUNCTION), one at a time in the order they happened. A window gets
// them as posted messages on the user-interface thread, through its
// DefWindowProc, with the device handle as wParam and, for MM_WOM_DONE, the
// block's header as lParam. A client is called on whatever thread the device
// uses (its own, or the caller's for a reset), and must not call the wave
// output from there, as winmm forbids it in its callback: it only takes note.
#pragma once

#include <cstddef>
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
constexpr std::uint32_t CALLBACK_FUNCTION = 0x00030000;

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

// A target of notifications that is not a window (see above).
class IWaveOutClient {
public:
    virtual void OnWaveOut(UINT msg, HWAVEOUT device, WAVEHDR* header) = 0;

protected:
    ~IWaveOutClient() = default;
};

// Where a device's notifications go: a window or a client, never both.
class WaveOutNotify {
public:
    WaveOutNotify(std::nullptr_t) {}
    WaveOutNotify(CWnd* window) : m_window(window) {}
    WaveOutNotify(IWaveOutClient* client) : m_client(client) {}
    bool IsSet() const { return m_window || m_client; }
    CWnd* Window() const { return m_window; }
    IWaveOutClient* Client() const { return m_client; }
    // Whether flags name this kind of target.
    bool Fits(std::uint32_t flags) const
    {
        return (flags & 0x00070000u) == (m_client ? CALLBACK_FUNCTION : CALLBACK_WINDOW);
    }
    // Posts to the window or calls the client; false when a window's queue
    // did not take it.
    bool Send(UINT msg, HWAVEOUT device, WAVEHDR* header) const;

private:
    CWnd* m_window = nullptr;
    IWaveOutClient* m_client = nullptr;
};

class IWaveOutService {
public:
    virtual ~IWaveOutService() = default;
    // flags is CALLBACK_WINDOW for a window, CALLBACK_FUNCTION for a client.
    virtual MMRESULT Open(HWAVEOUT* device, UINT deviceId, const WAVEFORMATEX* format,
                          WaveOutNotify notify, std::uint32_t flags) = 0;
    virtual MMRESULT Prepare(HWAVEOUT device, WAVEHDR* header, UINT size) = 0;
    virtual MMRESULT Unprepare(HWAVEOUT device, WAVEHDR* header, UINT size) = 0;
    virtual MMRESULT Write(HWAVEOUT device, WAVEHDR* header, UINT size) = 0;
    virtual MMRESULT Reset(HWAVEOUT device) = 0;
    virtual MMRESULT Close(HWAVEOUT device) = 0;
};

// Through the current services.
MMRESULT waveOutOpen(HWAVEOUT* device, UINT deviceId, const WAVEFORMATEX* format,
                     WaveOutNotify notify, std::uint32_t flags);
MMRESULT waveOutPrepareHeader(HWAVEOUT device, WAVEHDR* header, UINT size);
MMRESULT waveOutUnprepareHeader(HWAVEOUT device, WAVEHDR* header, UINT size);
MMRESULT waveOutWrite(HWAVEOUT device, WAVEHDR* header, UINT size);
MMRESULT waveOutReset(HWAVEOUT device);
MMRESULT waveOutClose(HWAVEOUT device);

}  // namespace sylmor::platform
