// SPDX-License-Identifier: GPL-3.0-or-later
#include "sequence/SequenceStream.h"

#include <utility>

namespace sylmor {

SequenceStream::SequenceStream(ToneEngine& engine, Sequence sequence)
    : m_engine(engine), m_player(std::move(sequence)), m_blocks(engine)
{}

bool SequenceStream::Start()
{
    // Comes first so that the initial build uses the sequence's settings.
    m_player.Start(m_engine);
    return m_blocks.Start();
}

const std::int16_t* SequenceStream::Next()
{
    // Runs before the mixing, so the changes and marks it makes are there for this block.
    if (m_player.BeforeBlock(m_engine).ended)
        return nullptr;
    return m_blocks.Next();
}

}  // namespace sylmor
