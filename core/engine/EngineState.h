// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's side of the state: two banks of tables for every voice, where
// each voice reads, which voices wait for a new table, and the output blocks.
//
// The dirty marks live here, not with the model: they say that a voice's
// table no longer matches the model, the engine clears them as each voice
// switches, and a model without an engine (a file's snapshot) has no use
// for them. The model's writers set them through MarkGeneratorDirty.
#pragma once

#include <cstdint>
#include <memory>

#include "state/Sizes.h"

namespace sylmor {

struct EngineState {
    // The one place that knows where a voice's banks are: slot v is bank 0
    // of voice v, slot v + 16 its bank 1.
    static constexpr int SlotOf(int v, int bank) { return bank != 0 ? v + kVoices : v; }
    static constexpr int VoiceOfSlot(int t) { return t < kVoices ? t : t - kVoices; }
    // The slot voice v reads, and the one its next table is built into.
    int ActiveSlot(int v) const { return SlotOf(v, m_activeBank[v]); }
    int SpareSlot(int v) const { return SlotOf(v, m_activeBank[v] != 0 ? 0 : 1); }

    // Marks both voices of generator g for a new table before the next block.
    void MarkGeneratorDirty(int g)
    {
        m_voiceDirty[2 * g] = 1;
        m_voiceDirty[2 * g + 1] = 1;
        m_regen = 1;
    }
    // Marks all 16 voices, as a load or an accepted range setting does.
    void MarkAllDirty()
    {
        for (auto& dirty : m_voiceDirty)
            dirty = 1;
        m_regen = 1;
    }

    // kTableSamples each while playing (ToneEngine::AllocateTables), else null.
    std::unique_ptr<std::int16_t[]> m_table[kSlots];
    std::int32_t m_loopLen[kSlots] = {};
    std::uint8_t m_activeBank[kVoices] = {};
    std::int32_t m_pos[kVoices] = {};
    std::uint8_t m_regen = 0;
    std::uint8_t m_voiceDirty[kVoices] = {};

    // Output blocks of kBlockSamples; the device handle and headers live with
    // the playback code.
    std::unique_ptr<std::int16_t[]> m_mixBuf[2];
};

}  // namespace sylmor
