// SPDX-License-Identifier: GPL-3.0-or-later
// What the user set: the eight generators and the limits of their sliders.
//
// This is what a programme file holds (with the duration, which the window
// keeps) and all that the engine builds its voices from. A change reaches the
// sound only when the writer also marks the generator for the engine
// (EngineState::MarkGeneratorDirty, through ToneState).
#pragma once

#include <cstdint>

#include "state/Sizes.h"

namespace sylmor {

struct ToneModel {
    // Top of every frequency range, bottom of every difference range, volume 50.
    void SetDefaultValues();

    // Frequency in Hz of voice v from its generator's carrier, difference and side.
    double VoiceFrequency(int v) const;

    std::uint8_t m_genOn[kGenerators] = {};
    double m_freq[kGenerators] = {};
    double m_diff[kGenerators] = {};
    std::uint16_t m_volume[kGenerators] = {};
    std::int8_t m_side[kGenerators] = {};
    std::uint32_t m_rangeMax[kRanges] = {};
    std::uint32_t m_rangeMin[kRanges] = {};
};

}  // namespace sylmor
