// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>

#include "engine/ToneEngine.h"

namespace sylmor {

namespace {

// Frames summed per pass; small enough for the sums to live on the stack.
constexpr int kChunkFrames = 1024;

}  // namespace

// Voices are independent, so each one is added into its channel's sums a run
// at a time, from its read position up to its loop point or the chunk's end.
// Integer sums do not depend on the order of addition, so this is the same
// block as adding voice after voice in every frame.
void ToneEngine::AddVoice(int v, std::int32_t* sum, int frames)
{
    std::int32_t pos = m_pos[v];
    int done = 0;
    while (done < frames) {
        const int t = m_activeBank[v] ? v + kVoices : v;
        const std::int32_t loopLen = m_loopLen[t];
        const std::int16_t* const table = m_table[t];
        if (pos < 0 || pos >= loopLen)
            pos = 0;  // cannot happen while the tables are built here; never read past one
        const int run = static_cast<int>(std::min<std::int32_t>(loopLen - pos, frames - done));
        for (int k = 0; k < run; ++k)
            sum[done + k] += table[pos + k];
        done += run;
        pos += run;
        if (pos == loopLen) {
            pos = 0;
            // The loop point: the sine is at a zero, so a waiting table can
            // take over without a click.
            if (m_voiceDirty[v]) {
                m_activeBank[v] = m_activeBank[v] ? 0 : 1;
                m_voiceDirty[v] = 0;
            }
        }
    }
    m_pos[v] = pos;
}

void ToneEngine::MixBlock(std::int16_t* block)
{
    if (m_regen) {
        RebuildVoices(0);
        m_regen = 0;
    }
    std::int32_t left[kChunkFrames];
    std::int32_t right[kChunkFrames];
    for (int start = 0; start < kBlockFrames; start += kChunkFrames) {
        const int frames = std::min(kChunkFrames, kBlockFrames - start);
        std::fill_n(left, frames, 0);
        std::fill_n(right, frames, 0);
        for (int g = 0; g < kGenerators; ++g) {
            // An off generator keeps its positions and any pending switch.
            if (!m_genOn[g])
                continue;
            AddVoice(2 * g, left, frames);
            AddVoice(2 * g + 1, right, frames);
        }
        std::int16_t* out = block + 2 * start;
        for (int i = 0; i < frames; ++i) {
            // A fixed divisor of 8: eight voices at full scale just fit.
            out[2 * i] = static_cast<std::int16_t>(left[i] >> 3);
            out[2 * i + 1] = static_cast<std::int16_t>(right[i] >> 3);
        }
    }
}

}  // namespace sylmor
