// SPDX-License-Identifier: GPL-3.0-or-later
// The system's own file system under the safe file layer, on real files:
// things that are no regular files, permissions, modes, and the temporaries
// a signal handler removes.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "../support/RefusedWrites.h"
#include "FileTestSupport.h"
#include "platform/files/SafeFile.h"
#include "platform/files/StoredFiles.h"

namespace sylmor::test {
namespace {

using test::PrintTo;  // found by the case structs in here

const Bytes kOld = {'o', 'l', 'd', ' ', 'f', 'i', 'l', 'e', 0, 1, 2};

#ifndef _WIN32

// Runs `step` in a child process and gives back what it returned, or
// nothing when it had not finished within ten seconds: a step that blocks
// fails its test instead of hanging the run.
std::optional<int> WithinTenSeconds(const std::function<int()>& step)
{
    const pid_t pid = fork();
    if (pid == 0)
        _exit(step());
    if (pid < 0)
        return std::nullopt;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) != pid) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return WIFEXITED(status) ? std::optional<int>(WEXITSTATUS(status)) : std::nullopt;
}

// What the child saw, as its exit status: the code, or 255 when the error
// does not name the path it was given.
int Seen(const Error& error, const fs::path& path)
{
    return error.path == Utf8(path) ? static_cast<int>(error.code) : 255;
}
int AsInt(ErrorCode code) { return static_cast<int>(code); }

// --- things that are no regular files -----------------------------------------

struct SpecialCase {
    const char* name;
    // Makes the thing in `folder` and returns its path.
    std::function<fs::path(const fs::path& folder)> make;
    ErrorCode code;
};

const SpecialCase kSpecials[] = {
    {"Fifo",
     [](const fs::path& folder) {
         const fs::path path = folder / "fifo.syl";
         EXPECT_EQ(mkfifo(path.c_str(), 0644), 0);
         return path;
     },
     ErrorCode::NotRegularFile},
    {"LinkToADevice",
     [](const fs::path& folder) {
         const fs::path path = folder / "null.syl";
         fs::create_symlink("/dev/null", path);
         return path;
     },
     ErrorCode::NotRegularFile},
    {"Folder",
     [](const fs::path& folder) {
         const fs::path path = folder / "folder.syl";
         fs::create_directory(path);
         WriteAll(path / "inside", kOld);
         return path;
     },
     ErrorCode::IsFolder},
};

class SpecialFile : public TempFolderParamTest<SpecialCase> {
protected:
    void ExpectUntouched(const fs::path& path, fs::file_type type) const
    {
        EXPECT_EQ(fs::symlink_status(path).type(), type);
        if (type == fs::file_type::directory) {
            EXPECT_EQ(ReadAll(path / "inside"), kOld);
        }
        EXPECT_EQ(Listing(m_folder).size(), 1u) << "a temporary is left";
    }
};

// Opening a FIFO waits for a writer; nothing must wait on one.
TEST_P(SpecialFile, IsRefusedForReadingAtOnce)
{
    const fs::path path = GetParam().make(m_folder);
    const auto type = fs::symlink_status(path).type();
    const int expected = AsInt(GetParam().code);
    EXPECT_EQ(WithinTenSeconds([&] {
                  ProgrammeRecord record;
                  return Seen(ReadProgramme(Utf8(path), record), path);
              }),
              expected);
    EXPECT_EQ(WithinTenSeconds([&] {
                  RangeRecord record;
                  return Seen(ReadRanges(Utf8(path), record), path);
              }),
              expected);
    EXPECT_EQ(WithinTenSeconds([&] {
                  fileio::InputFile in;
                  return Seen(in.Open(Utf8(path)), path);
              }),
              expected);
    ExpectUntouched(path, type);
}

TEST_P(SpecialFile, IsRefusedAsATargetAtOnce)
{
    const fs::path path = GetParam().make(m_folder);
    const auto type = fs::symlink_status(path).type();
    const int expected = AsInt(GetParam().code);
    EXPECT_EQ(WithinTenSeconds(
                  [&] { return Seen(WriteProgramme(Utf8(path), DistinctProgramme()), path); }),
              expected);
    EXPECT_EQ(WithinTenSeconds([&] { return Seen(WriteRanges(Utf8(path), RangeRecord{}), path); }),
              expected);
    EXPECT_EQ(WithinTenSeconds([&] {
                  fileio::SafeFile file;
                  return Seen(file.Open(Utf8(path)), path);
              }),
              expected);
    ExpectUntouched(path, type);
}

INSTANTIATE_TEST_SUITE_P(Kinds, SpecialFile, ::testing::ValuesIn(kSpecials),
                         [](const auto& info) { return std::string(info.param.name); });

// --- permissions ------------------------------------------------------------------

class Permission : public TempFolderParamTest<PermissionCase> {
protected:
    void TearDown() override
    {
        fs::permissions(m_folder, fs::perms::owner_all, fs::perm_options::add);
        TempFolderParamTest<PermissionCase>::TearDown();
    }
};

// Renaming over a file needs only the folder's permission, so a
// write-protected file would be replaced if the layer did not ask.
TEST_P(Permission, RefusedTargetStaysAsItWas)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root may write any file; Permissions.AsAnUnprivilegedUser runs this "
                        "case again as nobody";
    WriteAll(Path("p.syl"), kOld);
    fs::permissions(Path("p.syl"), GetParam().fileMode, fs::perm_options::replace);
    fs::permissions(m_folder, GetParam().folderMode, fs::perm_options::replace);

    fileio::SafeFile file;
    const Error error = file.Open(PathText("p.syl"));
    EXPECT_EQ(error.code, GetParam().code);
    EXPECT_EQ(error.path, PathText("p.syl"));
    EXPECT_EQ(error.system, std::errc::permission_denied);
    EXPECT_EQ(WriteProgramme(PathText("p.syl"), DistinctProgramme()).code, GetParam().code);

    fs::permissions(m_folder, fs::perms::owner_all, fs::perm_options::add);
    EXPECT_EQ(ReadAll(Path("p.syl")), kOld);
    EXPECT_EQ(fs::status(Path("p.syl")).permissions(), GetParam().fileMode);
    EXPECT_EQ(Listing(m_folder), std::set<std::string>{"p.syl"});
}

INSTANTIATE_TEST_SUITE_P(Cases, Permission, ::testing::ValuesIn(kRefusedWrites),
                         [](const auto& info) { return std::string(info.param.name); });

// --- modes --------------------------------------------------------------------------

struct UmaskCase {
    const char* name;
    mode_t umask;
    fs::perms mode;
};

class NewFileMode : public TempFolderParamTest<UmaskCase> {};

// A file that did not exist gets what any new file gets: 0666 less the umask.
TEST_P(NewFileMode, IsTheDefaultLessTheUmask)
{
    const mode_t saved = ::umask(GetParam().umask);
    const Error status = WriteProgramme(PathText("new.syl"), DistinctProgramme());
    ::umask(saved);
    ASSERT_TRUE(status.Ok());
    EXPECT_EQ(fs::status(Path("new.syl")).permissions(), GetParam().mode);
}

INSTANTIATE_TEST_SUITE_P(Umasks, NewFileMode,
                         ::testing::Values(UmaskCase{"Umask022", 022, fs::perms(0644)},
                                           UmaskCase{"Umask077", 077, fs::perms(0600)},
                                           UmaskCase{"Umask002", 002, fs::perms(0664)}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- what a signal handler removes ------------------------------------------------

class Temporaries : public TempFolderTest {};

TEST_F(Temporaries, TheUnfinishedFileIsRemovedAndNothingElse)
{
    WriteAll(Path("p.syl"), kOld);
    WriteAll(Path("other.tmp"), kOld);
    fileio::SafeFile file;
    ASSERT_TRUE(file.Open(PathText("p.syl")).Ok());
    ASSERT_TRUE(file.Write("Sylmor1", 7));
    ASSERT_EQ(Listing(m_folder).size(), 3u);

    fileio::RemoveTemporaries();
    EXPECT_EQ(Listing(m_folder), (std::set<std::string>{"other.tmp", "p.syl"}));
    EXPECT_EQ(file.Commit().code, ErrorCode::CannotPutInPlace);
    EXPECT_EQ(ReadAll(Path("p.syl")), kOld);
    EXPECT_EQ(Listing(m_folder), (std::set<std::string>{"other.tmp", "p.syl"}));
}

#else  // _WIN32

class WindowsFiles : public TempFolderTest {};

// Windows marks a write-protected file with its read-only attribute, which
// a rename over the file would not ask about.
TEST_F(WindowsFiles, AReadOnlyFileIsRefusedAndKept)
{
    WriteAll(Path("p.syl"), kOld);
    const auto write = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    fs::permissions(Path("p.syl"), write, fs::perm_options::remove);
    const Error status = WriteProgramme(PathText("p.syl"), DistinctProgramme());
    fs::permissions(Path("p.syl"), write, fs::perm_options::add);
    EXPECT_EQ(status.code, ErrorCode::NotWritable);
    EXPECT_EQ(ReadAll(Path("p.syl")), kOld);
    EXPECT_EQ(Listing(m_folder), std::set<std::string>{"p.syl"});
}

#endif  // _WIN32

}  // namespace
}  // namespace sylmor::test
