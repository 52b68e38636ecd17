// SPDX-License-Identifier: GPL-3.0-or-later
// Bringing the 24 sliders into line with the state.
#pragma once

#include "controls/ISlider.h"
#include "state/ToneState.h"

namespace sylmor {

struct SliderSet {
    ISlider* freq[kGenerators] = {};
    ISlider* diff[kGenerators] = {};
    ISlider* vol[kGenerators] = {};
};

// Limits, tick interval and page size from m_rangeMin and m_rangeMax.
void ApplySliderRanges(const ToneState& state, const SliderSet& sliders);
// Thumbs from the values, and the values into the edit-box members.
void SyncSlidersFromValues(ToneState& state, const SliderSet& sliders);
// Every frequency and difference pulled into its limits; nothing else.
void ClampValuesToRanges(ToneState& state);

}  // namespace sylmor
