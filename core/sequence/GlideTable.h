// SPDX-License-Identifier: GPL-3.0-or-later
// Tables for voices that change every block, as the voices of a glide do.
//
// A table of the usual builder costs 44100 sines; a glide needs two new tables
// per generator and block, so this one fills only the loop it plays, by a
// recurrence instead of a sine per sample. The loop holds a whole number of
// periods, so the restart at sample 0 continues the sine exactly.
#pragma once

#include <cstdint>

namespace sylmor {

// Longest loop sought, in samples (about a fifth of a second): the pitch of a
// loop of L samples holding k periods is k * 44100 / L, so a longer search finds a
// nearer pitch but fills more samples.
constexpr std::int32_t kGlideLoopSearch = 8192;

// Fills table[0, L) with k whole periods of a sine at volume `volume`, k and L
// chosen so that k * 44100 / L is as near `frequency` as loops of up to
// kGlideLoopSearch samples allow, and returns L. Sample 0 is 0 and the sine
// rises from there. Returns 0 and writes nothing when `frequency` is outside
// 2..11025 Hz (the ordinary builder serves those). `table` holds 44100 samples.
std::int32_t BuildGlideTable(std::int16_t* table, double frequency, std::uint16_t volume);

}  // namespace sylmor
