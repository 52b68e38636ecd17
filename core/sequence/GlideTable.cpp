// SPDX-License-Identifier: GPL-3.0-or-later
#include "sequence/GlideTable.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace sylmor {

namespace {

constexpr double kTwoPi = 6.283185307179586;
// Independent recurrences, each eight samples apart, so that the compiler can
// run them side by side; one chain would wait on itself every sample.
constexpr int kLanes = 8;

}  // namespace

std::int32_t BuildGlideTable(std::int16_t* table, double frequency, std::uint16_t volume)
{
    if (!(frequency >= 2.0 && frequency <= 11025.0))
        return 0;
    const double period = 44100.0 / frequency;

    // The loop of k periods that ends nearest a sample, measured against its
    // length: that is the loop whose pitch is nearest. Ties go to the longer.
    const auto most =
        static_cast<std::int32_t>(std::max(1.0, std::floor(kGlideLoopSearch / period)));
    std::int32_t periods = 1;
    std::int32_t length = 0;
    double bestOffset = std::numeric_limits<double>::infinity();
    for (std::int32_t k = 1; k <= most; ++k) {
        const double exact = k * period;
        const double rounded = std::nearbyint(exact);
        const double offset = std::abs(exact - rounded) / rounded;
        if (offset <= bestOffset) {
            bestOffset = offset;
            periods = k;
            length = static_cast<std::int32_t>(rounded);
        }
    }

    // sin((i + 8) w) = 2 cos(8 w) sin(i w) - sin((i - 8) w), lane by lane.
    const double step = kTwoPi * periods / length;
    const double amplitude = static_cast<double>(volume) * 327.67;
    const double twiceCos = 2.0 * std::cos(step * kLanes);
    double current[kLanes];
    double previous[kLanes];
    for (int j = 0; j < kLanes; ++j) {
        current[j] = std::sin(step * j);
        previous[j] = std::sin(step * (j - kLanes));
    }
    // The last group may run past the loop; a loop is at most 22050 samples
    // long, so it stays inside the table.
    for (std::int32_t i = 0; i < length; i += kLanes) {
        for (int j = 0; j < kLanes; ++j)
            table[i + j] =
                static_cast<std::int16_t>(static_cast<std::int32_t>(amplitude * current[j]));
        for (int j = 0; j < kLanes; ++j) {
            const double next = twiceCos * current[j] - previous[j];
            previous[j] = current[j];
            current[j] = next;
        }
    }
    return length;
}

}  // namespace sylmor
