// SPDX-License-Identifier: GPL-3.0-or-later
#include "state/ToneModel.h"

namespace sylmor {

void ToneModel::SetDefaultValues()
{
    // Multiplied by the double constants, never divided: the sliders use the
    // same scale factors, so a default lands exactly on a slider position.
    for (int g = 0; g < kGenerators; ++g) {
        m_freq[g] = static_cast<double>(m_rangeMax[2 * g]) * 0.1;
        m_diff[g] = static_cast<double>(m_rangeMin[2 * g + 1]) * 0.01;
        m_volume[g] = 50;
    }
}

double ToneModel::VoiceFrequency(int v) const
{
    const int g = v / 2;
    const double s = static_cast<double>(m_side[g]);
    // The product is formed side, difference, constant, then subtracted.
    if (v % 2 == 0)
        return m_freq[g] - (s * m_diff[g] * 0.5);
    return m_freq[g] - (s * m_diff[g] * -0.5);
}

}  // namespace sylmor
