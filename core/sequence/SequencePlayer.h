// SPDX-License-Identifier: GPL-3.0-or-later
// Plays a sequence through the engine: before each block the generator bank
// takes the settings of that block's start.
//
// Held steps take their programme exactly, as a load does. A glide moves each
// generator's carrier, difference and volume in a straight line from its
// first programme to its second, one move per block. Only generators whose
// settings change are rebuilt, and every change reaches the sound through a
// table switch at a voice's loop point, where its sine crosses zero:
//
// - A generator that comes on starts its voices at the start of fresh tables.
// - A generator that goes off first switches to a silent table (its volume
//   reads 0 meanwhile) and is switched off once both voices play silence; at
//   most a second later.
// - Within a glide the moving voices get tables of the quick builder (see
//   GlideTable.h); steps and the first block of a glide use the usual one.
//
// What a glide does where its two programmes disagree:
// - A generator that is on in one programme only keeps that programme's
//   carrier and difference and glides its volume from or to nothing, never
//   below 1 while it is on: one that comes in is off in the glide's first
//   block, as the first programme has it, and on from the next; one that
//   leaves stays on to the glide's end and goes off at the step after it.
// - A side that flips glides the signed difference (side times difference)
//   through zero, so the two ears' tones cross smoothly.
// - The slider limits during a glide span both programmes' limits (a
//   difference that passes zero starts at 0), so every setting on the way can
//   be shown; at a held step they are the programme's own.
//
// Changes take effect block by block: a voice switches at its loop point, up
// to a second after the block that changed it, as with any change while
// playing.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/ToneEngine.h"
#include "files/ProgrammeFile.h"
#include "sequence/Sequence.h"

namespace sylmor {

// Which generators the window shows switched on. The player changes the model
// and the engine only; its caller puts this into the check boxes. A generator
// fading out is shown off: that is what a user who takes over keeps.
using ShownOn = std::array<bool, kGenerators>;

struct BlockChange {
    bool ended = false;          // no block is left; nothing was changed
    bool newStep = false;        // the block starts a step (the first block does)
    bool rangesChanged = false;  // the slider limits are not those of the block before
    ShownOn shownOn = {};        // for the block prepared last
};

class SequencePlayer {
public:
    explicit SequencePlayer(Sequence sequence);

    const Sequence& GetSequence() const { return m_sequence; }
    int StepCount() const { return static_cast<int>(m_sequence.steps.size()); }
    std::int64_t TotalFrames() const { return m_total; }
    // Blocks that start within the sequence; the last one may run past its end.
    std::int64_t BlockCount() const;
    // The whole length in seconds, rounded up, for the countdown.
    std::int64_t TotalSeconds() const;

    // Rewinds, and takes the first block's settings into `state` as a load
    // takes a programme, every voice marked. Called before playback's first
    // build of the tables. An empty sequence changes nothing.
    ShownOn Start(ToneState& state);

    // Called before every MixBlock, the first one included, while the tables
    // exist.
    BlockChange BeforeBlock(ToneEngine& engine);

    // About the block BeforeBlock prepared last:
    int Step() const { return m_step; }  // 0-based; -1 before the first block
    std::string StepText() const;        // "Krok 2 z 5"
    // The frames of the block that belong to the sequence: a whole block but
    // at its end.
    std::int32_t FramesInBlock() const;
    // From the block's start to the end of the sequence.
    std::int64_t FramesLeft() const;
    // The settings the sequence gives the block. They differ from the state's
    // only for a generator that is fading out.
    const ProgrammeRecord& Settings() const { return m_settings; }

    // For a user who takes over: a generator still fading out is put off with
    // its settings of this block, so the state holds nothing but those.
    ShownOn Leave(ToneState& state);

private:
    // The step that holds `frame`, searched from the last one found onwards.
    int StepOf(std::int64_t frame);
    ProgrammeRecord SettingsAt(int step, std::int64_t offset) const;
    void StartGenerator(ToneEngine& engine, int g) const;
    void BuildGlideVoices(ToneEngine& engine, int g) const;

    Sequence m_sequence;
    std::vector<std::int64_t> m_starts;
    std::int64_t m_total = 0;

    std::int64_t m_next = 0;  // block to prepare next
    int m_cursor = 0;         // step of block m_next, found moving forwards
    int m_step = -1;
    ProgrammeRecord m_settings;
    bool m_fading[kGenerators] = {};
};

}  // namespace sylmor
