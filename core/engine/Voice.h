// SPDX-License-Identifier: GPL-3.0-or-later
// One sound that the mixer adds into a channel. The mixer knows a voice by
// this alone, so a new kind of sound is a new implementation, not a new case
// in the mixer.
//
// A voice changes what it plays only at a safe point of its own (for a sine,
// where it crosses zero), so that a change never clicks. Its methods run on
// the thread that mixes, while the other block plays: they must not
// allocate or wait.
#pragma once

#include <cstdint>

namespace sylmor {

class Voice {
public:
    enum Channel : int { kLeft = 0, kRight = 1 };

    struct Run {
        int frames;      // samples added
        bool safePoint;  // the voice stands at a safe point after them
    };

    // The least and the most the voice adds to its channel in one frame.
    struct Bounds {
        std::int32_t low;
        std::int32_t high;
    };

    virtual ~Voice() = default;

    virtual Channel Output() const = 0;

    // The mixer holds its output within 16 bits only where the sounding
    // voices together may pass them, so these must not be too narrow.
    virtual Bounds SampleBounds() const = 0;

    // False skips the voice for the block; it keeps its place and anything
    // waiting for it.
    virtual bool Sounding() const = 0;

    // Adds the voice's next samples to sum[0], sum[1], ..., at most `frames`
    // (1 or more) of them, and stops early at its next safe point.
    virtual Run Add(std::int32_t* sum, int frames) = 0;

    // Called at each safe point: takes over what waits to be played, if
    // anything does.
    virtual void Switch() = 0;
};

// Adds `frames` samples of `voice` to `sum`, switching at every safe point on
// the way.
void AddFrames(Voice& voice, std::int32_t* sum, int frames);

}  // namespace sylmor
