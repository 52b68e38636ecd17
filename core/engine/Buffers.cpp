// SPDX-License-Identifier: GPL-3.0-or-later
#include <new>

#include "engine/ToneEngine.h"

namespace sylmor {

ToneEngine::~ToneEngine()
{
    // Playback frees these when it stops; this only catches a window that
    // went away while the device was still being opened.
    FreeTables();
    FreeBlock(0);
    FreeBlock(1);
}

bool ToneEngine::AllocateTables()
{
    for (int t = 0; t < kSlots; ++t) {
        m_table[t] = MayAllocate() ? new (std::nothrow) std::int16_t[kTableSamples] : nullptr;
        if (!m_table[t]) {
            FreeTables();
            return false;
        }
    }
    return true;
}

void ToneEngine::FreeTables()
{
    for (auto& table : m_table) {
        delete[] table;
        table = nullptr;
    }
}

bool ToneEngine::AllocateBlock(int i)
{
    m_mixBuf[i] = MayAllocate() ? new (std::nothrow) std::int16_t[kBlockSamples] : nullptr;
    return m_mixBuf[i] != nullptr;
}

void ToneEngine::FreeBlock(int i)
{
    delete[] m_mixBuf[i];
    m_mixBuf[i] = nullptr;
}

}  // namespace sylmor
