// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <utility>

#include "engine/ToneEngine.h"

namespace sylmor {

namespace {

// Frames summed per pass; small enough for the sums to live on the stack.
constexpr int kChunkFrames = 1024;

// Room for the generators' voices and a few more kinds of sound, so that
// attaching one while set up does not reallocate.
constexpr std::size_t kVoicesReserved = 2 * kVoices;

template <std::size_t... V>
std::array<SineVoice, kVoices> MakeSineVoices(EngineState& engine, const ToneModel& model,
                                              std::index_sequence<V...>)
{
    return {SineVoice(engine, model, static_cast<int>(V))...};
}

}  // namespace

void AddFrames(Voice& voice, std::int32_t* sum, int frames)
{
    int done = 0;
    while (done < frames) {
        const Voice::Run run = voice.Add(sum + done, frames - done);
        done += run.frames;
        if (run.safePoint)
            voice.Switch();
    }
}

ToneEngine::ToneEngine()
    : m_sineVoices(MakeSineVoices(*this, *this, std::make_index_sequence<kVoices>()))
{
    m_voices.reserve(kVoicesReserved);
    m_sounding.reserve(kVoicesReserved);
    for (auto& voice : m_sineVoices)
        m_voices.push_back(&voice);
}

void ToneEngine::AttachVoice(Voice& voice)
{
    m_voices.push_back(&voice);
    // As many places as voices, so that a block never allocates.
    m_sounding.reserve(m_voices.capacity());
}

// Voices are independent, so each one is added into its channel's sums a run
// at a time, from its read position up to its next safe point or the chunk's
// end. Integer sums do not depend on the order of addition, so this is the
// same block as adding voice after voice in every frame.
void ToneEngine::MixBlock(std::int16_t* block)
{
    if (m_regen) {
        RebuildVoices(0);
        m_regen = 0;
    }
    // Nothing that switches a voice on or off runs within a block. What the
    // sounding voices can add up to says whether a sum may pass 16 bits;
    // eight generators cannot, and then the plain store is all it takes.
    m_sounding.clear();
    std::int64_t low[2] = {0, 0};
    std::int64_t high[2] = {0, 0};
    for (Voice* voice : m_voices) {
        if (!voice->Sounding())
            continue;
        m_sounding.push_back(voice);
        const Voice::Bounds bounds = voice->SampleBounds();
        low[voice->Output()] += bounds.low;
        high[voice->Output()] += bounds.high;
    }
    constexpr std::int64_t kLowest = std::int64_t{-32768} * 8;
    constexpr std::int64_t kHighest = std::int64_t{32767} * 8 + 7;
    const bool mayPass =
        std::min(low[0], low[1]) < kLowest || std::max(high[0], high[1]) > kHighest;

    std::int32_t sums[2][kChunkFrames];
    for (int start = 0; start < kBlockFrames; start += kChunkFrames) {
        const int frames = std::min(kChunkFrames, kBlockFrames - start);
        std::fill_n(sums[Voice::kLeft], frames, 0);
        std::fill_n(sums[Voice::kRight], frames, 0);
        for (Voice* voice : m_sounding)
            AddFrames(*voice, sums[voice->Output()], frames);
        const std::int32_t* const left = sums[Voice::kLeft];
        const std::int32_t* const right = sums[Voice::kRight];
        std::int16_t* out = block + 2 * start;
        if (mayPass) {
            for (int i = 0; i < frames; ++i) {
                out[2 * i] = SampleOfSum(left[i]);
                out[2 * i + 1] = SampleOfSum(right[i]);
            }
        } else {
            for (int i = 0; i < frames; ++i) {
                out[2 * i] = static_cast<std::int16_t>(left[i] >> 3);
                out[2 * i + 1] = static_cast<std::int16_t>(right[i] >> 3);
            }
        }
    }
}

}  // namespace sylmor
