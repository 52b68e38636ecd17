// SPDX-License-Identifier: GPL-3.0-or-later
// Wavetables with loop points at rising zero crossings, and the block mixer.
//
// Everything runs on the thread that owns the state. Mixing and building
// never allocate: the sample memory is taken by the explicit Allocate* calls
// when playback starts, the list of voices when the engine is made.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/SineVoice.h"
#include "engine/Voice.h"
#include "state/ToneState.h"

namespace sylmor {

// A frame's sample from its channel's sum: a fixed divisor of 8, so eight
// full-scale voices just fit, and anything beyond that is held at the limit
// rather than wrapped into a click of the other sign.
constexpr std::int16_t SampleOfSum(std::int32_t sum)
{
    return static_cast<std::int16_t>(std::clamp<std::int32_t>(sum >> 3, -32768, 32767));
}

class ToneEngine : public ToneState {
public:
    ToneEngine();
    virtual ~ToneEngine();

    // Fills m_table[slot] with one second of the slot's voice at `frequency`
    // and returns its loop length (1..44100). The caller stores the length.
    std::int32_t BuildWavetable(std::int8_t slot, double frequency);

    // initial != 0: every dirty voice into bank 0, flags cleared.
    // initial == 0: every dirty generator's voices into their spare banks;
    // the flags stay until each voice switches at its loop point.
    void RebuildVoices(std::uint8_t initial);

    // Fills one block of kBlockFrames interleaved stereo frames.
    void MixBlock(std::int16_t* block);
    void MixBlock(const std::unique_ptr<std::int16_t[]>& block) { MixBlock(block.get()); }

    // Mixes `voice` into every block from now on, after the generators' 16;
    // it must live as long as the engine mixes.
    void AttachVoice(Voice& voice);

    // The 32 tables, in slot order; stops at the first failure, frees what it
    // got and returns false.
    bool AllocateTables();
    void FreeTables();
    // Output block i (0 or 1); false when the memory cannot be had.
    bool AllocateBlock(int i);
    void FreeBlock(int i);

    // What PLAY does to the voices before the first build: every voice dirty,
    // every read position at the start of its table.
    void ResetVoicesForPlay();

protected:
    // Asked before every sample buffer is taken from the heap, so a test can
    // make the Nth allocation fail the way an exhausted heap would.
    virtual bool MayAllocate() { return true; }

private:
    std::array<SineVoice, kVoices> m_sineVoices;
    std::vector<Voice*> m_voices;    // in mixing order
    std::vector<Voice*> m_sounding;  // those of m_voices that sound in this block
};

}  // namespace sylmor
