// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/BinaryFields.h"

#include <bit>
#include <cstring>

namespace sylmor {

// Moves fixed-width little-endian fields between a stream and memory, one item at a time. Values
// are put together and taken apart by shifts, so the host's byte order has no effect on the file.
// Single fields report no failure: each complete item raises m_items, and the reader's End
// compares that count with the one the format expects.
const char kMagic[8] = {'S', 'y', 'l', 'm', 'o', 'r', '1', '\0'};
const char kLegacyMagic[8] = {'S', 'y', 'l', 'm', 'o', 'r', '\0', '\0'};

namespace {

// The bytes 0x34, 0x12 give 0x34 | 0x12 << 8 = 0x1234.
template <typename Unsigned>
Unsigned FromLittleEndian(const unsigned char* bytes)
{
    Unsigned value = 0;
    for (std::size_t i = 0; i < sizeof(Unsigned); ++i)
        value |= static_cast<Unsigned>(static_cast<Unsigned>(bytes[i]) << (8 * i));
    return value;
}

template <typename Unsigned>
void ToLittleEndian(Unsigned value, unsigned char* bytes)
{
    for (std::size_t i = 0; i < sizeof(Unsigned); ++i)
        bytes[i] = static_cast<unsigned char>(value >> (8 * i));
}

}  // namespace

// The length alone picks the layout: exactly legacyBytes demands kLegacyMagic, any other length
// kMagic. The magic counts as an item, so the total passed to End includes it.
Error FieldReader::Begin(std::int64_t legacyBytes, bool& legacy)
{
    legacy = Length() == legacyBytes;
    char magic[8];
    if (!Magic(magic) || std::memcmp(magic, legacy ? kLegacyMagic : kMagic, sizeof magic) != 0)
        return Error::Of(ErrorCode::BadFile);
    return {};
}

Error FieldReader::End(int items) const
{
    return m_items == items ? Error{} : Error::Of(ErrorCode::FileCutShort);
}

std::int64_t FieldReader::Length()
{
    m_in.seekg(0, std::ios::end);
    const std::int64_t length = m_in ? static_cast<std::int64_t>(m_in.tellg()) : -1;
    // seekg does nothing on a failed stream, so the flags are cleared before going back to the
    // start.
    m_in.clear();
    m_in.seekg(0, std::ios::beg);
    return length;
}

// A short read counts no item, and the numeric readers then leave their value as it was. The
// stream stays failed, so the fields after it are not counted either.
bool FieldReader::Bytes(unsigned char* bytes, std::size_t count)
{
    m_in.read(reinterpret_cast<char*>(bytes), static_cast<std::streamsize>(count));
    if (m_in.gcount() != static_cast<std::streamsize>(count))
        return false;
    ++m_items;
    return true;
}

bool FieldReader::Magic(char (&magic)[8])
{
    std::memset(magic, 0, sizeof magic);
    return Bytes(reinterpret_cast<unsigned char*>(magic), sizeof magic);
}

void FieldReader::U8(std::uint8_t& value)
{
    unsigned char b[1];
    if (Bytes(b, 1))
        value = b[0];
}

void FieldReader::I8(std::int8_t& value)
{
    unsigned char b[1];
    if (Bytes(b, 1))
        value = static_cast<std::int8_t>(b[0]);
}

void FieldReader::U16(std::uint16_t& value)
{
    unsigned char b[2];
    if (Bytes(b, 2))
        value = FromLittleEndian<std::uint16_t>(b);
}

void FieldReader::U32(std::uint32_t& value)
{
    unsigned char b[4];
    if (Bytes(b, 4))
        value = FromLittleEndian<std::uint32_t>(b);
}

void FieldReader::F64(double& value)
{
    unsigned char b[8];
    if (Bytes(b, 8))
        value = std::bit_cast<double>(FromLittleEndian<std::uint64_t>(b));
}

// A failed stream takes no more bytes, so the count stops at the last item it accepted.
void FieldWriter::Bytes(const void* bytes, std::size_t count)
{
    m_out.write(static_cast<const char*>(bytes), static_cast<std::streamsize>(count));
    if (m_out)
        ++m_items;
}

void FieldWriter::U8(std::uint8_t value) { Bytes(&value, 1); }

void FieldWriter::I8(std::int8_t value) { Bytes(&value, 1); }

void FieldWriter::U16(std::uint16_t value)
{
    unsigned char b[2];
    ToLittleEndian(value, b);
    Bytes(b, 2);
}

void FieldWriter::U32(std::uint32_t value)
{
    unsigned char b[4];
    ToLittleEndian(value, b);
    Bytes(b, 4);
}

void FieldWriter::F64(double value)
{
    unsigned char b[8];
    ToLittleEndian(std::bit_cast<std::uint64_t>(value), b);
    Bytes(b, 8);
}

}  // namespace sylmor
