// SPDX-License-Identifier: GPL-3.0-or-later
#include "state/ToneState.h"

namespace sylmor {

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
        // Tenths of a hertz: SetDefaultValues multiplies by 0.1, so 5000 is 500 Hz.
        m_rangeMax[2 * g] = 5000;
        m_rangeMin[2 * g] = 1000;
    }
    for (int g = 0; g < kGenerators; ++g) {
        m_rangeMax[2 * g + 1] = 5000;
        m_rangeMin[2 * g + 1] = 0;
    }
    for (int g = 0; g < kGenerators; ++g)
        m_side[g] = 1;
    // Must come last, as it reads the limits set above: each carrier becomes 500 Hz and each
    // difference 0 Hz.
    SetDefaultValues();
}

}  // namespace sylmor
