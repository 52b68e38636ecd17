// SPDX-License-Identifier: GPL-3.0-or-later
// Wave output's double. It keeps the device rules (open posts MM_WOM_OPEN,
// queued blocks finish in order, reset hands them all back) but plays a
// block only when the test says so. Any operation can be made to fail, and
// the device can be lost.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/WaveOut.h"
#include "platform/detail/WaveBlockQueue.h"

namespace sylmor::platform::testing {

class FakeWaveOut : public IWaveOutService {
public:
    struct Device : WaveOutDevice {
        CWnd* notify = nullptr;
        WAVEFORMATEX format;
        detail::WaveBlockQueue queue;
    };

    MMRESULT Open(HWAVEOUT* device, UINT deviceId, const WAVEFORMATEX* format, CWnd* notify,
                  std::uint32_t flags) override;
    MMRESULT Prepare(HWAVEOUT device, WAVEHDR* header, UINT size) override;
    MMRESULT Unprepare(HWAVEOUT device, WAVEHDR* header, UINT size) override;
    MMRESULT Write(HWAVEOUT device, WAVEHDR* header, UINT size) override;
    MMRESULT Reset(HWAVEOUT device) override;
    MMRESULT Close(HWAVEOUT device) override;

    // The open device, or null.
    Device* Current() const;
    std::size_t Queued() const { return Current() ? Current()->queue.Size() : 0; }
    // Plays the oldest queued block: keeps a copy of its data, marks it done
    // and posts MM_WOM_DONE. False when nothing is queued.
    bool FinishBlock();
    // The open device stops working: MM_WOM_LOST is posted, and its blocks
    // stay queued until a reset hands them back. False without a device.
    bool LoseDevice();

    // Returns the result an operation ("open", "prepare", "unprepare",
    // "write", "reset", "close") gives instead of running, given how many
    // times it has been called, counting this call. NOERROR lets it run.
    std::function<MMRESULT(const std::string& op, int nth)> script;
    std::vector<std::string> calls;
    std::vector<std::vector<char>> played;

private:
    MMRESULT Scripted(const std::string& op);
    Device* Find(HWAVEOUT device) const;
    void Done(Device* device, WAVEHDR* header);

    std::map<HWAVEOUT, std::unique_ptr<Device>> m_devices;
    std::map<std::string, int> m_counts;
};

}  // namespace sylmor::platform::testing
