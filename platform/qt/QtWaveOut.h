// Wave output over Qt Multimedia: blocks are pushed into an audio sink as it
// has room, and reported done once the sink has played past their end.
#pragma once

#include <map>
#include <memory>

#include "platform/WaveOut.h"

namespace sylmor::platform::qt {

class WaveOutService : public IWaveOutService {
public:
    WaveOutService();
    ~WaveOutService() override;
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
