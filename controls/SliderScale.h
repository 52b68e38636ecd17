// Slider positions and generator values, both ways.
//
// Sliders count in tenths of a hertz (frequency), hundredths (difference) or
// whole percent (volume), with their lower limit at the top, while values grow
// upwards: every conversion works on (lower + upper - position).
#pragma once

#include <cstdint>

namespace sylmor {

enum class SliderKind { Frequency, Difference, Volume };

// Hz for frequency and difference; for volume the 16-bit volume 101 - position.
double ValueFromPosition(SliderKind kind, std::uint32_t lower, std::uint32_t upper,
                         std::int32_t position);

// Where the thumb goes after an edit box was left: the value rounded down to
// a position unit.
std::int32_t PositionFromEdit(SliderKind kind, std::uint32_t lower, std::uint32_t upper,
                              double value);

// Where the thumb goes for a model value: the value rounded up to a unit.
std::int32_t PositionFromValue(SliderKind kind, std::uint32_t lower, std::uint32_t upper,
                               double value);

// Hz per position unit and its reverse, as the sliders scale.
double UnitOf(SliderKind kind);
double ScaleOf(SliderKind kind);

}  // namespace sylmor
