// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/detail/WaveBlockQueue.h"

namespace sylmor::platform::detail {
namespace {
// Keeps written wave headers in order of arrival and tracks their state in dwFlags: a block is
// prepared, written, finished, and then written again or unprepared.
bool Valid(const WAVEHDR* header, UINT size) { return header && size >= kWaveHeaderSize; }
}  // namespace

MMRESULT WaveBlockQueue::Prepare(WAVEHDR* header, UINT size)
{
    if (!Valid(header, size))
        return MMSYSERR_INVALPARAM;
    if (header->dwFlags & WHDR_INQUEUE)
        return WAVERR_STILLPLAYING;
    header->dwFlags |= WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT WaveBlockQueue::Unprepare(WAVEHDR* header, UINT size)
{
    if (!Valid(header, size))
        return MMSYSERR_INVALPARAM;
    // The queue still holds this pointer, so the block stays prepared until it is finished.
    if (header->dwFlags & WHDR_INQUEUE)
        return WAVERR_STILLPLAYING;
    header->dwFlags &= ~WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT WaveBlockQueue::Write(WAVEHDR* header, UINT size)
{
    if (!Valid(header, size))
        return MMSYSERR_INVALPARAM;
    if (!(header->dwFlags & WHDR_PREPARED))
        return WAVERR_UNPREPARED;
    if (header->dwFlags & WHDR_INQUEUE)
        return WAVERR_STILLPLAYING;
    // Pushed before the flags change, so a full queue leaves the header as it was.
    if (!m_queue.PushBack(header))
        return MMSYSERR_NOMEM;
    header->dwFlags = (header->dwFlags & ~WHDR_DONE) | WHDR_INQUEUE;
    return MMSYSERR_NOERROR;
}

WAVEHDR* WaveBlockQueue::FinishFront()
{
    if (m_queue.Empty())
        return nullptr;
    WAVEHDR* header = m_queue.Front();
    m_queue.PopFront();
    // WHDR_PREPARED stays set, so the block can be written again without another Prepare.
    header->dwFlags = (header->dwFlags & ~WHDR_INQUEUE) | WHDR_DONE;
    return header;
}

std::vector<WAVEHDR*> WaveBlockQueue::FinishAll()
{
    std::vector<WAVEHDR*> finished;
    // Write refuses null headers, so null here can only mean an empty queue.
    while (WAVEHDR* header = FinishFront())
        finished.push_back(header);
    return finished;
}

}  // namespace sylmor::platform::detail
