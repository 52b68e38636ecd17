// SPDX-License-Identifier: GPL-3.0-or-later
// A sequence's stream of blocks without a device: what playback sends when it
// plays the sequence, for the renderer and the benchmarks.
#pragma once

#include <cstdint>

#include "engine/BlockStream.h"
#include "engine/ToneEngine.h"
#include "sequence/SequencePlayer.h"

namespace sylmor {

class SequenceStream {
public:
    SequenceStream(ToneEngine& engine, Sequence sequence);

    // The first block's settings, then the tables and the initial build, as
    // PLAY does; false when the memory cannot be had.
    bool Start();
    // The next block, or nullptr after the last. Only the first Frames() of
    // its frames belong to the sequence.
    const std::int16_t* Next();
    std::int32_t Frames() const { return m_player.FramesInBlock(); }

    const SequencePlayer& Player() const { return m_player; }

private:
    ToneEngine& m_engine;
    SequencePlayer m_player;
    BlockStream m_blocks;
};

}  // namespace sylmor
