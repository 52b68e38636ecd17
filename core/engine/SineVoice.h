// SPDX-License-Identifier: GPL-3.0-or-later
// The voice of one ear of a generator: it loops its active table up to the
// table's loop point, a rising zero crossing, and there switches to the
// table waiting in its spare bank when it is marked dirty.
#pragma once

#include "engine/EngineState.h"
#include "engine/Voice.h"
#include "state/ToneModel.h"

namespace sylmor {

class SineVoice final : public Voice {
public:
    // Voice v of the state's banks; it sounds while its generator is on.
    SineVoice(EngineState& engine, const ToneModel& model, int v)
        : m_engine(engine), m_model(model), m_voice(v)
    {}

    Channel Output() const override { return m_voice % 2 == 0 ? kLeft : kRight; }
    Bounds SampleBounds() const override { return {-32768, 32767}; }  // any 16-bit table
    bool Sounding() const override { return m_model.m_genOn[m_voice / 2] != 0; }
    Run Add(std::int32_t* sum, int frames) override;
    void Switch() override;

private:
    EngineState& m_engine;
    const ToneModel& m_model;
    int m_voice;
};

}  // namespace sylmor
