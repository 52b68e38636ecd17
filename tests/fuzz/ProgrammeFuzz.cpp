// SPDX-License-Identifier: GPL-3.0-or-later
// The programme reader fed with anything. Whatever the bytes, it decides as
// the format says from the length and the magic alone, touches its record
// only when it succeeds, and what it read writes back to the bytes it came
// from.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "FuzzCheck.h"
#include "files/ProgrammeFile.h"

using namespace sylmor;
using fuzz::Require;
using fuzz::SameBits;

namespace {

bool SameRecord(const ProgrammeRecord& a, const ProgrammeRecord& b)
{
    return SameBits(a.rangeMin, b.rangeMin) && SameBits(a.rangeMax, b.rangeMax) &&
           SameBits(a.freq, b.freq) && SameBits(a.diff, b.diff) && SameBits(a.volume, b.volume) &&
           SameBits(a.genOn, b.genOn) && SameBits(a.side, b.side) && a.duration == b.duration &&
           a.legacy == b.legacy;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::istringstream in(bytes);
    ProgrammeRecord record;
    for (int g = 0; g < kGenerators; ++g) {
        record.freq[g] = -1.0 - g;
        record.volume[g] = 999;
        record.side[g] = 7;
    }
    record.duration = 0xDEADBEEF;
    const ProgrammeRecord before = record;

    const ErrorCode status = ReadProgramme(in, record).code;

    const bool legacy = size == 288;
    const char* magic = legacy ? "Sylmor\0\0" : "Sylmor1\0";
    ErrorCode expected = ErrorCode::Ok;
    if (size < 8 || std::memcmp(data, magic, 8) != 0)
        expected = ErrorCode::BadFile;
    else if (!legacy && size < 300)
        expected = ErrorCode::FileCutShort;
    Require(status == expected, "the outcome is not the one the length and the magic give");
    if (status != ErrorCode::Ok) {
        Require(SameRecord(record, before), "a failed read changed the record");
        return 0;
    }
    Require(record.legacy == legacy, "legacy is not told by the length");

    std::ostringstream out;
    Require(WriteProgramme(out, record), "the writer did not write every item");
    const std::string written = out.str();
    if (legacy)  // everything but the magic, which the legacy file does not share
        Require(written.compare(8, 280, bytes, 8, 280) == 0, "the fields do not write back");
    else
        Require(written == bytes.substr(0, 300), "the record does not write back to its bytes");

    ToneState state;
    state.m_duration = 77;
    ApplyProgramme(record, state);
    for (int g = 0; g < kGenerators; ++g) {
        Require(state.m_volume[g] >= 1 && state.m_volume[g] <= 100, "a volume outside 1..100");
        Require(state.m_enableBox[g] == (record.genOn[g] != 0 ? 1 : 0), "a box not as its byte");
        Require(state.m_side[g] == (legacy ? 1 : record.side[g]), "a side not as stored");
    }
    Require(state.m_duration == (legacy ? 77u : record.duration), "the duration not as stored");
    return 0;
}
