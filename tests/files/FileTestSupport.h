// SPDX-License-Identifier: GPL-3.0-or-later
// Shared by the file-format tests: byte images laid out field by field,
// a temporary folder per test, and a whole-state comparison.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "files/ProgrammeFile.h"
#include "files/RangeFile.h"
#include "platform/files/StoredFiles.h"
#include "state/ToneState.h"

namespace sylmor::test {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

// Table cases show as their names in test listings.
template <typename Case>
requires requires(const Case& c) { c.name; }
// The constraint limits this to types with a name member, and other types keep googletest's own
// printing.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Fields read back out of an image, independently of the program's reader.
inline std::uint32_t LeU32(const Bytes& b, std::size_t at)
{
    // The top byte is widened to unsigned before its shift, because a byte promotes to int and one
    // of 0x80 or more shifted by 24 would run into the sign bit. The caller must make sure that at
    // + 3 lies inside the image.
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t{b[at + 3]} << 24);
}

inline double LeF64(const Bytes& b, std::size_t at)
{
    std::uint64_t bits = 0;
    // Starts at the most significant byte, at + 7, and shifts it up as the lower ones follow, so
    // the result doesn't depend on the byte order of the machine.
    for (int i = 7; i >= 0; --i)
        bits = (bits << 8) | b[at + i];
    return std::bit_cast<double>(bits);
}

// Appends little-endian fields; written without the program's own writer so
// that a byte-order or offset mistake there cannot hide in both.
class ByteImage {
public:
    // The count is passed because the magics hold NUL bytes, at which a length taken from the text
    // would stop.
    ByteImage& Text(const char* text, std::size_t count)
    {
        m_bytes.insert(m_bytes.end(), text, text + count);
        return *this;
    }
    ByteImage& CurrentMagic() { return Text("Sylmor1\0", 8); }
    ByteImage& LegacyMagic() { return Text("Sylmor\0\0", 8); }
    ByteImage& U8(std::uint8_t v) { return Le(v, 1); }
    // Goes through the unsigned byte of the same bits, so a side of -1 is written as 0xFF.
    ByteImage& I8(std::int8_t v) { return Le(static_cast<std::uint8_t>(v), 1); }
    ByteImage& U16(std::uint16_t v) { return Le(v, 2); }
    ByteImage& U32(std::uint32_t v) { return Le(v, 4); }
    // Writes the bit pattern, so NaN payloads and the sign of zero reach the image unchanged.
    ByteImage& F64(double v) { return Le(std::bit_cast<std::uint64_t>(v), 8); }
    ByteImage& Fill(std::size_t count, unsigned char byte)
    {
        m_bytes.insert(m_bytes.end(), count, byte);
        return *this;
    }
    Bytes Take() const { return m_bytes; }

private:
    // Puts out the low `size` bytes of v, lowest first: U16(0x0102) appends 02, then 01.
    ByteImage& Le(std::uint64_t v, int size)
    {
        for (int i = 0; i < size; ++i)
            m_bytes.push_back(static_cast<unsigned char>(v >> (8 * i)));
        return *this;
    }
    Bytes m_bytes;
};

// The first `size` bytes of an image.
inline Bytes Cut(Bytes bytes, std::size_t size)
{
    // Meant for sizes up to the image's own length; a larger one would pad with zeros instead of
    // cutting.
    bytes.resize(size);
    return bytes;
}

// The layout has no padding: 8 bytes of magic, 16 pairs of limits (128), 8 generators of 18 bytes
// (144), 8 on flags, 8 sides and the duration (4), 300 in all. The legacy form stops after the on
// flags, at 288.
inline Bytes ProgrammeImage(const ProgrammeRecord& r, bool legacy = false)
{
    ByteImage image;
    legacy ? image.LegacyMagic() : image.CurrentMagic();
    for (int i = 0; i < kRanges; ++i)
        image.U32(r.rangeMin[i]).U32(r.rangeMax[i]);
    for (int g = 0; g < kGenerators; ++g)
        image.F64(r.freq[g]).F64(r.diff[g]).U16(r.volume[g]);
    for (auto on : r.genOn)
        image.U8(on);
    if (!legacy) {
        for (auto side : r.side)
            image.I8(side);
        image.U32(r.duration);
    }
    return image.Take();
}

// The limits follow the magic as doubles, then one byte for each side, 272 bytes in all. The
// legacy form leaves out the sides.
inline Bytes RangeImage(const RangeRecord& r, bool legacy = false)
{
    ByteImage image;
    legacy ? image.LegacyMagic() : image.CurrentMagic();
    for (double limit : r.limit)
        image.F64(limit);
    if (!legacy)
        for (auto side : r.side)
            image.I8(side);
    return image.Take();
}

// Every field distinct, limits above 2^31, doubles that are not short
// binary fractions: a swapped, shifted or narrowed field shows.
inline ProgrammeRecord DistinctProgramme()
{
    ProgrammeRecord r;
    for (int i = 0; i < kRanges; ++i) {
        // Each of the four bytes grows by one per pair, so pair 1 holds 0x11213141, and both a
        // wrong byte order and a wrong index change the value.
        r.rangeMin[i] = 0x10203040u + 0x01010101u * static_cast<std::uint32_t>(i);
        r.rangeMax[i] = 0xA0B0C0D0u + 0x00010203u * static_cast<std::uint32_t>(i);
    }
    // Kept within 1 to 100, since a load brings other volumes into that range and the record would
    // no longer compare equal.
    const std::uint16_t volumes[kGenerators] = {1, 15, 29, 43, 57, 71, 85, 100};
    const std::uint8_t on[kGenerators] = {1, 0, 1, 1, 0, 0, 1, 0};
    const std::int8_t sides[kGenerators] = {1, -1, 1, -1, -1, 1, 1, -1};
    for (int g = 0; g < kGenerators; ++g) {
        r.freq[g] = 100.1 + 37.3 * g;
        r.diff[g] = 0.01 * (g + 1) + 0.003;
        r.volume[g] = volumes[g];
        r.genOn[g] = on[g];
        r.side[g] = sides[g];
    }
    // This is 0x12345, too large for 16 bits: a duration narrowed to them would come back as
    // 0x2345, or 9029.
    r.duration = 74565;
    return r;
}

// Copies raw bytes, so the arrays of the record and the state must agree in element type and
// length. It sets just the generator model and the duration, and leaves the edit fields, enable
// boxes and voice marks as they were.
inline void Store(const ProgrammeRecord& r, ToneState& s)
{
    std::memcpy(s.m_rangeMin, r.rangeMin, sizeof r.rangeMin);
    std::memcpy(s.m_rangeMax, r.rangeMax, sizeof r.rangeMax);
    std::memcpy(s.m_freq, r.freq, sizeof r.freq);
    std::memcpy(s.m_diff, r.diff, sizeof r.diff);
    std::memcpy(s.m_volume, r.volume, sizeof r.volume);
    std::memcpy(s.m_genOn, r.genOn, sizeof r.genOn);
    std::memcpy(s.m_side, r.side, sizeof r.side);
    s.m_duration = r.duration;
}

template <typename T, std::size_t N>
bool SameBits(const T (&a)[N], const T (&b)[N])
{
    return std::memcmp(a, b, sizeof a) == 0;
}

// Gives every member of the state a value that no load would produce, so a
// comparison afterwards sees any member that a failed load touched.
inline void FillEveryMember(ToneState& s)
{
    // The values depend on the index alone, so two states filled here agree in what is set, and
    // one can serve as the untouched copy of the other.
    for (int g = 0; g < kGenerators; ++g) {
        s.m_enableBox[g] = g % 2;
        s.m_freqEdit[g] = 11.5 + g;
        s.m_diffEdit[g] = 2.25 + g;
        s.m_volEdit[g] = 60u + g;
        s.m_genOn[g] = static_cast<std::uint8_t>(g % 2);
        s.m_freq[g] = 123.456 + g;
        s.m_diff[g] = 7.5 - g;
        s.m_volume[g] = static_cast<std::uint16_t>(20 + g);
        s.m_side[g] = g % 3 == 0 ? -1 : 1;
    }
    for (int r = 0; r < kRanges; ++r) {
        s.m_rangeMin[r] = 300u + r;
        s.m_rangeMax[r] = 4000u + r;
    }
    s.m_status = "Nie gram.";
    s.m_remaining = "00:00";
    s.m_duration = 42;
    s.m_nextHdr = 2;
    s.m_stopping = 1;
    s.m_playing = 0;
    s.m_startup = 1;
    for (int t = 0; t < kSlots; ++t)
        s.m_loopLen[t] = 1000 + t;
    for (int v = 0; v < kVoices; ++v) {
        s.m_activeBank[v] = static_cast<std::uint8_t>(v % 2);
        s.m_pos[v] = 10 * v;
        // Cleared here, as m_regen is below, so that a mark found after a load must have been set
        // by the load.
        s.m_voiceDirty[v] = 0;
    }
    s.m_regen = 0;
    s.m_minLeft = 5;
    s.m_secLeft = 17;
}

// Arrays are compared by their bytes and the other members by value. A member added to the state
// needs a line here and one in FillEveryMember, or a failed load could change it unnoticed.
inline void ExpectSameState(const ToneState& a, const ToneState& b)
{
    EXPECT_TRUE(SameBits(a.m_enableBox, b.m_enableBox));
    EXPECT_EQ(a.m_status, b.m_status);
    EXPECT_TRUE(SameBits(a.m_freqEdit, b.m_freqEdit));
    EXPECT_TRUE(SameBits(a.m_diffEdit, b.m_diffEdit));
    EXPECT_TRUE(SameBits(a.m_volEdit, b.m_volEdit));
    EXPECT_EQ(a.m_remaining, b.m_remaining);
    EXPECT_EQ(a.m_duration, b.m_duration);
    EXPECT_EQ(a.m_nextHdr, b.m_nextHdr);
    EXPECT_EQ(a.m_stopping, b.m_stopping);
    EXPECT_EQ(a.m_playing, b.m_playing);
    EXPECT_EQ(a.m_startup, b.m_startup);
    EXPECT_TRUE(SameBits(a.m_genOn, b.m_genOn));
    EXPECT_TRUE(SameBits(a.m_freq, b.m_freq));
    EXPECT_TRUE(SameBits(a.m_diff, b.m_diff));
    EXPECT_TRUE(SameBits(a.m_volume, b.m_volume));
    EXPECT_TRUE(SameBits(a.m_side, b.m_side));
    EXPECT_TRUE(SameBits(a.m_rangeMax, b.m_rangeMax));
    EXPECT_TRUE(SameBits(a.m_rangeMin, b.m_rangeMin));
    EXPECT_TRUE(SameBits(a.m_table, b.m_table));
    EXPECT_TRUE(SameBits(a.m_loopLen, b.m_loopLen));
    EXPECT_TRUE(SameBits(a.m_activeBank, b.m_activeBank));
    EXPECT_TRUE(SameBits(a.m_pos, b.m_pos));
    EXPECT_EQ(a.m_regen, b.m_regen);
    EXPECT_TRUE(SameBits(a.m_voiceDirty, b.m_voiceDirty));
    EXPECT_TRUE(SameBits(a.m_mixBuf, b.m_mixBuf));
    EXPECT_EQ(a.m_minLeft, b.m_minLeft);
    EXPECT_EQ(a.m_secLeft, b.m_secLeft);
}

// The generator model and duration must be exactly the record's.
inline void ExpectHoldsProgramme(const ToneState& s, const ProgrammeRecord& r)
{
    // The stored fields are compared bit for bit; the record's legacy flag is not looked at.
    EXPECT_TRUE(SameBits(s.m_rangeMin, r.rangeMin));
    EXPECT_TRUE(SameBits(s.m_rangeMax, r.rangeMax));
    EXPECT_TRUE(SameBits(s.m_freq, r.freq));
    EXPECT_TRUE(SameBits(s.m_diff, r.diff));
    EXPECT_TRUE(SameBits(s.m_volume, r.volume));
    EXPECT_TRUE(SameBits(s.m_genOn, r.genOn));
    EXPECT_TRUE(SameBits(s.m_side, r.side));
    EXPECT_EQ(s.m_duration, r.duration);
}

inline Bytes ReadAll(const fs::path& path)
{
    // Binary mode keeps Windows from translating line ends, and the stream buffer iterators don't
    // skip white space as formatted reading would. A file that can't be opened gives an empty
    // result, not an error.
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Returns nothing because ASSERT_TRUE needs a void function. A failure there leaves this helper
// but not the calling test, which runs on and is reported as failed.
inline void WriteAll(const fs::path& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << path;
}

inline std::string Utf8(const fs::path& path)
{
    // In C++20 u8string() yields char8_t, which doesn't convert to std::string, so the bytes are
    // copied over. On Windows, path.string() would use the system's code page instead of UTF-8.
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// Names the direct entries of the folder, subfolders included, without going into them. The set
// gives a fixed order, which directory iteration doesn't promise.
inline std::set<std::string> Listing(const fs::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(Utf8(entry.path().filename()));
    return names;
}

// A fresh folder per test, removed afterwards.
class TempFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::random_device random;
        // Two random numbers keep tests that run in parallel processes out of each other's
        // folders.
        m_folder = fs::temp_directory_path() /
                   ("sylmor-files-" + std::to_string(random()) + std::to_string(random()));
        // create_directory returns false for a folder that already exists, so a clash of names
        // fails the test instead of sharing the folder.
        ASSERT_TRUE(fs::create_directory(m_folder));
    }
    void TearDown() override
    {
        // The overload with an error code is used so that a folder that can't be removed doesn't
        // throw out of the teardown.
        std::error_code ec;
        fs::remove_all(m_folder, ec);
    }
    fs::path Path(const std::string& name) const { return m_folder / name; }
    std::string PathText(const std::string& name) const { return Utf8(Path(name)); }

    fs::path m_folder;
};

// Takes WithParamInterface and not TestWithParam, which would bring in a second ::testing::Test
// base.
template <typename Param>
class TempFolderParamTest : public TempFolderTest, public ::testing::WithParamInterface<Param> {};

}  // namespace sylmor::test
