// SPDX-License-Identifier: GPL-3.0-or-later
// The whole state of a run of the main window: what the user set (ToneModel),
// what the window shows (ToneView), where playback stands (PlaybackFlags) and
// the engine's voices (EngineState).
//
// The main window derives from this (through the engine), so the window, the
// engine and the file code all work on one set of members: there is no copy.
// Each part is its own type so that code which needs one part only can say so.
#pragma once

#include "engine/EngineState.h"
#include "state/PlaybackFlags.h"
#include "state/Sizes.h"
#include "state/ToneModel.h"
#include "state/ToneView.h"

namespace sylmor {

class ToneState : public ToneView, public PlaybackFlags, public ToneModel, public EngineState {
public:
    ToneState() = default;
    // Owns the tables and blocks; one state per window or render.
    ToneState(const ToneState&) = delete;
    ToneState& operator=(const ToneState&) = delete;

    // What start-up uses when no default programme was loaded: generator 1 on,
    // 100..500 Hz, 0..50 Hz, side +1, then SetDefaultValues.
    void ApplyBuiltInDefaults();
};

}  // namespace sylmor
