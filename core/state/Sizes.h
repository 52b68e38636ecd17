// SPDX-License-Identifier: GPL-3.0-or-later
// The counts and sizes every part of the program indexes by, and the
// framework's two integer types that the window's members use.
#pragma once

#include <cstdint>

namespace sylmor {

using BOOL = int;            // the framework's boolean: 0 or 1
using UINT = std::uint32_t;  // the framework's unsigned

constexpr int kGenerators = 8;
constexpr int kVoices = 16;  // voice 2g: left ear of g, 2g+1: right ear
constexpr int kSlots = 32;   // slot v: bank 0 of voice v, v+16: bank 1
constexpr int kRanges = 16;  // 2g: frequency limits, 2g+1: difference limits
constexpr int kSampleRate = 44100;
constexpr int kTableSamples = 44100;  // one second
constexpr int kBlockFrames = 22050;   // half a second
constexpr int kBlockSamples = kBlockFrames * 2;
constexpr int kBlockBytes = kBlockSamples * 2;  // 88200

constexpr UINT kMinDuration = 1;
constexpr UINT kMaxDuration = 999999;

}  // namespace sylmor
