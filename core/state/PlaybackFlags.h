// SPDX-License-Identifier: GPL-3.0-or-later
// Where playback stands; the playback code and start-up use these alone.
#pragma once

#include <cstdint>

namespace sylmor {

struct PlaybackFlags {
    std::uint8_t m_nextHdr = 0;
    std::uint8_t m_stopping = 0;
    std::uint8_t m_playing = 0;
    std::uint8_t m_startup = 0;
};

}  // namespace sylmor
