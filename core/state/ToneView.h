// SPDX-License-Identifier: GPL-3.0-or-later
// What the window shows: the values its controls exchange, and the countdown.
//
// The edit boxes are display copies of the model (the slider operations copy
// them over); the check boxes show which generators are on. A load sets them
// with the model it takes; the sequence player only says in its results
// which generators to show on, and the window ticks the boxes.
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
