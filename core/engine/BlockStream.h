// SPDX-License-Identifier: GPL-3.0-or-later
// The stream of blocks that playback sends to the device, without a device:
// the same preparation as PLAY, the initial build, then block after block.
#pragma once

#include <cstdint>

#include "engine/ToneEngine.h"

namespace sylmor {

class BlockStream {
public:
    explicit BlockStream(ToneEngine& engine) : m_engine(engine) {}
    ~BlockStream();
    BlockStream(const BlockStream&) = delete;
    BlockStream& operator=(const BlockStream&) = delete;

    // Takes the tables and one block; false when the memory cannot be had.
    bool Start();
    // Mixes the next half second into the block and returns it.
    const std::int16_t* Next();

private:
    ToneEngine& m_engine;
    bool m_started = false;
};

}  // namespace sylmor
