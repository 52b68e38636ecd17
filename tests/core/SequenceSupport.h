// SPDX-License-Identifier: GPL-3.0-or-later
// Sequences made in code for the player and click tests, and a playback that
// goes block by block the way the window does: the settings before each block,
// then the block.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

#include "engine/BlockStream.h"
#include "sequence/SequencePlayer.h"

namespace sylmor::test {

struct Gen {
    int g;
    double freq;
    double diff;
    std::uint16_t volume;
    std::int8_t side = 1;
};

// Every slider 100..500 Hz and 0..50 Hz; the generators named are on, the
// others off at 300 Hz, volume 50.
inline ProgrammeRecord Programme(std::initializer_list<Gen> on)
{
    ProgrammeRecord r;
    for (int g = 0; g < kGenerators; ++g) {
        r.rangeMin[2 * g] = 1000;
        r.rangeMax[2 * g] = 5000;
        r.rangeMin[2 * g + 1] = 0;
        r.rangeMax[2 * g + 1] = 5000;
        r.freq[g] = 300.0;
        r.diff[g] = 0.0;
        r.volume[g] = 50;
        r.side[g] = 1;
    }
    for (const Gen& gen : on) {
        r.genOn[gen.g] = 1;
        r.freq[gen.g] = gen.freq;
        r.diff[gen.g] = gen.diff;
        r.volume[gen.g] = gen.volume;
        r.side[gen.g] = gen.side;
    }
    return r;
}

// A step with its programmes, before they go into a sequence's table.
struct MadeStep {
    std::int64_t frames = 0;
    ProgrammeRecord from;
    ProgrammeRecord to;
    bool glide = false;
};

inline MadeStep Held(std::int64_t frames, const ProgrammeRecord& p)
{
    return {frames, p, p, false};
}

inline MadeStep Glide(std::int64_t frames, const ProgrammeRecord& from, const ProgrammeRecord& to)
{
    return {frames, from, to, true};
}

inline Sequence Steps(std::initializer_list<MadeStep> steps)
{
    Sequence sequence;
    for (const MadeStep& step : steps) {
        if (step.glide)
            sequence.AddGlide(step.frames, step.from, step.to);
        else
            sequence.AddHeld(step.frames, step.from);
    }
    return sequence;
}

constexpr std::int64_t kSecond = kSampleRate;

class SequencePlay {
public:
    explicit SequencePlay(Sequence sequence) : player(std::move(sequence)), blocks(engine) {}

    // What PLAY does with a sequence: its first settings, then the tables.
    void Start()
    {
        player.Start(engine);
        ASSERT_TRUE(blocks.Start());
    }
    BlockChange Prepare() { return player.BeforeBlock(engine); }
    const std::int16_t* Mix() { return blocks.Next(); }

    ToneEngine engine;
    SequencePlayer player;
    BlockStream blocks;
};

}  // namespace sylmor::test
