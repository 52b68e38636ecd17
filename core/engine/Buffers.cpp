// SPDX-License-Identifier: GPL-3.0-or-later
#include <memory>
#include <new>

#include "engine/ToneEngine.h"

namespace sylmor {

namespace {

// Left as the heap gives it: every table is built before it is read, and
// every block is mixed whole before it is queued.
std::unique_ptr<std::int16_t[]> Samples(bool may, int count)
{
    if (!may)
        return nullptr;
    try {
        return std::make_unique_for_overwrite<std::int16_t[]>(static_cast<std::size_t>(count));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

}  // namespace

ToneEngine::~ToneEngine() = default;

bool ToneEngine::AllocateTables()
{
    for (auto& table : m_table) {
        table = Samples(MayAllocate(), kTableSamples);
        if (!table) {
            FreeTables();
            return false;
        }
    }
    return true;
}

void ToneEngine::FreeTables()
{
    for (auto& table : m_table)
        table.reset();
}

bool ToneEngine::AllocateBlock(int i)
{
    m_mixBuf[i] = Samples(MayAllocate(), kBlockSamples);
    return m_mixBuf[i] != nullptr;
}

void ToneEngine::FreeBlock(int i) { m_mixBuf[i].reset(); }

}  // namespace sylmor
