// SPDX-License-Identifier: GPL-3.0-or-later
// Range files (.rng): the settings dialog's 32 limits in hertz and 8 sides.
//
// 272 bytes: magic, 32 doubles in the dialog's entry order, 8 side bytes.
// The legacy 264-byte variant has the legacy magic and no sides.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>

#include "errors/Error.h"
#include "state/ToneState.h"

namespace sylmor {

constexpr std::int64_t kRangeBytes = 272;
constexpr std::int64_t kLegacyRangeBytes = 264;
constexpr int kRangeItems = 41;
constexpr int kLegacyRangeItems = 33;
constexpr int kLimits = 32;

struct RangeRecord {
    // Generator 1: frequency to, frequency from, difference from, difference
    // to; generators 2..8: frequency from, frequency to, difference from, to.
    double limit[kLimits] = {};
    std::int8_t side[kGenerators] = {};
    bool legacy = false;  // a legacy file's sides come back as +1
};

// `out` is written only when the whole record was read; a failure names
// no file (BadFile, FileCutShort).
// Files on the disk: platform/files/StoredFiles.h.
Error ReadRanges(std::istream& in, RangeRecord& out);

// True when every item went into the stream.
bool WriteRanges(std::ostream& out, const RangeRecord& record);

}  // namespace sylmor
