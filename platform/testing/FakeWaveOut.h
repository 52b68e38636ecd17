// SPDX-License-Identifier: GPL-3.0-or-later
// Wave output's double. It keeps the device rules (open posts MM_WOM_OPEN,
// queued blocks finish in order, reset hands them all back) but plays a
// block only when the test says so. Any operation can be made to fail, and
// the device can be lost. It notifies a window by posted messages or a
// client by calls, and may be used from any thread (a feeder's and the
// test's); a client's notifications of FinishBlock and LoseDevice are
// followed by Settle(), so the test goes on once the client has acted.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/WaveOut.h"
#include "platform/detail/WaveBlockQueue.h"

namespace sylmor::platform::testing {

class FakeWaveOut : public IWaveOutService {
public:
    struct Device : WaveOutDevice {
        WaveOutNotify notify = nullptr;
        WAVEFORMATEX format;
        detail::WaveBlockQueue queue;
    };

    MMRESULT Open(HWAVEOUT* device, UINT deviceId, const WAVEFORMATEX* format, WaveOutNotify notify,
                  std::uint32_t flags) override;
    MMRESULT Prepare(HWAVEOUT device, WAVEHDR* header, UINT size) override;
    MMRESULT Unprepare(HWAVEOUT device, WAVEHDR* header, UINT size) override;
    MMRESULT Write(HWAVEOUT device, WAVEHDR* header, UINT size) override;
    MMRESULT Reset(HWAVEOUT device) override;
    MMRESULT Close(HWAVEOUT device) override;

    // The open device, or null.
    Device* Current() const;
    std::size_t Queued() const;
    // Plays the oldest queued block: keeps a copy of its data, marks it done
    // and notifies MM_WOM_DONE. False when nothing is queued.
    bool FinishBlock();
    // The open device stops working: MM_WOM_LOST is sent, and its blocks
    // stay queued until a reset hands them back. False without a device.
    bool LoseDevice();

    // Returns the result an operation ("open", "prepare", "unprepare",
    // "write", "reset", "close") gives instead of running, given how many
    // times it has been called, counting this call. NOERROR lets it run.
    std::function<MMRESULT(const std::string& op, int nth)> script;
    // Read them once the device's user has settled (see Settle in
    // DialogDriver.h).
    std::vector<std::string> calls;
    std::vector<std::vector<char>> played;

private:
    MMRESULT Scripted(const std::string& op);
    Device* Find(HWAVEOUT device) const;
    void Done(Device* device, WAVEHDR* header);

    std::map<HWAVEOUT, std::unique_ptr<Device>> m_devices;
    std::map<std::string, int> m_counts;
    mutable std::recursive_mutex m_mutex;  // a window's posts may run a handler that calls back
};

}  // namespace sylmor::platform::testing
