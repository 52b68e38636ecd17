// SPDX-License-Identifier: GPL-3.0-or-later
// Little-endian fields read and written one item at a time, counting the
// items that went through, as both file formats are defined.
#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <ostream>
#include <string>

#include "errors/Error.h"

namespace sylmor {

// Both formats begin with this, or the legacy "Sylmor\0\0".
extern const char kMagic[8];
extern const char kLegacyMagic[8];

class FieldReader {
public:
    explicit FieldReader(std::istream& in) : m_in(in) {}

    // Length of the stream, found by seeking to its end; rewinds afterwards.
    std::int64_t Length();

    bool Magic(char (&magic)[8]);
    // The opening both formats share: only the exact length `legacyBytes`
    // tells a legacy file, anything else has to prove itself by its magic.
    // BadFile when the magic does not match.
    Error Begin(std::int64_t legacyBytes, bool& legacy);
    // FileCutShort unless exactly `items` were read.
    Error End(int items) const;
    void U8(std::uint8_t& value);
    void I8(std::int8_t& value);
    void U16(std::uint16_t& value);
    void U32(std::uint32_t& value);
    void F64(double& value);

    int Items() const { return m_items; }

private:
    bool Bytes(unsigned char* bytes, std::size_t count);

    std::istream& m_in;
    int m_items = 0;
};

// What both readers share around their fields: the opening, a record of its
// own that `fill(reader, record)` reads the fields into (record.legacy is set
// first), and the item count. `out` is written only when the whole record
// was read, so a short file changes nothing.
template <typename Record, typename Fill>
Error ReadRecord(std::istream& in, std::int64_t legacyBytes, int items, int legacyItems,
                 Record& out, Fill fill)
{
    FieldReader reader(in);
    bool legacy = false;
    if (Error error = reader.Begin(legacyBytes, legacy); !error.Ok())
        return error;
    Record record;
    record.legacy = legacy;
    fill(reader, record);
    if (Error error = reader.End(legacy ? legacyItems : items); !error.Ok())
        return error;
    out = record;
    return {};
}

class FieldWriter {
public:
    explicit FieldWriter(std::ostream& out) : m_out(out) {}

    void Bytes(const void* bytes, std::size_t count);
    void U8(std::uint8_t value);
    void I8(std::int8_t value);
    void U16(std::uint16_t value);
    void U32(std::uint32_t value);
    void F64(double value);

    int Items() const { return m_items; }

private:
    std::ostream& m_out;
    int m_items = 0;
};

}  // namespace sylmor
