// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/SliderScale.h"

#include <cmath>
#include <limits>

namespace sylmor {

namespace {

// Truncation toward zero that is defined for every double: NaN gives 0 and a
// value beyond the target type's range gives its nearer end.
template <typename Int>
Int Truncate(double value)
{
    if (std::isnan(value))
        return 0;
    constexpr double kMax = static_cast<double>(std::numeric_limits<Int>::max());
    constexpr double kMin = static_cast<double>(std::numeric_limits<Int>::min());
    if (value >= kMax)
        return std::numeric_limits<Int>::max();
    if (value <= kMin)
        return std::numeric_limits<Int>::min();
    return static_cast<Int>(value);
}

}  // namespace

double UnitOf(SliderKind kind)
{
    // The doubles nearest 0.1 and 0.01: values are multiplied, never divided,
    // so that every part of the program lands on the same doubles.
    return kind == SliderKind::Frequency ? 0.1 : 0.01;
}

double ScaleOf(SliderKind kind) { return kind == SliderKind::Frequency ? 10.0 : 100.0; }

std::uint16_t VolumeFromPosition(std::int32_t position)
{
    return static_cast<std::uint16_t>(kVolumeMin + kVolumeMax - position);
}

std::int32_t PositionFromVolume(std::uint16_t volume)
{
    return kVolumeMin + kVolumeMax - static_cast<std::int32_t>(volume);
}

std::uint16_t ClampVolume(std::uint32_t volume)
{
    if (volume < static_cast<std::uint32_t>(kVolumeMin))
        return kVolumeMin;
    if (volume > static_cast<std::uint32_t>(kVolumeMax))
        return kVolumeMax;
    return static_cast<std::uint16_t>(volume);
}

double ValueFromPosition(SliderKind kind, std::uint32_t lower, std::uint32_t upper,
                         std::int32_t position)
{
    if (kind == SliderKind::Volume)
        return VolumeFromPosition(position);
    const std::uint32_t s = lower + upper - static_cast<std::uint32_t>(position);
    return static_cast<double>(s) * UnitOf(kind);
}

std::int32_t PositionFromEdit(SliderKind kind, std::uint32_t lower, std::uint32_t upper,
                              double value)
{
    if (kind == SliderKind::Volume)
        return kVolumeMin + kVolumeMax - Truncate<std::int32_t>(value);
    const auto t = static_cast<std::uint32_t>(Truncate<std::int64_t>(value * ScaleOf(kind)));
    return static_cast<std::int32_t>(upper - t + lower);
}

std::int32_t PositionFromValue(SliderKind kind, std::uint32_t lower, std::uint32_t upper,
                               double value)
{
    if (kind == SliderKind::Volume)
        return kVolumeMin + kVolumeMax - Truncate<std::int32_t>(value);
    const double sum = static_cast<double>(lower + upper);
    // Saturating keeps a value far outside the limits at the nearer end of
    // the slider instead of wrapping to an arbitrary position.
    return Truncate<std::int32_t>(sum - value * ScaleOf(kind));
}

}  // namespace sylmor
