// SPDX-License-Identifier: GPL-3.0-or-later
// "Wczytaj" and "Zapisz" of the range settings dialog, against the file
// dialogs' double and small files made byte by byte here.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/resource.h>
#endif

#include <bit>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "SettingsTestSupport.h"
#include "platform/FileDialog.h"
#include "platform/testing/DialogDriver.h"

namespace sylmor::test {
namespace {

namespace fs = std::filesystem;
using platform::CDERR_GENERALCODES;
using platform::CDERR_INITIALIZATION;
using platform::MB_ICONERROR;
using platform::MB_ICONMASK;
using platform::testing::DialogDriver;
using platform::testing::ProcessEvents;
using platform::testing::RunModalWith;
using Bytes = std::vector<unsigned char>;

constexpr int kLoad = res::IDC_RANGES_LOAD, kSave = res::IDC_RANGES_SAVE;

// Little-endian fields, laid out without the program's own writer.
class Image {
public:
    // The length is passed in because the signatures contain zero bytes: a strlen of "Sylmor1\0"
    // would stop at 7 and drop the eighth byte.
    Image& Raw(const char* text, std::size_t count)
    {
        m_bytes.insert(m_bytes.end(), text, text + count);
        return *this;
    }
    Image& CurrentMagic() { return Raw("Sylmor1\0", 8); }
    Image& LegacyMagic() { return Raw("Sylmor\0\0", 8); }
    Image& F64(double v)
    {
        // Shifting the 64-bit pattern puts the low byte first on a host of either byte order. For
        // 1.0, whose bits are 0x3FF0000000000000, six zero bytes are followed by 0xF0 and 0x3F.
        const auto bits = std::bit_cast<std::uint64_t>(v);
        for (int i = 0; i < 8; ++i)
            m_bytes.push_back(static_cast<unsigned char>(bits >> (8 * i)));
        return *this;
    }
    // Adds 32 x 8 = 256 bytes. The parameter is a reference to an array of exactly 32, so a
    // shorter or longer table does not compile.
    Image& Limits(const double (&limit)[32])
    {
        for (double v : limit)
            F64(v);
        return *this;
    }
    Image& Byte(unsigned char b, std::size_t count = 1)
    {
        m_bytes.insert(m_bytes.end(), count, b);
        return *this;
    }
    Image& Sides(const std::int8_t (&side)[8])
    {
        for (auto s : side)
            Byte(static_cast<unsigned char>(s));
        return *this;
    }
    // Returns a copy, so the image can still be added to afterwards, as Current() does in its
    // loop.
    Bytes Take() const { return m_bytes; }

private:
    Bytes m_bytes;
};

// Limits that pass, none of them whole hertz, so that every bit counts.
struct FileLimits {
    // Indexed through Entry(g, which), where `which` is 0 and 1 for the frequency from and to, 2
    // and 3 for the difference from and to.
    double limit[32];
    FileLimits()
    {
        for (int g = 0; g < 8; ++g) {
            limit[Entry(g, 0)] = 123.4 + g / 3.0;
            limit[Entry(g, 1)] = 4567.8 + g / 7.0;
            limit[Entry(g, 2)] = 0.29 + g / 9.0;
            limit[Entry(g, 3)] = 77.7 + g / 11.0;
        }
    }
};

// Fixture of the file command tests. A test puts files into `folder`, queues the file dialog's
// answers with Answer(), clicks in the open dialog through Run() and then looks at the files, the
// dialog's fields and the calls the fakes noted. Limits, sides and `before` are set in the
// constructor; a test that wants other values in the boxes on opening has to set them before
// Run().
class RangeFiles : public SettingsEnvironment {
protected:
    RangeFiles()
    {
        // Short names: the dialogs refuse paths of 260 characters or more.
        std::random_device random;
        // create_directory returns false for a folder that already exists, so the loop draws
        // another number until the folder is this test's own; other errors throw.
        do
            folder =
                fs::temp_directory_path() / ("sylmor-rng-" + std::to_string(random() % 1000000));
        while (!fs::create_directory(folder));
        FillPassingLimits(dialog.m_limit);
        // Generators with even g start at +1, those with odd g at -1. ExpectUnchanged() relies on
        // this pattern.
        for (int g = 0; g < 8; ++g)
            dialog.m_side[g] = g % 2 ? -1 : 1;
        // Must follow the fill above, because ExpectUnchanged() takes `before` as the limits the
        // dialog was opened with.
        std::copy(std::begin(dialog.m_limit), std::end(dialog.m_limit), before);
    }
    ~RangeFiles() override
    {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    std::string Path(const char* name) const { return (folder / name).string(); }
    void Put(const char* name, const Bytes& bytes) const
    {
        // Binary mode keeps Windows from turning a 0x0A byte into two. The stream closes on
        // return, so the file is complete before a dialog reads it.
        std::ofstream out(folder / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }
    Bytes Get(const std::string& path) const
    {
        std::ifstream in(path, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    void Answer(std::optional<std::string> path)
    {
        // One entry serves one file dialog, in the order the dialogs open; an empty optional
        // stands for a dialog that ends without a name.
        fakes.fileDialog.answers.push_back(std::move(path));
    }

    // `steps` runs while the dialog is open, so what the boxes and radios show has to be checked
    // inside it; m_limit, m_side and the fakes can also be read after the return.
    int Run(const std::function<void(DialogDriver&)>& steps) { return RunModalWith(dialog, steps); }

    // The dialog's limits and radios are those it was opened with.
    void ExpectUnchanged(DialogDriver& d)
    {
        // Bit patterns are compared because == would take -0.0 for 0.0. The box text is checked
        // separately, since a load could leave the fields alone and still rewrite the boxes.
        for (int k = 0; k < 32; ++k) {
            EXPECT_EQ(std::bit_cast<std::uint64_t>(dialog.m_limit[k]),
                      std::bit_cast<std::uint64_t>(before[k]))
                << k;
            EXPECT_EQ(d.Text(kEditOfEntry[k]), platform::FormatDouble(before[k])) << k;
        }
        for (int g = 0; g < 8; ++g)
            EXPECT_EQ(d.IsChecked(SidePlusRadio(g)), g % 2 == 0) << g;
    }

    void ExpectOneMessage(const char* text, const char* caption)
    {
        // The assertion ends this helper before the indexing below when no message came; it does
        // not end the calling test.
        ASSERT_EQ(fakes.messageBox.calls.size(), 1u);
        const auto& call = fakes.messageBox.calls[0];
        EXPECT_EQ(call.text, text);
        EXPECT_EQ(call.caption, caption);
        EXPECT_EQ(call.owner, &dialog);
        EXPECT_EQ(call.flags & MB_ICONMASK, MB_ICONERROR);
    }

    fs::path folder;
    CRangesDlg dialog;
    double before[32];
};

// --- loading ---------------------------------------------------------------

TEST_F(RangeFiles, LoadFillsTheBoxesAndRadiosBitForBit)
{
    const FileLimits file;
    // Holds 5 and 0 besides 1 and -1: the load copies the stored byte to m_side unaltered, while
    // the radios show plus for 1 alone.
    const std::int8_t sides[8] = {-1, 1, 1, -1, 5, 0, -1, 1};
    Put("a.rng", Image().CurrentMagic().Limits(file.limit).Sides(sides).Take());
    Answer(Path("a.rng"));
    Run([&](DialogDriver& d) {
        d.Click(kLoad);
        for (int k = 0; k < 32; ++k) {
            EXPECT_EQ(std::bit_cast<std::uint64_t>(dialog.m_limit[k]),
                      std::bit_cast<std::uint64_t>(file.limit[k]))
                << k;
            EXPECT_EQ(d.Text(kEditOfEntry[k]), platform::FormatDouble(file.limit[k])) << k;
        }
        for (int g = 0; g < 8; ++g) {
            EXPECT_EQ(dialog.m_side[g], sides[g]) << g;  // taken as stored
            EXPECT_EQ(d.IsChecked(SidePlusRadio(g)), sides[g] == 1) << g;
            EXPECT_EQ(d.IsChecked(SideMinusRadio(g)), sides[g] != 1) << g;
        }
    });
    EXPECT_TRUE(fakes.messageBox.calls.empty());
}

// An old file is 8 + 256 = 264 bytes and ends after the limits. The fixture starts odd g at -1, so
// finding 1 for all eight generators shows that the load set the sides itself.
TEST_F(RangeFiles, LegacyFileWithoutSidesLoadsWithEveryGeneratorLMinusPPlus)
{
    const FileLimits file;
    Put("old.rng", Image().LegacyMagic().Limits(file.limit).Take());
    Answer(Path("old.rng"));
    Run([&](DialogDriver& d) {
        d.Click(kLoad);
        EXPECT_EQ(dialog.m_limit[0], file.limit[0]);
        EXPECT_EQ(dialog.m_limit[31], file.limit[31]);
        for (int g = 0; g < 8; ++g) {
            EXPECT_EQ(dialog.m_side[g], 1) << g;
            EXPECT_TRUE(d.IsChecked(SidePlusRadio(g))) << g;
        }
    });
    EXPECT_TRUE(fakes.messageBox.calls.empty());
}

TEST_F(RangeFiles, LongerFileWithTheCurrentMagicLoadsItsFirst272Bytes)
{
    // A programme file given the range extension, for instance.
    const FileLimits file;
    const std::int8_t sides[8] = {-1, -1, -1, -1, -1, -1, -1, 1};
    // 8 + 256 + 8 = 272 bytes that count, then 28 more, 300 in all. Had the sides been taken from
    // the end of the file, generator 8 would get 0xAB, which is not 1, and its plus radio below
    // would be off.
    Put("p.rng", Image().CurrentMagic().Limits(file.limit).Sides(sides).Byte(0xAB, 28).Take());
    Answer(Path("p.rng"));
    Run([&](DialogDriver& d) {
        d.Click(kLoad);
        EXPECT_EQ(dialog.m_limit[17], file.limit[17]);
        EXPECT_TRUE(d.IsChecked(SideMinusRadio(0)));
        EXPECT_TRUE(d.IsChecked(SidePlusRadio(7)));
    });
    EXPECT_TRUE(fakes.messageBox.calls.empty());
}

TEST_F(RangeFiles, LoadedLimitsThatBreakTheRulesAreShownAndOkThenRefusesThem)
{
    FileLimits file;
    // The generator's highest difference is about 78 Hz and has to lie at least 20 Hz below this
    // limit, so OK must refuse 10 Hz.
    file.limit[Entry(3, 0)] = 10;  // generator 4: from 10 Hz
    file.limit[Entry(3, 1)] = 100;
    const std::int8_t sides[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    Put("bad.rng", Image().CurrentMagic().Limits(file.limit).Sides(sides).Take());
    Answer(Path("bad.rng"));
    Run([&](DialogDriver& d) {
        d.Click(kLoad);
        // Loading does not run the limit check; the one beep counted at the end comes from OK.
        EXPECT_TRUE(fakes.beep.calls.empty());
        EXPECT_EQ(d.Text(1006), "10");
        d.Click(platform::IDOK);
        ProcessEvents();
        EXPECT_TRUE(d.IsVisible());
        EXPECT_EQ(d.FocusedId(), 1006);
    });
    EXPECT_EQ(fakes.beep.calls.size(), 1u);
    EXPECT_TRUE(fakes.messageBox.calls.empty());
}

struct LoadFailure {
    const char* name;
    Bytes file;                   // put as "f.rng" (or "f.txt") unless `noFile`
    const char* chosen;           // the name answered; null for a failing dialog
    platform::DWORD dialogError;  // with a null `chosen`
    const char* text;             // null: no message
    const char* caption;
};

void PrintTo(const LoadFailure& c, std::ostream* os) { *os << c.name; }

class FailedLoad : public RangeFiles, public ::testing::WithParamInterface<LoadFailure> {};

TEST_P(FailedLoad, ReportsAndKeepsTheDialogsLimitsAndSides)
{
    const LoadFailure& c = GetParam();
    Put("f.rng", c.file);
    // The same bytes under both names: in the OtherExtension case f.txt has the right signature
    // and full length, so the refusal can come from its name alone.
    Put("f.txt", c.file);
    if (c.chosen)
        Answer(Path(c.chosen));
    else
        Answer(std::nullopt);
    fakes.fileDialog.failWith = c.dialogError;
    Run([&](DialogDriver& d) {
        d.Click(kLoad);
        ExpectUnchanged(d);
    });
    ASSERT_EQ(fakes.fileDialog.calls.size(), 1u);
    if (c.text)
        ExpectOneMessage(c.text, c.caption);
    else
        EXPECT_TRUE(fakes.messageBox.calls.empty());
}

// Makes a file of `size` bytes with the current signature. The filler 0x40 reads as limits of
// about 32.5 and as sides of 64, which the radios show as minus, so a load that wrongly went
// through would fail ExpectUnchanged(). With 268 bytes the signature and all 32 limits are there
// but just four of the eight sides, so nothing may reach the dialog before the sides are complete.
Bytes Current(std::size_t size)
{
    Image image;
    image.CurrentMagic();
    while (image.Take().size() < size)
        image.Byte(0x40);
    Bytes bytes = image.Take();
    bytes.resize(size);
    return bytes;
}

// Goes with a dialog, an opening, a read or a write that failed; kHow goes with a name or content
// that is refused.
constexpr const char* kAttention = "Uwaga !!!";
constexpr const char* kHow = "I jak ?";

// The dialog's own cases, and one file the file code refuses for each of its
// messages; which files are refused for what is the file code's to check.
INSTANTIATE_TEST_SUITE_P(
    Load, FailedLoad,
    ::testing::Values(LoadFailure{"DialogFails", Current(272), nullptr, CDERR_INITIALIZATION,
                                  "Wystąpił błąd !!!", kAttention},
                      LoadFailure{"Cancelled", Current(272), nullptr, CDERR_GENERALCODES, nullptr,
                                  nullptr},
                      LoadFailure{"OtherExtension", Current(272), "f.txt", 0,
                                  "Nieprawidłowa nazwa pliku !", kHow},
                      LoadFailure{"Missing", Current(272), "gone.rng", 0,
                                  "Nie mogę otworzyć pliku !", kAttention},
                      LoadFailure{"WrongMagic", Image().Raw("Sylmor2\0", 8).Byte(0, 264).Take(),
                                  "f.rng", 0, "Nieprawidłowy plik !!!", kHow},
                      LoadFailure{"Short268", Current(268), "f.rng", 0,
                                  "Wystąpił błąd podczas odczytu danych !!!", kAttention}),
    [](const ::testing::TestParamInfo<LoadFailure>& info) { return std::string(info.param.name); });

// What the user has typed or clicked since the dialog opened survives a
// failed load too.
TEST_F(RangeFiles, ShortFileLeavesTypedTextAndClickedRadiosAlone)
{
    Put("short.rng", Current(268));
    Answer(Path("short.rng"));
    Run([&](DialogDriver& d) {
        d.Type(1063, "150");
        d.Click(SideMinusRadio(0));
        d.Click(kLoad);
        EXPECT_EQ(d.Text(1063), "150");
        EXPECT_TRUE(d.IsChecked(SideMinusRadio(0)));
        EXPECT_EQ(d.Text(1064), platform::FormatDouble(before[0]));
    });
    ExpectOneMessage("Wystąpił błąd podczas odczytu danych !!!", kAttention);
}

// --- saving ----------------------------------------------------------------

TEST_F(RangeFiles, SaveWritesMagicLimitsInEntryOrderAndSides)
{
    Answer(Path("out.rng"));
    Run([&](DialogDriver& d) {
        d.Type(1063, "150");
        d.Type(1064, "450");
        d.Type(1004, "200");  // generator 2
        d.Type(1017, "600");
        d.Click(SideMinusRadio(0));
        d.Click(SidePlusRadio(1));
        d.Click(kSave);
    });
    const Bytes bytes = Get(Path("out.rng"));
    ASSERT_EQ(bytes.size(), 272u);
    double expected[32];
    std::copy(std::begin(before), std::end(before), expected);
    expected[0] = 450;  // generator 1's frequency to comes first
    expected[1] = 150;
    // Generator 2 is stored the other way round from generator 1: its frequency from is entry 4
    // and its frequency to entry 5. The order differs between generators, so limits have to be
    // reached through Entry() or kEditOfEntry.
    expected[4] = 200;
    expected[5] = 600;
    const std::int8_t sides[8] = {-1, 1, 1, -1, 1, -1, 1, -1};
    EXPECT_EQ(bytes, Image().CurrentMagic().Limits(expected).Sides(sides).Take());
    EXPECT_TRUE(fakes.messageBox.calls.empty());
}

TEST_F(RangeFiles, SaveThenLoadGivesTheSameLimitsBitForBit)
{
    const FileLimits file;
    std::copy(std::begin(file.limit), std::end(file.limit), dialog.m_limit);
    dialog.m_side[2] = -1;
    Answer(Path("trip.rng"));
    Answer(Path("trip.rng"));
    double saved[32];
    Run([&](DialogDriver& d) {
        d.Click(kSave);  // takes the limits from the boxes first
        // The load is compared with this copy, not with file.limit: the save has read the limits
        // back from the box text, and text may hold fewer digits than the double.
        std::copy(std::begin(dialog.m_limit), std::end(dialog.m_limit), saved);
        for (int k = 0; k < 32; ++k)
            d.Type(kEditOfEntry[k], "1");
        d.Click(SidePlusRadio(2));
        d.Click(kLoad);
        for (int k = 0; k < 32; ++k) {
            EXPECT_EQ(std::bit_cast<std::uint64_t>(dialog.m_limit[k]),
                      std::bit_cast<std::uint64_t>(saved[k]))
                << k;
            EXPECT_EQ(d.Text(kEditOfEntry[k]), platform::FormatDouble(saved[k])) << k;
        }
        EXPECT_TRUE(d.IsChecked(SideMinusRadio(2)));
    });
    EXPECT_TRUE(fakes.messageBox.calls.empty());
    EXPECT_TRUE(fakes.beep.calls.empty());
}

TEST_F(RangeFiles, SaveOfAFailingGeneratorBeepsFocusesAndShowsNoFileDialog)
{
    // The check comes before the file dialog, so no name is asked for and no answer is queued
    // here.
    Run([&](DialogDriver& d) {
        d.Type(1006, "10");  // generator 4: 10 to 100 Hz
        d.Type(1021, "100");
        d.Click(kSave);
        ProcessEvents();
        EXPECT_EQ(d.FocusedId(), 1006);
        EXPECT_EQ(d.SelectedText(1006), "10");
    });
    EXPECT_TRUE(fakes.fileDialog.calls.empty());
    EXPECT_EQ(fakes.beep.calls.size(), 1u);
    EXPECT_TRUE(fakes.messageBox.calls.empty());
}

#ifndef _WIN32
// Files may grow to 100 bytes only while it runs, so a save breaks off
// half-way as on a full disk.
class FileSizeLimit {
public:
    FileSizeLimit()
    {
        std::signal(SIGXFSZ, SIG_IGN);  // a write beyond the limit fails instead
        ::getrlimit(RLIMIT_FSIZE, &m_saved);
        rlimit small = m_saved;
        // Lowers the soft limit alone; a process without privileges may raise that again up to the
        // unchanged hard limit, which the destructor needs. A range file has 272 bytes, so writing
        // it fails at 100.
        small.rlim_cur = 100;
        ::setrlimit(RLIMIT_FSIZE, &small);
    }
    ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &m_saved); }

private:
    rlimit m_saved{};
};
#endif

struct SaveFailure {
    const char* name;
    const char* chosen;           // relative to the test folder; null for a failing dialog
    platform::DWORD dialogError;  // with a null `chosen`
    const char* text;             // null: no message
    const char* caption;
    bool breaksOff = false;  // the disk fills up half-way
};

void PrintTo(const SaveFailure& c, std::ostream* os) { *os << c.name; }

class FailedSave : public RangeFiles, public ::testing::WithParamInterface<SaveFailure> {};

TEST_P(FailedSave, ReportsAndLeavesTheFolderAsItWas)
{
    const SaveFailure& c = GetParam();
#ifdef _WIN32
    if (c.breaksOff)
        GTEST_SKIP() << "Windows has no file size limit for a process to set on itself";
#endif
    // Stands for the user's earlier file. Its old signature and its content differ from what the
    // dialog writes, so any overwriting shows in the comparison at the end.
    const Bytes old = Image().LegacyMagic().Byte(0x11, 256).Take();
    Put("keep.rng", old);
    if (c.chosen)
        Answer(Path(c.chosen));
    else
        Answer(std::nullopt);
    fakes.fileDialog.failWith = c.dialogError;
    Run([&](DialogDriver& d) {
#ifndef _WIN32
        // Lives for the click alone: the limit is lifted at the end of the lambda, before the test
        // goes on to read files and report.
        std::optional<FileSizeLimit> limit;
        if (c.breaksOff)
            limit.emplace();
#endif
        d.Click(kSave);
    });
    ASSERT_EQ(fakes.fileDialog.calls.size(), 1u);
    if (c.text)
        ExpectOneMessage(c.text, c.caption);
    else
        EXPECT_TRUE(fakes.messageBox.calls.empty());
    EXPECT_EQ(Get(Path("keep.rng")), old);
    // One entry, keep.rng: neither a half-written target nor a temporary file is left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

// BreaksOff saves over keep.rng itself, so the old file has to survive a write that fails
// half-way. MissingFolder names a directory that does not exist, and Cancelled differs from
// DialogFails in the error code and the lack of a message.
INSTANTIATE_TEST_SUITE_P(
    Save, FailedSave,
    ::testing::Values(
        SaveFailure{"DialogFails", nullptr, CDERR_INITIALIZATION, "Wystąpił błąd !!!", kAttention},
        SaveFailure{"Cancelled", nullptr, CDERR_GENERALCODES, nullptr, nullptr},
        SaveFailure{"OtherExtension", "out.txt", 0, "Nieprawidłowa nazwa pliku !", kHow},
        SaveFailure{"MissingFolder", "no/out.rng", 0, "Nie mogę otworzyć pliku !", kAttention},
        SaveFailure{"BreaksOff", "keep.rng", 0, "Wystąpił błąd podczas zapisu danych !!!",
                    kAttention, true}),
    [](const ::testing::TestParamInfo<SaveFailure>& info) { return std::string(info.param.name); });

// --- what the file dialogs are asked ---------------------------------------

TEST_F(RangeFiles, DialogsAreAskedWithTheirTitlesFilterFlagsAndExtension)
{
    Answer(std::nullopt);
    Answer(std::nullopt);
    Run([&](DialogDriver& d) {
        d.Click(kSave);
        d.Click(kLoad);
    });
    const auto& calls = fakes.fileDialog.calls;
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_TRUE(calls[0].save);
    EXPECT_EQ(calls[0].title, "Podaj nazwe pliku do zapisu");
    EXPECT_EQ(calls[0].flags, platform::OFN_OVERWRITEPROMPT);
    EXPECT_FALSE(calls[1].save);
    EXPECT_EQ(calls[1].title, "Wybierz plik z granicami");
    // 2048 + 4096: the number is pinned beside the names below, so a change of the platform
    // constants would show.
    EXPECT_EQ(calls[1].flags, 6144u);
    EXPECT_EQ(calls[1].flags, platform::OFN_PATHMUSTEXIST | platform::OFN_FILEMUSTEXIST);
    for (const auto& call : calls) {
        EXPECT_EQ(call.owner, &dialog);
        EXPECT_EQ(call.filterDescription, "Zakresy suwaków (*.rng)");
        EXPECT_EQ(call.filterPattern, "*.rng");
        EXPECT_EQ(call.defExt, "rng");
    }
    EXPECT_TRUE(fakes.messageBox.calls.empty());
}

// Each dialog offers the name last chosen in it, also from an earlier run of
// the settings dialog, and neither offers the other's.
TEST_F(RangeFiles, SaveAndLoadKeepTheirOwnNamesForTheWholeRun)
{
    const FileLimits file;
    const std::int8_t sides[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    Put("in.rng", Image().CurrentMagic().Limits(file.limit).Sides(sides).Take());
    Answer(Path("out.rng"));
    Answer(Path("in.rng"));
    Run([&](DialogDriver& d) {
        d.Click(kSave);
        d.Click(kLoad);
    });
    // A new dialog object, so the names have to be kept outside the object for the checks below to
    // hold.
    CRangesDlg next;
    // Save checks the limits before it opens its file dialog; with failing limits calls[3] would
    // never come.
    FillPassingLimits(next.m_limit);
    Answer(std::nullopt);
    Answer(std::nullopt);
    RunModalWith(next, [&](DialogDriver& d) {
        d.Click(kLoad);
        d.Click(kSave);
    });
    const auto& calls = fakes.fileDialog.calls;
    ASSERT_EQ(calls.size(), 4u);
    // Inequality is enough here: a name left by an earlier test in the same process may be
    // offered, but this test's folder is new, so its path cannot be such a name.
    EXPECT_NE(calls[0].offeredName, Path("out.rng"));
    EXPECT_NE(calls[1].offeredName, Path("out.rng"));
    EXPECT_EQ(calls[2].offeredName, Path("in.rng"));   // load
    EXPECT_EQ(calls[3].offeredName, Path("out.rng"));  // save
    EXPECT_TRUE(fakes.messageBox.calls.empty());
}

}  // namespace
}  // namespace sylmor::test
