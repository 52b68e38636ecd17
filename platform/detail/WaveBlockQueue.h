// SPDX-License-Identifier: GPL-3.0-or-later
// The queue of one wave output device and the header-flag rules that every
// implementation shares: prepare, unprepare, write, and blocks handed back.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/WaveOut.h"
#include "platform/detail/FixedQueue.h"

namespace sylmor::platform::detail {

class WaveBlockQueue {
public:
    MMRESULT Prepare(WAVEHDR* header, UINT size);
    MMRESULT Unprepare(WAVEHDR* header, UINT size);
    // Appends a prepared block that is not queued already; MMSYSERR_NOMEM
    // when kCapacity blocks are queued.
    MMRESULT Write(WAVEHDR* header, UINT size);

    // The oldest block, marked done and taken off; null when there is none.
    WAVEHDR* FinishFront();
    // Every block, oldest first, marked done and taken off.
    std::vector<WAVEHDR*> FinishAll();

    std::size_t Size() const { return m_queue.Size(); }
    bool Empty() const { return m_queue.Empty(); }
    WAVEHDR* At(std::size_t i) const { return m_queue[i]; }

    static constexpr std::size_t kCapacity = 64;

private:
    FixedQueue<WAVEHDR*, kCapacity> m_queue;
};

}  // namespace sylmor::platform::detail
