// SPDX-License-Identifier: GPL-3.0-or-later
// Wave output on the sound server through libpulse. Each open device has a
// connection and a stream of its own, served by a thread of libpulse's: the
// server gets every queued block as soon as it is written, so what is queued
// plays on whatever the user-interface thread is doing. A block is reported
// done once the server has played it; a lost server or device is reported
// as MM_WOM_LOST.
#pragma once

#include <map>
#include <memory>

#include "platform/WaveOut.h"

namespace sylmor::platform::qt {

class PulseWaveOutService : public IWaveOutService {
public:
    PulseWaveOutService();
    ~PulseWaveOutService() override;
    MMRESULT Open(HWAVEOUT* device, UINT deviceId, const WAVEFORMATEX* format, CWnd* notify,
                  std::uint32_t flags) override;
    MMRESULT Prepare(HWAVEOUT device, WAVEHDR* header, UINT size) override;
    MMRESULT Unprepare(HWAVEOUT device, WAVEHDR* header, UINT size) override;
    MMRESULT Write(HWAVEOUT device, WAVEHDR* header, UINT size) override;
    MMRESULT Reset(HWAVEOUT device) override;
    MMRESULT Close(HWAVEOUT device) override;

    class Device;

private:
    Device* Find(HWAVEOUT device) const;
    std::map<HWAVEOUT, std::unique_ptr<Device>> m_devices;
};

}  // namespace sylmor::platform::qt
