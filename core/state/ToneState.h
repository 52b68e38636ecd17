// SPDX-License-Identifier: GPL-3.0-or-later
// The whole state of a run of the main window, as plain members.
//
// The main window derives from this (through the engine), so the window, the
// engine and the file code all work on one set of members: there is no copy.
#pragma once

#include <cstdint>
#include <string>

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

class ToneState {
public:
    ToneState() = default;
    // Owns heap tables and blocks through raw pointers that the playback code
    // frees explicitly; copying would alias them.
    ToneState(const ToneState&) = delete;
    ToneState& operator=(const ToneState&) = delete;

    // Top of every frequency range, bottom of every difference range, volume 50.
    void SetDefaultValues();

    // What start-up uses when no default programme was loaded: generator 1 on,
    // 100..500 Hz, 0..50 Hz, side +1, then SetDefaultValues.
    void ApplyBuiltInDefaults();

    // Marks both voices of generator g for a new table before the next block.
    void MarkGeneratorDirty(int g);
    // Marks all 16 voices, as a load or an accepted range setting does.
    void MarkAllDirty();

    // Dialog-data members, exchanged with the controls.
    BOOL m_enableBox[kGenerators] = {};
    std::string m_status;  // UTF-8
    double m_freqEdit[kGenerators] = {};
    double m_diffEdit[kGenerators] = {};
    UINT m_volEdit[kGenerators] = {};
    std::string m_remaining;
    UINT m_duration = 0;

    // Playback flags.
    std::uint8_t m_nextHdr = 0;
    std::uint8_t m_stopping = 0;
    std::uint8_t m_playing = 0;
    std::uint8_t m_startup = 0;

    // Generator model.
    std::uint8_t m_genOn[kGenerators] = {};
    double m_freq[kGenerators] = {};
    double m_diff[kGenerators] = {};
    std::uint16_t m_volume[kGenerators] = {};
    std::int8_t m_side[kGenerators] = {};
    std::uint32_t m_rangeMax[kRanges] = {};
    std::uint32_t m_rangeMin[kRanges] = {};

    // Engine state.
    std::int16_t* m_table[kSlots] = {};
    std::int32_t m_loopLen[kSlots] = {};
    std::uint8_t m_activeBank[kVoices] = {};
    std::int32_t m_pos[kVoices] = {};
    std::uint8_t m_regen = 0;
    std::uint8_t m_voiceDirty[kVoices] = {};

    // Output blocks; the device handle and headers live with the playback code.
    std::int16_t* m_mixBuf[2] = {};

    // Countdown.
    std::int32_t m_minLeft = 0;
    std::int32_t m_secLeft = 0;
};

}  // namespace sylmor
