// SPDX-License-Identifier: GPL-3.0-or-later
// An engine with its 32 tables, as playback has it between PLAY and stop.
#pragma once

#include <gtest/gtest.h>

#include "engine/ToneEngine.h"

namespace sylmor {

class EngineTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(engine.AllocateTables());
        engine.ApplyBuiltInDefaults();
    }

    // One generator on at `freq` with no difference, both voices at the
    // start of fresh bank-0 tables.
    void PlayOnly(int g, double freq, std::uint16_t volume)
    {
        for (auto& on : engine.m_genOn)
            on = 0;
        engine.m_genOn[g] = 1;
        engine.m_freq[g] = freq;
        engine.m_diff[g] = 0.0;
        engine.m_volume[g] = volume;
        engine.ResetVoicesForPlay();
        engine.RebuildVoices(1);
    }

    ToneEngine engine;
};

}  // namespace sylmor
