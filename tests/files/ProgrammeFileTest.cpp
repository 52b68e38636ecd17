// SPDX-License-Identifier: GPL-3.0-or-later
#include <cmath>
#include <functional>
#include <limits>

#include "FileTestSupport.h"
#include "files/ProgrammeFile.h"

namespace sylmor::test {
namespace {

using test::PrintTo;  // found by the case structs in here

// Takes the defaults through the state and back out as a record. The duration is set after them,
// so it is 30 whatever they put there.
ProgrammeRecord BuiltInDefaultsProgramme()
{
    ToneState s;
    s.ApplyBuiltInDefaults();
    s.m_duration = 30;
    return CaptureProgramme(s);
}

// --- save and load back -----------------------------------------------------

struct RoundTripCase {
    const char* name;
    // A function, so the record is built while the test runs and not while the cases are being
    // registered.
    ProgrammeRecord (*make)();
};

class ProgrammeRoundTrip : public TempFolderParamTest<RoundTripCase> {};

// The record goes into a state, out through CaptureProgramme, onto the disk and back into a second
// state. The bytes are checked against the independent image before the load, because a writer and
// a reader with the same mistake would still agree with each other.
TEST_P(ProgrammeRoundTrip, SavedBytesMatchTheLayoutAndLoadBackBitForBit)
{
    const ProgrammeRecord programme = GetParam().make();
    ToneState saved;
    Store(programme, saved);

    ASSERT_TRUE(WriteProgramme(PathText("p.syl"), CaptureProgramme(saved)).Ok());
    EXPECT_EQ(ReadAll(Path("p.syl")), ProgrammeImage(programme));
    EXPECT_EQ(Listing(m_folder), std::set<std::string>{"p.syl"});

    ToneState loaded;
    // Filled with other values first, so that a field the load passes over shows up as a
    // difference.
    FillEveryMember(loaded);
    ASSERT_TRUE(LoadProgrammeFile(PathText("p.syl"), loaded).Ok());
    ExpectHoldsProgramme(loaded, programme);
}

INSTANTIATE_TEST_SUITE_P(Settings, ProgrammeRoundTrip,
                         ::testing::Values(RoundTripCase{"BuiltInDefaults",
                                                         BuiltInDefaultsProgramme},
                                           RoundTripCase{"EveryFieldDistinct", DistinctProgramme}),
                         [](const auto& info) { return std::string(info.param.name); });

class ProgrammeLayout : public TempFolderTest {};

// Checks the offsets as plain numbers, without ProgrammeImage. Limits start at 8 and take 16 * 8
// bytes, up to 136; generators take 8 * 18, up to 280; then come 8 on flags, 8 sides at 288, and
// the duration at 296, which ends at 300.
TEST_F(ProgrammeLayout, FieldsLieAtTheirOffsets)
{
    const ProgrammeRecord p = DistinctProgramme();
    ASSERT_TRUE(WriteProgramme(PathText("p.syl"), p).Ok());
    const Bytes b = ReadAll(Path("p.syl"));
    ASSERT_EQ(b.size(), 300u);
    // The length is given because the eighth byte of the magic is a NUL.
    EXPECT_EQ(std::string(b.begin(), b.begin() + 8), std::string("Sylmor1\0", 8));
    for (int i = 0; i < kRanges; ++i) {
        EXPECT_EQ(LeU32(b, 8 + 8 * i), p.rangeMin[i]) << "pair " << i;
        EXPECT_EQ(LeU32(b, 12 + 8 * i), p.rangeMax[i]) << "pair " << i;
    }
    for (int g = 0; g < kGenerators; ++g) {
        // One generator takes 18 bytes: frequency at 0, difference at 8, volume at 16. Generator 2
        // thus starts at 136 + 36 = 172.
        const std::size_t at = 136 + 18 * g;
        EXPECT_EQ(LeF64(b, at), p.freq[g]) << "generator " << g;
        EXPECT_EQ(LeF64(b, at + 8), p.diff[g]) << "generator " << g;
        EXPECT_EQ(b[at + 16] | (b[at + 17] << 8), p.volume[g]) << "generator " << g;
        EXPECT_EQ(b[280 + g], p.genOn[g]) << "generator " << g;
        // The file's byte is read unsigned, so a side of -1 appears as 0xFF. The record used here
        // has no sides but 1 and -1.
        EXPECT_EQ(b[288 + g], p.side[g] == -1 ? 0xFF : 0x01) << "generator " << g;
    }
    EXPECT_EQ(LeU32(b, 296), p.duration);
}

// --- legacy and longer files ------------------------------------------------

class ProgrammeLoad : public TempFolderTest {};

TEST_F(ProgrammeLoad, LegacyFileGivesSidesPlusOneAndKeepsTheDuration)
{
    const ProgrammeRecord p = DistinctProgramme();
    const Bytes image = ProgrammeImage(p, /*legacy=*/true);
    // The current 300 bytes less 8 sides and 4 bytes of duration.
    ASSERT_EQ(image.size(), 288u);
    WriteAll(Path("old.syl"), image);

    ToneState s;
    FillEveryMember(s);
    // Set to the opposite of what is expected, so that the +1 must come from the load. The
    // duration of 77 likewise differs from the record's 74565 and has to survive.
    for (auto& side : s.m_side)
        side = -1;
    s.m_duration = 77;
    ASSERT_TRUE(LoadProgrammeFile(PathText("old.syl"), s).Ok());

    ProgrammeRecord expected = p;
    for (auto& side : expected.side)
        side = 1;
    expected.duration = 77;
    ExpectHoldsProgramme(s, expected);
}

TEST_F(ProgrammeLoad, BytesAfterTheRecordAreIgnored)
{
    const ProgrammeRecord p = DistinctProgramme();
    Bytes image = ProgrammeImage(p);
    // Twenty bytes more than the record, and not zeros, so they would show if they were taken for
    // data.
    image.resize(320, 0xEE);
    WriteAll(Path("long.syl"), image);

    ToneState s;
    FillEveryMember(s);
    ASSERT_TRUE(LoadProgrammeFile(PathText("long.syl"), s).Ok());
    ExpectHoldsProgramme(s, p);
}

TEST_F(ProgrammeLoad, MarksEveryVoiceAndTicksTheBoxesOfGeneratorsThatAreOn)
{
    ProgrammeRecord p = DistinctProgramme();
    // Values other than 0 and 1 show the two rules apart: the state keeps the byte as stored,
    // while the box becomes 1 for anything but zero. A stored 7 stays 7 in m_genOn and gives a
    // ticked box.
    const std::uint8_t on[kGenerators] = {7, 0, 255, 1, 0, 2, 0, 128};
    std::memcpy(p.genOn, on, sizeof on);
    WriteAll(Path("p.syl"), ProgrammeImage(p));

    ToneState s;
    FillEveryMember(s);
    ASSERT_TRUE(LoadProgrammeFile(PathText("p.syl"), s).Ok());
    for (int g = 0; g < kGenerators; ++g) {
        EXPECT_EQ(s.m_genOn[g], on[g]) << "generator " << g;
        EXPECT_EQ(s.m_enableBox[g], on[g] != 0 ? 1 : 0) << "generator " << g;
    }
    // FillEveryMember cleared these marks and m_regen, so the ones seen here were set by the load.
    for (int v = 0; v < kVoices; ++v)
        EXPECT_EQ(s.m_voiceDirty[v], 1) << "voice " << v;
    EXPECT_EQ(s.m_regen, 1);
}

// Only volumes are brought into range; everything else stays as stored, even
// values no slider could produce.
TEST_F(ProgrammeLoad, OddValuesLoadAsStored)
{
    // The volumes of this record are already within 1 to 100, so the whole record can be compared
    // after the load.
    ProgrammeRecord p = DistinctProgramme();
    // A comparison by value would fail for any NaN; the byte comparison passes if the payload
    // comes through too.
    p.freq[0] = std::bit_cast<double>(std::uint64_t{0x7FF8000000000123});  // NaN with payload
    p.freq[1] = std::numeric_limits<double>::infinity();
    p.diff[1] = -std::numeric_limits<double>::infinity();
    p.freq[2] = 1e300;
    // Equal to 0.0 by value, so a lost sign shows in the bits alone.
    p.diff[2] = -0.0;
    p.freq[3] = -5.5;
    // The frequency limits are in tenths, and pair 8 belongs to generator 4, so this lies 1000
    // above the top.
    p.freq[4] = p.rangeMax[8] * 0.1 + 1000.0;  // above its slider's top
    p.diff[5] = std::numeric_limits<double>::denorm_min();
    p.rangeMin[6] = 0xFFFFFFFFu;  // lower limit above the upper one
    p.rangeMax[6] = 0;
    const std::int8_t sides[kGenerators] = {0, 127, -128, -1, 1, 2, -2, 0};
    std::memcpy(p.side, sides, sizeof sides);
    p.duration = 0xFFFFFFFFu;
    WriteAll(Path("odd.syl"), ProgrammeImage(p));

    ToneState s;
    FillEveryMember(s);
    ASSERT_TRUE(LoadProgrammeFile(PathText("odd.syl"), s).Ok());
    ExpectHoldsProgramme(s, p);
}

// `stored` goes into the file for all generators, and `loaded` is what the state must then hold.
struct VolumeCase {
    const char* name;
    std::uint16_t stored;
    std::uint16_t loaded;
};

class ProgrammeVolume : public TempFolderParamTest<VolumeCase> {};

TEST_P(ProgrammeVolume, IsBroughtIntoOneToHundred)
{
    ProgrammeRecord p = DistinctProgramme();
    for (auto& volume : p.volume)
        volume = GetParam().stored;
    WriteAll(Path("v.syl"), ProgrammeImage(p));

    ToneState s;
    FillEveryMember(s);
    ASSERT_TRUE(LoadProgrammeFile(PathText("v.syl"), s).Ok());
    for (int g = 0; g < kGenerators; ++g)
        EXPECT_EQ(s.m_volume[g], GetParam().loaded) << "generator " << g;
}

// The last cases guard the width of the field. 0x0100 is 256 and gives 100, but a reader that took
// the low byte alone would see 0 and give 1. 65535 read as signed would be -1 and also end at 1.
INSTANTIATE_TEST_SUITE_P(Stored, ProgrammeVolume,
                         ::testing::Values(VolumeCase{"Zero", 0, 1}, VolumeCase{"One", 1, 1},
                                           VolumeCase{"FiftyFive", 55, 55},
                                           VolumeCase{"Hundred", 100, 100},
                                           VolumeCase{"HundredOne", 101, 100},
                                           VolumeCase{"HighByteOnly", 0x0100, 100},
                                           VolumeCase{"Max", 65535, 100}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- files that are refused -------------------------------------------------

struct BadProgrammeCase {
    const char* name;
    // Builds the file's bytes when the test runs, so the table itself holds no images.
    std::function<Bytes()> make;
    ErrorCode expected;
};

// Overwrites the first 8 bytes of its own copy, so the image and the magic must both be at least
// that long. The literals passed in spell out their NULs for this reason.
Bytes WithMagic(Bytes bytes, const char* magic)
{
    std::memcpy(bytes.data(), magic, 8);
    return bytes;
}

// The codes follow from magic and length together. Under the current magic a short file is
// FileCutShort, except at exactly 288 bytes, the legacy length, which is BadFile. The legacy magic
// demands exactly 288, so 287, 289 and 300 are BadFile, as are an unknown magic and a file shorter
// than the magic.
const BadProgrammeCase kBadProgrammes[] = {
    {"Empty", [] { return Bytes{}; }, ErrorCode::BadFile},
    {"SevenBytesOfMagic", [] { return ByteImage().Text("Sylmor1", 7).Take(); }, ErrorCode::BadFile},
    {"MagicOnly", [] { return ByteImage().CurrentMagic().Take(); }, ErrorCode::FileCutShort},
    {"LegacyLengthCurrentMagic", [] { return Cut(ProgrammeImage(DistinctProgramme()), 288); },
     ErrorCode::BadFile},
    {"CurrentLengthLegacyMagic",
     [] { return WithMagic(ProgrammeImage(DistinctProgramme()), "Sylmor\0\0"); },
     ErrorCode::BadFile},
    {"LegacyMagicOneByteShort", [] { return Cut(ProgrammeImage(DistinctProgramme(), true), 287); },
     ErrorCode::BadFile},
    {"LegacyMagicOneByteLong",
     [] {
         Bytes b = ProgrammeImage(DistinctProgramme(), true);
         // Makes 289 bytes. Bytes after the record are ignored in a current file, but the legacy
         // form is refused for a single one.
         b.push_back(0);
         return b;
     },
     ErrorCode::BadFile},
    {"OtherDigitInMagic",
     [] { return WithMagic(ProgrammeImage(DistinctProgramme()), "Sylmor2\0"); },
     ErrorCode::BadFile},
    {"MagicWithoutNul", [] { return WithMagic(ProgrammeImage(DistinctProgramme()), "Sylmor1 "); },
     ErrorCode::BadFile},
    {"OneByteShort", [] { return Cut(ProgrammeImage(DistinctProgramme()), 299); },
     ErrorCode::FileCutShort},
    {"DurationMissing", [] { return Cut(ProgrammeImage(DistinctProgramme()), 296); },
     ErrorCode::FileCutShort},
    {"CutInsideTheLimits", [] { return Cut(ProgrammeImage(DistinctProgramme()), 100); },
     ErrorCode::FileCutShort},
    {"RangeFile",
     [] {
         // A range file starts with the same current magic and is 272 bytes long, so it is
         // reported as a programme cut short and not as a foreign file.
         RangeRecord r;
         for (int k = 0; k < kLimits; ++k)
             r.limit[k] = 10.0 * k;
         return RangeImage(r);
     },
     ErrorCode::FileCutShort},
};

class BadProgramme : public TempFolderParamTest<BadProgrammeCase> {};

// Tries the same file through both readers, the one that fills a state and the one that fills a
// record. Neither may leave part of what it read behind, even when the file breaks off late.
TEST_P(BadProgramme, IsRefusedAndChangesNothing)
{
    WriteAll(Path("bad.syl"), GetParam().make());
    ToneState s;
    ToneState untouched;
    FillEveryMember(s);
    FillEveryMember(untouched);

    const Error error = LoadProgrammeFile(PathText("bad.syl"), s);
    EXPECT_EQ(error.code, GetParam().expected);
    EXPECT_EQ(error.path, PathText("bad.syl"));
    ExpectSameState(s, untouched);

    ProgrammeRecord record = DistinctProgramme();
    EXPECT_EQ(ReadProgramme(PathText("bad.syl"), record).code, GetParam().expected);
    // Comparing images covers the stored fields without any padding in the struct. The image
    // doesn't contain the legacy flag, which is why it is checked on its own.
    EXPECT_EQ(ProgrammeImage(record), ProgrammeImage(DistinctProgramme()));
    EXPECT_FALSE(record.legacy);
}

INSTANTIATE_TEST_SUITE_P(Files, BadProgramme, ::testing::ValuesIn(kBadProgrammes),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProgrammeLoad, FileThatCannotBeOpenedChangesNothing)
{
    // POSIX allows a folder to be opened for reading, so a failed open alone would not catch this
    // case; it has its own code.
    fs::create_directory(Path("folder.syl"));
    for (const auto& [name, code] : {std::pair{"missing.syl", ErrorCode::CannotOpen},
                                     std::pair{"folder.syl", ErrorCode::IsFolder}}) {
        SCOPED_TRACE(name);
        // New states for each name, so that a change made by the first load can't hide in the
        // second.
        ToneState s;
        ToneState untouched;
        FillEveryMember(s);
        FillEveryMember(untouched);
        const Error error = LoadProgrammeFile(PathText(name), s);
        EXPECT_EQ(error.code, code);
        EXPECT_EQ(error.path, PathText(name));
        ExpectSameState(s, untouched);
    }
}

// A stream that takes only so many bytes, as a full disk does.
class LimitedBuffer : public std::streambuf {
public:
    explicit LimitedBuffer(std::size_t room) : m_room(room) {}
    std::size_t written = 0;

protected:
    // No put area is set up, so each character written to the stream arrives here, and the limit
    // holds to the byte.
    int_type overflow(int_type c) override
    {
        // Called with eof there is no character to store; not_eof gives a value that doesn't
        // signal failure.
        if (traits_type::eq_int_type(c, traits_type::eof()))
            return traits_type::not_eof(c);
        if (written == m_room)
            return traits_type::eof();
        ++written;
        return c;
    }

private:
    std::size_t m_room;
};

// `ranges` picks the range writer over the programme writer, `room` is in bytes, and `complete` is
// the answer the writer must give.
struct ShortStreamCase {
    const char* name;
    bool ranges;
    std::size_t room;
    bool complete;
};

class ShortStream : public ::testing::TestWithParam<ShortStreamCase> {};

TEST_P(ShortStream, WriterReportsWhetherEveryItemWentThrough)
{
    LimitedBuffer buffer(GetParam().room);
    std::ostream out(&buffer);
    // Calls the overloads that write to a stream and return a bool, so no file is involved. What
    // the records hold doesn't matter, since their length on the stream is fixed.
    const bool complete = GetParam().ranges ? WriteRanges(out, RangeRecord{})
                                            : WriteProgramme(out, DistinctProgramme());
    EXPECT_EQ(complete, GetParam().complete);
}

// The exact sizes, 300 for a programme and 272 for ranges, must succeed, and one byte less must
// fail. That last byte belongs to the final field, so a writer that checked just the earlier ones
// would be caught.
INSTANTIATE_TEST_SUITE_P(Room, ShortStream,
                         ::testing::Values(ShortStreamCase{"ProgrammeNothing", false, 0, false},
                                           ShortStreamCase{"ProgrammeMagicOnly", false, 8, false},
                                           ShortStreamCase{"ProgrammeOneByteShort", false, 299,
                                                           false},
                                           ShortStreamCase{"ProgrammeExact", false, 300, true},
                                           ShortStreamCase{"RangesOneByteShort", true, 271, false},
                                           ShortStreamCase{"RangesExact", true, 272, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sylmor::test
