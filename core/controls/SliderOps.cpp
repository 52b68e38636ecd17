// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/SliderOps.h"

#include "controls/SliderScale.h"

namespace sylmor {

namespace {

// Ticks and page are a twentieth of the range, rounded down: 1000 to 5000 gives 200. The upper
// limit must not be below the lower, or the unsigned difference wraps around.
void ApplyRange(ISlider& slider, std::uint32_t lower, std::uint32_t upper)
{
    slider.SetRange(static_cast<std::int32_t>(lower), static_cast<std::int32_t>(upper));
    const auto step = static_cast<std::int32_t>((upper - lower) / 20);
    slider.SetTicFreq(step);
    slider.SetPageSize(step);
}

// Limits come in slider units and are turned into hertz by unit: 5000 * 0.1 caps 620 Hz at 500 Hz.
// The lower limit is tested last, so it wins if the two ever cross.
void Clamp(double& value, std::uint32_t lower, std::uint32_t upper, double unit)
{
    const double top = static_cast<double>(upper) * unit;
    const double bottom = static_cast<double>(lower) * unit;
    if (value > top)
        value = top;
    if (value < bottom)
        value = bottom;
}

}  // namespace

// Even entries of the limit arrays belong to frequencies and odd ones to differences, so g = 2
// uses 4 and 5. Volume limits are the same for every generator.
void ApplySliderRanges(const ToneState& state, const SliderSet& sliders)
{
    for (int g = 0; g < kGenerators; ++g) {
        ApplyRange(*sliders.freq[g], state.m_rangeMin[2 * g], state.m_rangeMax[2 * g]);
        ApplyRange(*sliders.diff[g], state.m_rangeMin[2 * g + 1], state.m_rangeMax[2 * g + 1]);
        sliders.vol[g]->SetRange(kVolumeMin, kVolumeMax);
        sliders.vol[g]->SetTicFreq(10);
        sliders.vol[g]->SetPageSize(10);
    }
}

// Run this after ApplySliderRanges, since a slider puts a position outside its limits at the
// nearer one. The edit fields take the exact value, while the thumb goes to a whole unit.
void SyncSlidersFromValues(ToneState& state, const SliderSet& sliders)
{
    for (int g = 0; g < kGenerators; ++g) {
        sliders.freq[g]->SetPos(PositionFromValue(SliderKind::Frequency, state.m_rangeMin[2 * g],
                                                  state.m_rangeMax[2 * g], state.m_freq[g]));
        state.m_freqEdit[g] = state.m_freq[g];
        sliders.diff[g]->SetPos(PositionFromValue(SliderKind::Difference,
                                                  state.m_rangeMin[2 * g + 1],
                                                  state.m_rangeMax[2 * g + 1], state.m_diff[g]));
        state.m_diffEdit[g] = state.m_diff[g];
        state.m_volEdit[g] = state.m_volume[g];
        sliders.vol[g]->SetPos(PositionFromVolume(state.m_volume[g]));
    }
}

// Must come before SyncSlidersFromValues, or the edit fields would keep values outside the new
// limits.
void ClampValuesToRanges(ToneState& state)
{
    for (int g = 0; g < kGenerators; ++g) {
        Clamp(state.m_freq[g], state.m_rangeMin[2 * g], state.m_rangeMax[2 * g], 0.1);
        Clamp(state.m_diff[g], state.m_rangeMin[2 * g + 1], state.m_rangeMax[2 * g + 1], 0.01);
    }
}

}  // namespace sylmor
