// SPDX-License-Identifier: GPL-3.0-or-later
// The range reader fed with anything, held to the same rules as the
// programme reader.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "FuzzCheck.h"
#include "files/RangeFile.h"

using namespace sylmor;
using fuzz::Require;
using fuzz::SameBits;

// A whole-input check in four stages: mark the record, read, compare the status with one worked
// out here from the length and magic, then write back and compare bytes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::istringstream in(bytes);
    RangeRecord record;
    // Each limit starts different, -1, -2, -3 and so on, so a failed read that stores or moves
    // even one of them shows against the copy in before.
    for (int i = 0; i < kLimits; ++i)
        record.limit[i] = -1.0 - i;
    for (auto& side : record.side)
        side = 7;
    const RangeRecord before = record;

    const ErrorCode status = ReadRanges(in, record).code;

    // 264 bytes are the 8-byte magic and 256 bytes of limits; one byte more or less is judged by
    // the newer magic.
    const bool legacy = size == 264;
    const char* magic = legacy ? "Sylmor\0\0" : "Sylmor1\0";
    ErrorCode expected = ErrorCode::Ok;
    // The length test comes first because memcmp needs 8 readable bytes. Magic outranks length:
    // 100 bytes with the newer magic are FileCutShort, with another magic BadFile.
    if (size < 8 || std::memcmp(data, magic, 8) != 0)
        expected = ErrorCode::BadFile;
    else if (!legacy && size < 272)
        expected = ErrorCode::FileCutShort;
    Require(status == expected, "the outcome is not the one the length and the magic give");
    if (status != ErrorCode::Ok) {
        Require(SameBits(record.limit, before.limit) && SameBits(record.side, before.side) &&
                    record.legacy == before.legacy,
                "a failed read changed the record");
        return 0;
    }
    Require(record.legacy == legacy, "legacy is not told by the length");

    std::ostringstream out;
    Require(WriteRanges(out, record), "the writer did not write every item");
    const std::string written = out.str();
    if (legacy) {
        Require(written.compare(8, 256, bytes, 8, 256) == 0, "the limits do not write back");
        for (auto side : record.side)
            Require(side == 1, "a legacy file's side is not +1");
    } else {
        // Input past byte 272 is ignored, yet the writer must produce exactly 272 bytes.
        Require(written == bytes.substr(0, 272), "the record does not write back to its bytes");
    }
    return 0;
}
