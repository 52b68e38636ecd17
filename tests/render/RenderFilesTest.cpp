// SPDX-License-Identifier: GPL-3.0-or-later
// What sylmor-render does to the file it replaces: the same rules as the
// window's save for modes and permissions, and on a disk that fills up the
// old file stays whole and the render fails.
#include <sys/stat.h>

#include <string>

#include "../support/RefusedWrites.h"
#include "../support/SmallDisk.h"
#include "RenderTestSupport.h"

namespace sylmor::test {
namespace {

using test::PrintTo;  // found by the case structs in here

// Puts an old file where the renderer is to write, runs it, and looks at what is left: mode,
// content and the other entries of the folder. RenderFiles supplies the programme and the
// arguments. On it build tests for a kept mode, for the mode of a new file, for refused
// permissions, and for a small disk filled so far that the render cannot fit. The failing cases
// share one pattern: exit code 1, one exact line of error, the old text still in place and no
// temporary file beside it.
const std::string kOld = "an earlier render";

// Gives the path in the single quotes that the messages put around it, with nothing escaped.
std::string Quoted(const fs::path& path)
{
    std::string text = "'";
    text += path.string();
    text += "'";
    return text;
}

class RenderFiles : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        Put("p.syl", Image(Varied()));
    }
    void TearDown() override
    {
        // RefusedOutput changes this folder's mode and might end before it puts it back. Entries
        // cannot be removed from a folder without write permission, so the owner's rights return
        // before the base class finishes.
        fs::permissions(m_root / "out", fs::perms::owner_all, fs::perm_options::add);
        RenderTest::TearDown();
    }
    std::vector<std::string> Args(const fs::path& output, const char* seconds = "0.3") const
    {
        return {In("p.syl").string(), output.string(), "--seconds", seconds};
    }
};

// --- modes ---------------------------------------------------------------------

class KeptMode : public RenderFiles, public ::testing::WithParamInterface<fs::perms> {};

TEST_P(KeptMode, TheReplacedFilesModeStays)
{
    // The stream is a temporary that closes at the end of this statement, so the text is in the
    // file before the mode changes and the program runs.
    std::ofstream(Out("x.wav")) << kOld;
    // Sets the exact mode, which the umask does not touch.
    fs::permissions(Out("x.wav"), GetParam(), fs::perm_options::replace);
    const Outcome outcome = Run(Args(Out("x.wav")));
    ASSERT_EQ(outcome.code, 0) << outcome.err;
    EXPECT_EQ(fs::status(Out("x.wav")).permissions(), GetParam());
    // Shows that the old file was really replaced: 0.3 seconds at 44100 Hz are 13230 frames.
    EXPECT_EQ(ReadSound(Out("x.wav")).info.frames, 13230);
}

INSTANTIATE_TEST_SUITE_P(Modes, KeptMode,
                         ::testing::Values(fs::perms(0600), fs::perms(0640), fs::perms(0604)),
                         [](const auto& info) {
                             char name[16];
                             // Gives names such as "Mode0600", which fit the buffer with room to
                             // spare.
                             std::snprintf(name, sizeof name, "Mode%04o",
                                           static_cast<unsigned>(info.param));
                             return std::string(name);
                         });

TEST_F(RenderFiles, ANewFileGetsTheDefaultLessTheUmask)
{
    // The umask belongs to the whole process and passes to programs it starts. It is put back
    // right after the run, before an assertion can leave the test.
    const mode_t saved = ::umask(077);
    const Outcome outcome = Run(Args(Out("x.wav")));
    ::umask(saved);
    ASSERT_EQ(outcome.code, 0) << outcome.err;
    // The usual 0666 for a new file, less 077, leaves 0600.
    EXPECT_EQ(fs::status(Out("x.wav")).permissions(), fs::perms(0600));
}

// --- permissions ------------------------------------------------------------------

class RefusedOutput : public RenderFiles, public ::testing::WithParamInterface<PermissionCase> {};

TEST_P(RefusedOutput, FailsAndLeavesTheFileAsItWas)
{
    // Root passes the permission checks, so the render would succeed and the expectations below
    // would fail.
    if (geteuid() == 0)
        GTEST_SKIP() << "running as root, who may write any file: permissions are tested only "
                        "when an unprivileged user runs the tests";
    std::ofstream(Out("x.wav")) << kOld;
    fs::permissions(Out("x.wav"), GetParam().fileMode, fs::perm_options::replace);
    // Comes last, since the file could not be created once the folder refuses writing.
    fs::permissions(m_root / "out", GetParam().folderMode, fs::perm_options::replace);

    const Outcome outcome = Run(Args(Out("x.wav")));
    // Opened again before the checks, because status and listing need search and read rights on
    // the folder.
    fs::permissions(m_root / "out", fs::perms::owner_all, fs::perm_options::add);
    EXPECT_EQ(outcome.code, 1);
    std::string expected = "sylmor-render: ";
    expected += GetParam().before;
    expected += Quoted(Out("x.wav"));
    expected += GetParam().after;
    // Compares the whole list, so a second line of output fails the test as well.
    EXPECT_EQ(Lines(outcome.err), std::vector<std::string>{expected});
    EXPECT_EQ(fs::status(Out("x.wav")).permissions(), GetParam().fileMode);
    EXPECT_EQ(Listing(m_root / "out"), std::set<std::string>{"x.wav"});
    std::ifstream in(Out("x.wav"));
    std::string content;
    std::getline(in, content);
    EXPECT_EQ(content, kOld);
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusedOutput, ::testing::ValuesIn(kRefusedWrites),
                         [](const auto& info) { return std::string(info.param.name); });

// --- a disk that fills up ---------------------------------------------------------------

struct FullDiskCase {
    const char* name;
    const char* extension;
    bool lastBytes;  // only the file's last bytes miss the disk, else half of it
};

class FullDisk : public RenderFiles, public ::testing::WithParamInterface<FullDiskCase> {
protected:
    // Renders to the ordinary output folder to learn how large the file will be, then removes it.
    // The result holds for the later run only with the same extension and length. It uses EXPECT
    // because ASSERT cannot be used in a function that returns a value.
    std::int64_t SizeOf(const char* seconds)
    {
        const fs::path probe = Out(std::string("probe.") + GetParam().extension);
        const Outcome outcome = Run(Args(probe, seconds));
        EXPECT_EQ(outcome.code, 0) << outcome.err;
        const auto size = static_cast<std::int64_t>(fs::file_size(probe));
        fs::remove(probe);
        return size;
    }
};

// The disk is full only to the page: a render whose file ends just past a
// page boundary fails on its very last bytes, which the FLAC encoder writes
// as it finishes and does not report itself.
TEST_P(FullDisk, TheRenderFailsAndTheOldFileStaysWhole)
{
    // Without a small disk there is nothing to test, and the body ends here.
    const auto disk = OnSmallDisk(1024);
    if (!disk)
        return;
    const auto page = static_cast<std::int64_t>(sysconf(_SC_PAGESIZE));
    std::string seconds = "2";
    std::int64_t size = SizeOf(seconds.c_str());
    // For the half-way cases the disk has room for half the file, so the writing fails in the
    // middle.
    std::int64_t free = size / 2;
    if (GetParam().lastBytes) {
        for (int hundredths = 100; hundredths < 400; ++hundredths) {
            seconds = std::to_string(hundredths / 100) + "." + std::to_string(hundredths % 100);
            size = SizeOf(seconds.c_str());
            // Looks for a file that reaches 1 to 512 bytes into its last page. A remainder of 0 is
            // no use, as the file would then fit exactly.
            if (size % page > 0 && size % page <= 512)
                break;
        }
        // The loop can also run out without a match, so the last size is checked again.
        ASSERT_GT(size % page, 0);
        ASSERT_LE(size % page, 512) << "no length found whose file ends just past a page";
        // Rounds down to whole pages: with 4096-byte pages, a file of 98500 bytes leaves 98304
        // free and misses by 196.
        free = size / page * page;
    }

    const fs::path target = *disk / (std::string("old.") + GetParam().extension);
    // Written before the disk is filled, so the old file does not use up the space measured for
    // the new one.
    std::ofstream(target) << kOld;
    LeaveFree(*disk, static_cast<std::size_t>(free));
    const Outcome outcome = Run(Args(target, seconds.c_str()));

    EXPECT_EQ(outcome.code, 1) << outcome.err;
    EXPECT_EQ(Lines(outcome.err),
              std::vector<std::string>{"sylmor-render: cannot write " + Quoted(target) +
                                       ": No space left on device"});
    // The filler is what LeaveFree put there; beyond it only the old file may remain, so a partly
    // written temporary file would show up here.
    EXPECT_EQ(Listing(*disk), (std::set<std::string>{"filler", target.filename().string()}));
    std::ifstream in(target);
    std::string content;
    std::getline(in, content);
    EXPECT_EQ(content, kOld);
}

INSTANTIATE_TEST_SUITE_P(Formats, FullDisk,
                         ::testing::Values(FullDiskCase{"WavHalfWay", "wav", false},
                                           FullDiskCase{"WavLastBytes", "wav", true},
                                           FullDiskCase{"FlacHalfWay", "flac", false},
                                           FullDiskCase{"FlacLastBytes", "flac", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sylmor::test
