// SPDX-License-Identifier: GPL-3.0-or-later
// Wave output on the sound server through libpulse. Each open device has a
// connection and a stream of its own, served by a thread of libpulse's: the
// server gets every queued block as soon as it is written, so what is queued
// plays on whatever the user-interface thread is doing. A block is reported
// done once the server has played it; a lost server or device is reported
// as MM_WOM_LOST. A client's device returns from open while its server is
// still being reached. A client is told from libpulse's thread; a window through
// the user-interface thread, woken by libpulse's. Devices may be opened and
// used from any one thread at a time each.
#pragma once

#include <map>
#include <memory>
#include <mutex>

#include "platform/WaveOut.h"

namespace sylmor::platform::qt {

class PulseWaveOutService : public IWaveOutService {
public:
    PulseWaveOutService();
    ~PulseWaveOutService() override;
    MMRESULT Open(HWAVEOUT* device, UINT deviceId, const WAVEFORMATEX* format, WaveOutNotify notify,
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
    mutable std::mutex m_mutex;  // the map; devices are opened off the user-interface thread
};

}  // namespace sylmor::platform::qt
