// SPDX-License-Identifier: GPL-3.0-or-later
// What the window shows: the values its controls exchange, and the countdown.
//
// Only the window's own code writes these. The edit boxes are display copies
// of the model; the check boxes show which generators are on, set by
// whoever switches one (the core says so through its results, it never
// writes them itself).
#pragma once

#include <cstdint>
#include <string>

#include "state/Sizes.h"

namespace sylmor {

struct ToneView {
    // Dialog-data members, exchanged with the controls.
    BOOL m_enableBox[kGenerators] = {};
    std::string m_status;  // UTF-8
    double m_freqEdit[kGenerators] = {};
    double m_diffEdit[kGenerators] = {};
    UINT m_volEdit[kGenerators] = {};
    std::string m_remaining;
    UINT m_duration = 0;

    // Countdown.
    std::int32_t m_minLeft = 0;
    std::int32_t m_secLeft = 0;
};

}  // namespace sylmor
