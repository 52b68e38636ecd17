// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/BlockStream.h"

namespace sylmor {

// Drives the engine without a device: Start takes the tables and block 0 and builds every voice
// into bank 0, and the memory goes back only if it succeeded.
BlockStream::~BlockStream()
{
    if (m_started) {
        m_engine.FreeBlock(0);
        m_engine.FreeTables();
    }
}

bool BlockStream::Start()
{
    if (!m_engine.AllocateTables())
        return false;
    if (!m_engine.AllocateBlock(0)) {
        m_engine.FreeTables();
        return false;
    }
    m_started = true;
    m_engine.ResetVoicesForPlay();
    m_engine.RebuildVoices(1);
    return true;
}

// Every call reuses block 0, overwriting the samples returned before.
const std::int16_t* BlockStream::Next()
{
    m_engine.MixBlock(m_engine.m_mixBuf[0].get());
    return m_engine.m_mixBuf[0].get();
}

}  // namespace sylmor
