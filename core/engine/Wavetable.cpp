// SPDX-License-Identifier: GPL-3.0-or-later
#include <cmath>
#include <limits>

#include "engine/ToneEngine.h"

namespace sylmor {

namespace {

// Not the double nearest to 2*pi: the tables are defined with this decimal.
constexpr double kTwoPi = 6.28318530718;

std::int16_t ToSample(double value)
{
    // A frequency that is NaN or infinite gives a sine that is not finite;
    // such a sample is silence rather than undefined behaviour.
    if (!std::isfinite(value))
        return 0;
    if (value >= 32767.0)
        return 32767;
    if (value <= -32768.0)
        return -32768;
    return static_cast<std::int16_t>(value);  // truncates toward zero
}

}  // namespace

std::int32_t ToneEngine::BuildWavetable(std::int8_t slot, double frequency)
{
    const int v = VoiceOfSlot(slot);
    const double volume = static_cast<double>(m_volume[v / 2]);
    std::int16_t* const table = m_table[slot].get();
    const double period = 44100.0 / frequency;

    // The loop ends at the rising zero crossing with the smallest rise, the
    // period boundary that falls most nearly on a sample; ties go to the later
    // one. Starting from +infinity rather than 1.0 gives the same winner
    // whenever some crossing rises by at most 1.0, and otherwise still finds a
    // crossing near 11025 Hz, where every rise is a little above 1.0.
    double prev = 1.0;
    double best = std::numeric_limits<double>::infinity();
    std::int32_t loopLen = 0;
    for (std::int32_t i = 0; i < kTableSamples; ++i) {
        const double x = std::sin(static_cast<double>(i) / period * kTwoPi);
        if (x >= 0.0 && prev <= 0.0 && i > 2) {
            const double rise = x - prev;
            if (rise <= best) {
                best = rise;
                // The restart at sample 0 must stand where the zero is. When
                // the zero lies nearer sample i-1, looping after i samples
                // would play one sample too many each period and the voice
                // would sound flat.
                loopLen = (-prev < x) ? i - 1 : i;
            }
        }
        prev = x;
        table[i] = ToSample((volume * x) * 327.67);
    }
    if (loopLen == 0)
        loopLen = kTableSamples;  // no rising crossing at all: the whole second
    return loopLen;
}

void ToneEngine::RebuildVoices(std::uint8_t initial)
{
    for (int g = 0; g < kGenerators; ++g) {
        // Writers always mark both voices of a generator together.
        if (!m_voiceDirty[2 * g])
            continue;
        const int left = 2 * g;
        const int right = 2 * g + 1;
        if (initial) {
            const int leftSlot = SlotOf(left, 0);
            m_loopLen[leftSlot] =
                BuildWavetable(static_cast<std::int8_t>(leftSlot), VoiceFrequency(left));
            m_voiceDirty[left] = 0;
            m_activeBank[left] = 0;
            const int rightSlot = SlotOf(right, 0);
            m_loopLen[rightSlot] =
                BuildWavetable(static_cast<std::int8_t>(rightSlot), VoiceFrequency(right));
            m_voiceDirty[right] = 0;
            m_regen = 0;
            m_activeBank[right] = 0;
        } else {
            for (int v = left; v <= right; ++v) {
                // Each voice builds into its own spare bank: the two voices of
                // a generator reach their loop points at different times.
                const int t = SpareSlot(v);
                m_loopLen[t] = BuildWavetable(static_cast<std::int8_t>(t), VoiceFrequency(v));
            }
        }
    }
}

void ToneEngine::ResetVoicesForPlay()
{
    for (int v = 0; v < kVoices; ++v) {
        m_voiceDirty[v] = 1;
        m_pos[v] = 0;
    }
}

}  // namespace sylmor
