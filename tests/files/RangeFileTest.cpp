// SPDX-License-Identifier: GPL-3.0-or-later
#include <cmath>
#include <functional>
#include <limits>

#include "FileTestSupport.h"
#include "files/RangeFile.h"

namespace sylmor::test {
namespace {

using test::PrintTo;  // found by the case structs in here

// Generator 1 spans 100..500 Hz (stored "to" first); the others have their
// own distinct limits in from, to order.
RangeRecord DistinctRanges()
{
    RangeRecord r;
    r.limit[0] = 500.0;
    r.limit[1] = 100.0;
    r.limit[2] = 0.25;
    r.limit[3] = 50.0;
    // From index 4 on, each limit gets its own value (4.47, 5.57, 6.67 and so on), so a limit
    // stored in the wrong place shows up.
    for (int k = 4; k < kLimits; ++k)
        r.limit[k] = 1.1 * k + 0.07;
    const std::int8_t sides[kGenerators] = {1, -1, -1, 1, 1, -1, 1, -1};
    std::memcpy(r.side, sides, sizeof sides);
    return r;
}

// The limits are compared by their bits: a NaN never equals itself with ==, and -0.0 would pass
// for 0.0.
void ExpectSameRanges(const RangeRecord& a, const RangeRecord& b)
{
    EXPECT_TRUE(SameBits(a.limit, b.limit));
    EXPECT_TRUE(SameBits(a.side, b.side));
    EXPECT_EQ(a.legacy, b.legacy);
}

class RangeFile : public TempFolderTest {};

TEST_F(RangeFile, SavedBytesMatchTheLayout)
{
    const RangeRecord r = DistinctRanges();
    ASSERT_TRUE(WriteRanges(PathText("r.rng"), r).Ok());
    const Bytes b = ReadAll(Path("r.rng"));
    EXPECT_EQ(b, RangeImage(r));
    // 8 bytes of magic, 32 limits of 8 bytes and 8 side bytes make 272. It is an ASSERT because
    // the lines below read at fixed offsets up to 265.
    ASSERT_EQ(b.size(), 272u);
    // Limit k starts at byte 8 + 8 * k, so limit[0] is at 8 and limit[4] at 40.
    EXPECT_EQ(LeF64(b, 8), 500.0);        // generator 1: frequency to
    EXPECT_EQ(LeF64(b, 16), 100.0);       // generator 1: frequency from
    EXPECT_EQ(LeF64(b, 40), r.limit[4]);  // generator 2: frequency from
    EXPECT_EQ(LeF64(b, 48), r.limit[5]);  // generator 2: frequency to
    EXPECT_EQ(b[264], 0x01);
    // A side of -1 is stored as a signed byte, 0xFF in two's complement.
    EXPECT_EQ(b[265], 0xFF);
    EXPECT_EQ(Listing(m_folder), std::set<std::string>{"r.rng"});
}

TEST_F(RangeFile, SaveAndLoadKeepEveryLimitBitForBit)
{
    RangeRecord r = DistinctRanges();
    r.limit[7] = std::bit_cast<double>(std::uint64_t{0x7FF0000000000ABC});  // signalling NaN
    r.limit[9] = -0.0;
    r.limit[31] = std::numeric_limits<double>::infinity();
    ASSERT_TRUE(WriteRanges(PathText("r.rng"), r).Ok());

    RangeRecord loaded;
    // Set to true first, so that the comparison below fails if the read leaves the flag as it
    // found it.
    loaded.legacy = true;
    ASSERT_TRUE(ReadRanges(PathText("r.rng"), loaded).Ok());
    ExpectSameRanges(loaded, r);
}

TEST_F(RangeFile, LegacyFileGivesSidesPlusOne)
{
    const RangeRecord r = DistinctRanges();
    const Bytes image = RangeImage(r, /*legacy=*/true);
    // The 272 bytes of a current file less its 8 side bytes.
    ASSERT_EQ(image.size(), 264u);
    WriteAll(Path("old.rng"), image);

    RangeRecord loaded;
    // Starts at -1 so that the 1 expected below has to come from the read.
    for (auto& side : loaded.side)
        side = -1;
    ASSERT_TRUE(ReadRanges(PathText("old.rng"), loaded).Ok());
    EXPECT_TRUE(SameBits(loaded.limit, r.limit));
    for (int g = 0; g < kGenerators; ++g)
        EXPECT_EQ(loaded.side[g], 1) << "generator " << g;
    EXPECT_TRUE(loaded.legacy);
}

// Only the length tells the kinds apart: a programme file named .rng loads,
// its next 256 bytes as limits and the 8 after them as sides.
TEST_F(RangeFile, ProgrammeFileLoadsAsRanges)
{
    const Bytes programme = ProgrammeImage(DistinctProgramme());
    WriteAll(Path("prog.rng"), programme);

    RangeRecord loaded;
    ASSERT_TRUE(ReadRanges(PathText("prog.rng"), loaded).Ok());
    for (int k = 0; k < kLimits; ++k) {
        const double expected = LeF64(programme, 8 + 8 * k);
        // Programme bytes taken as doubles may form any pattern, NaN included, so the bytes are
        // compared and not the values.
        EXPECT_EQ(std::memcmp(&loaded.limit[k], &expected, sizeof expected), 0) << "limit " << k;
    }
    // Without the cast a side of -1 would be promoted to int -1 and differ from the stored byte,
    // 255.
    for (int g = 0; g < kGenerators; ++g)
        EXPECT_EQ(static_cast<unsigned char>(loaded.side[g]), programme[264 + g]) << "side " << g;
    EXPECT_FALSE(loaded.legacy);
}

struct BadRangeCase {
    const char* name;
    std::function<Bytes()> make;
    ErrorCode expected;
};

// A current image cut to 264 bytes has exactly the legacy length, so its magic is what is wrong:
// BadFile. Cut to 268 or 271 bytes it fits neither length and counts as cut short. The magic needs
// 8 bytes to be judged: 7 give BadFile, all 8 alone FileCutShort.
const BadRangeCase kBadRanges[] = {
    {"Empty", [] { return Bytes{}; }, ErrorCode::BadFile},
    {"SevenBytesOfMagic", [] { return ByteImage().Text("Sylmor1", 7).Take(); }, ErrorCode::BadFile},
    {"MagicOnly", [] { return ByteImage().CurrentMagic().Take(); }, ErrorCode::FileCutShort},
    {"LegacyLengthCurrentMagic", [] { return Cut(RangeImage(DistinctRanges()), 264); },
     ErrorCode::BadFile},
    {"CurrentLengthLegacyMagic",
     [] {
         Bytes b = RangeImage(DistinctRanges());
         std::memcpy(b.data(), "Sylmor\0\0", 8);
         return b;
     },
     ErrorCode::BadFile},
    {"OtherDigitInMagic",
     [] {
         Bytes b = RangeImage(DistinctRanges());
         std::memcpy(b.data(), "Sylmor2\0", 8);
         return b;
     },
     ErrorCode::BadFile},
    {"TwoHundredSixtyEight", [] { return Cut(RangeImage(DistinctRanges()), 268); },
     ErrorCode::FileCutShort},
    {"OneByteShort", [] { return Cut(RangeImage(DistinctRanges()), 271); },
     ErrorCode::FileCutShort},
    {"LegacyProgramme", [] { return ProgrammeImage(DistinctProgramme(), true); },
     ErrorCode::BadFile},
};

class BadRange : public TempFolderParamTest<BadRangeCase> {};

TEST_P(BadRange, IsRefusedAndLeavesTheRecord)
{
    WriteAll(Path("bad.rng"), GetParam().make());
    // Filled with known values, so that a refused read that had already stored some limits or
    // sides would be noticed.
    RangeRecord record = DistinctRanges();
    const Error error = ReadRanges(PathText("bad.rng"), record);
    EXPECT_EQ(error.code, GetParam().expected);
    EXPECT_EQ(error.path, PathText("bad.rng"));
    ExpectSameRanges(record, DistinctRanges());
}

INSTANTIATE_TEST_SUITE_P(Files, BadRange, ::testing::ValuesIn(kBadRanges),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RangeFile, MissingFileOrFolderCannotBeOpened)
{
    fs::create_directory(Path("folder.rng"));
    // std::pair deduces const char* for both names, so the two entries share one type although the
    // literals differ in length; the braced list needs that.
    for (const auto& [name, code] : {std::pair{"missing.rng", ErrorCode::CannotOpen},
                                     std::pair{"folder.rng", ErrorCode::IsFolder}}) {
        SCOPED_TRACE(name);
        RangeRecord record = DistinctRanges();
        EXPECT_EQ(ReadRanges(PathText(name), record).code, code);
        ExpectSameRanges(record, DistinctRanges());
    }
}

}  // namespace
}  // namespace sylmor::test
