// SPDX-License-Identifier: GPL-3.0-or-later
// Wavetables with loop points at rising zero crossings, and the block mixer.
//
// Everything runs on the thread that owns the state; nothing here allocates
// except the explicit Allocate* calls made when playback starts.
#pragma once

#include <cstdint>

#include "state/ToneState.h"

namespace sylmor {

class ToneEngine : public ToneState {
public:
    ToneEngine() = default;
    virtual ~ToneEngine();

    // Frequency in Hz of voice v from its generator's carrier, difference and side.
    double VoiceFrequency(int v) const;

    // Fills m_table[slot] with one second of the slot's voice at `frequency`
    // and returns its loop length (1..44100). The caller stores the length.
    std::int32_t BuildWavetable(std::int8_t slot, double frequency);

    // initial != 0: every dirty voice into bank 0, flags cleared.
    // initial == 0: every dirty generator's voices into their spare banks;
    // the flags stay until each voice switches at its loop point.
    void RebuildVoices(std::uint8_t initial);

    // Fills one block of kBlockFrames interleaved stereo frames.
    void MixBlock(std::int16_t* block);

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
    void AddVoice(int v, std::int32_t* sum, int frames);
};

}  // namespace sylmor
