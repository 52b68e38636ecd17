// SPDX-License-Identifier: GPL-3.0-or-later
#include "state/ToneState.h"

namespace sylmor {

void ToneState::SetDefaultValues()
{
    // Multiplied by the double constants, never divided: the sliders use the
    // same scale factors, so a default lands exactly on a slider position.
    for (int g = 0; g < kGenerators; ++g) {
        m_freq[g] = static_cast<double>(m_rangeMax[2 * g]) * 0.1;
        m_diff[g] = static_cast<double>(m_rangeMin[2 * g + 1]) * 0.01;
        m_volume[g] = 50;
    }
}

void ToneState::ApplyBuiltInDefaults()
{
    m_enableBox[0] = 1;
    for (int g = 1; g < kGenerators; ++g)
        m_enableBox[g] = 0;
    for (int g = 0; g < kGenerators; ++g) {
        m_genOn[g] = 0;
        m_volume[g] = 50;
    }
    m_genOn[0] = 1;
    for (int g = 0; g < kGenerators; ++g) {
        m_rangeMax[2 * g] = 5000;
        m_rangeMin[2 * g] = 1000;
    }
    for (int g = 0; g < kGenerators; ++g) {
        m_rangeMax[2 * g + 1] = 5000;
        m_rangeMin[2 * g + 1] = 0;
    }
    for (int g = 0; g < kGenerators; ++g)
        m_side[g] = 1;
    SetDefaultValues();
}

void ToneState::MarkGeneratorDirty(int g)
{
    m_voiceDirty[2 * g] = 1;
    m_voiceDirty[2 * g + 1] = 1;
    m_regen = 1;
}

void ToneState::MarkAllDirty()
{
    for (auto& dirty : m_voiceDirty)
        dirty = 1;
    m_regen = 1;
}

}  // namespace sylmor
