// SPDX-License-Identifier: GPL-3.0-or-later
// Slider positions and generator values, both ways.
//
// Sliders count in tenths of a hertz (frequency), hundredths (difference) or
// whole percent (volume), with their lower limit at the top, while values grow
// upwards: every conversion works on (lower + upper - position).
#pragma once

#include <cstdint>

namespace sylmor {

enum class SliderKind { Frequency, Difference, Volume };

// Volume sliders run over the volumes themselves, loudest at the top:
// position kVolumeMin is volume kVolumeMax and the other way round.
inline constexpr std::int32_t kVolumeMin = 1;
inline constexpr std::int32_t kVolumeMax = 100;

std::uint16_t VolumeFromPosition(std::int32_t position);
std::int32_t PositionFromVolume(std::uint16_t volume);

// A volume from outside (a typed number, a file) brought into 1..100.
std::uint16_t ClampVolume(std::uint32_t volume);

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
