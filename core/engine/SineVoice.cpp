// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/SineVoice.h"

#include <algorithm>

namespace sylmor {

Voice::Run SineVoice::Add(std::int32_t* sum, int frames)
{
    const int t = m_engine.ActiveSlot(m_voice);
    const std::int32_t loopLen = m_engine.m_loopLen[t];
    const std::int16_t* const table = m_engine.m_table[t].get();
    std::int32_t pos = m_engine.m_pos[m_voice];
    if (pos < 0 || pos >= loopLen)
        pos = 0;  // cannot happen while the tables are built here; never read past one
    const int run = static_cast<int>(std::min<std::int32_t>(loopLen - pos, frames));
    for (int k = 0; k < run; ++k)
        sum[k] += table[pos + k];
    pos += run;
    const bool wrapped = pos == loopLen;
    m_engine.m_pos[m_voice] = wrapped ? 0 : pos;
    return {run, wrapped};
}

void SineVoice::Switch()
{
    // The loop point: the sine is at a zero, so a waiting table can take over
    // without a click.
    if (m_engine.m_voiceDirty[m_voice]) {
        m_engine.m_activeBank[m_voice] = m_engine.m_activeBank[m_voice] ? 0 : 1;
        m_engine.m_voiceDirty[m_voice] = 0;
    }
}

}  // namespace sylmor
