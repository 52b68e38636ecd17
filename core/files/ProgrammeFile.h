// SPDX-License-Identifier: GPL-3.0-or-later
// Programme files (.syl): every generator's setting and the playing time.
//
// 300 bytes: magic, 16 limit pairs, 8 generator records (freq, diff, volume),
// 8 on/off bytes, 8 side bytes, duration. The legacy 288-byte variant has a
// legacy magic and stops before the sides.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>

#include "errors/Error.h"
#include "state/ToneState.h"

namespace sylmor {

constexpr std::int64_t kProgrammeBytes = 300;
constexpr std::int64_t kLegacyProgrammeBytes = 288;
constexpr int kProgrammeItems = 74;
constexpr int kLegacyProgrammeItems = 65;

struct ProgrammeRecord {
    std::uint32_t rangeMin[kRanges] = {};
    std::uint32_t rangeMax[kRanges] = {};
    double freq[kGenerators] = {};
    double diff[kGenerators] = {};
    std::uint16_t volume[kGenerators] = {};
    std::uint8_t genOn[kGenerators] = {};
    std::int8_t side[kGenerators] = {};
    std::uint32_t duration = 0;
    bool legacy = false;  // read from a 288-byte file: no sides, no duration
};

// `out` is written only when the whole record was read; a failure names
// no file (BadFile, FileCutShort).
// Files on the disk: platform/files/StoredFiles.h.
Error ReadProgramme(std::istream& in, ProgrammeRecord& out);

// True when every item went into the stream.
bool WriteProgramme(std::ostream& out, const ProgrammeRecord& record);

ProgrammeRecord CaptureProgramme(const ToneState& state);

// Takes a read record over into the state as a load does: values as stored,
// except volumes, which are brought into 1..100 as a typed volume is; a legacy
// record gives every side +1 and leaves the duration; the on/off boxes follow
// m_genOn; every voice is marked for a new table. The sliders are the caller's.
void ApplyProgramme(const ProgrammeRecord& record, ToneState& state);

}  // namespace sylmor
