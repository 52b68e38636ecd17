// SPDX-License-Identifier: GPL-3.0-or-later
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <functional>

#include "FileTestSupport.h"
#include "platform/files/StoredFiles.h"

namespace sylmor::test {
namespace {

using test::PrintTo;  // found by the case structs in here

const Bytes kOldContent = {'o', 'l', 'd', ' ', 'f', 'i', 'l', 'e', 0, 1, 2};

class SafeSave : public TempFolderTest {};

TEST_F(SafeSave, IntoAMissingFolderCannotOpen)
{
    const std::string target = Utf8(Path("missing") / "p.syl");
    const Error programme = WriteProgramme(target, DistinctProgramme());
    EXPECT_EQ(programme.code, ErrorCode::CannotCreateBeside);
    EXPECT_EQ(programme.path, target);
    EXPECT_EQ(programme.system, std::errc::no_such_file_or_directory);
    EXPECT_EQ(WriteRanges(Utf8(Path("missing") / "r.rng"), RangeRecord{}).code,
              ErrorCode::CannotCreateBeside);
    EXPECT_FALSE(fs::exists(Path("missing")));
    EXPECT_TRUE(Listing(m_folder).empty());
}

TEST_F(SafeSave, OntoAFolderCannotOpenAndLeavesTheFolder)
{
    fs::create_directory(Path("p.syl"));
    WriteAll(Path("p.syl") / "inside", kOldContent);
    const Error error = WriteProgramme(PathText("p.syl"), DistinctProgramme());
    EXPECT_EQ(error.code, ErrorCode::IsFolder);
    EXPECT_EQ(error.path, PathText("p.syl"));
    EXPECT_TRUE(fs::is_directory(Path("p.syl")));
    EXPECT_EQ(ReadAll(Path("p.syl") / "inside"), kOldContent);
    EXPECT_EQ(Listing(m_folder), std::set<std::string>{"p.syl"});
}

TEST_F(SafeSave, ThroughALinkReplacesTheFileItPointsTo)
{
#ifdef _WIN32
    GTEST_SKIP() << "links need rights on Windows that a test cannot count on";
#endif
    fs::create_directory(Path("real"));
    WriteAll(Path("real") / "p.syl", kOldContent);
    fs::create_symlink(fs::path("real") / "p.syl", Path("link.syl"));
    EXPECT_TRUE(WriteProgramme(PathText("link.syl"), DistinctProgramme()).Ok());
    EXPECT_TRUE(fs::is_symlink(Path("link.syl")));
    EXPECT_EQ(ReadAll(Path("real") / "p.syl"), ProgrammeImage(DistinctProgramme()));
    EXPECT_EQ(Listing(Path("real")), std::set<std::string>{"p.syl"});
}

#ifndef _WIN32
// While set, the file system refuses every rename, as it does when the folder
// has become read-only or the disk has gone away between writing and
// replacing; a permission cannot do this to root.
bool g_refuseRenames = false;

class RefusedRenames {
public:
    RefusedRenames() { g_refuseRenames = true; }
    ~RefusedRenames() { g_refuseRenames = false; }
};
#endif

struct FailingWriteCase {
    const char* name;
    std::function<bool(std::ostream&)> write;
    ErrorCode expected = ErrorCode::ItemsNotWritten;
    bool renameRefused = false;  // everything written, then the replacing fails
};

// Runs a save the way the row asks for it.
Error SaveAs(const FailingWriteCase& c, const std::string& path)
{
    if (!c.renameRefused)
        return WriteReplacing(path, c.write);
#ifdef _WIN32
    ADD_FAILURE() << "no refused rename here";
    return {};
#else
    RefusedRenames refused;
    return WriteReplacing(path, c.write);
#endif
}

const FailingWriteCase kFailingWrites[] = {
    {"NothingWritten", [](std::ostream&) { return false; }},
    {"PartWrittenThenFailure",
     [](std::ostream& out) {
         out << "Sylmor1";
         out.flush();
         return false;
     }},
    // The writer thinks it is done but the stream has failed underneath.
    {"StreamFailed",
     [](std::ostream& out) {
         out << "Sylmor1";
         out.setstate(std::ios::badbit);
         return true;
     }},
    {"RenameRefused",
     [](std::ostream& out) {
         out << "Sylmor1";
         return true;
     },
     ErrorCode::CannotPutInPlace, true},
};

class FailedSave : public TempFolderParamTest<FailingWriteCase> {
protected:
    void SetUp() override
    {
#ifdef _WIN32
        // The rename is MoveFileEx here, which no test can take the place of.
        if (GetParam().renameRefused)
            GTEST_SKIP() << "a refused rename cannot be staged on Windows";
#endif
        TempFolderParamTest::SetUp();
    }
};

TEST_P(FailedSave, KeepsTheOldFileAndLeavesNoTemporary)
{
    WriteAll(Path("p.syl"), kOldContent);
    const Error error = SaveAs(GetParam(), PathText("p.syl"));
    EXPECT_EQ(error.code, GetParam().expected);
    EXPECT_EQ(error.path, PathText("p.syl"));
    EXPECT_EQ(ReadAll(Path("p.syl")), kOldContent);
    EXPECT_EQ(Listing(m_folder), std::set<std::string>{"p.syl"});
}

TEST_P(FailedSave, WithoutAnOldFileLeavesTheFolderEmpty)
{
    EXPECT_EQ(SaveAs(GetParam(), PathText("p.syl")).code, GetParam().expected);
    EXPECT_TRUE(Listing(m_folder).empty());
}

INSTANTIATE_TEST_SUITE_P(Writers, FailedSave, ::testing::ValuesIn(kFailingWrites),
                         [](const auto& info) { return std::string(info.param.name); });

class OverwriteMode : public TempFolderParamTest<fs::perms> {};

// The temporary is created with the process's default mode; the file it
// replaces must not lose (or gain) access bits on the way.
TEST_P(OverwriteMode, KeepsTheFilesPermissions)
{
#ifdef _WIN32
    GTEST_SKIP() << "Windows keeps no POSIX modes";
#endif
    WriteAll(Path("p.syl"), kOldContent);
    fs::permissions(Path("p.syl"), GetParam(), fs::perm_options::replace);

    ASSERT_TRUE(WriteProgramme(PathText("p.syl"), DistinctProgramme()).Ok());
    EXPECT_EQ(ReadAll(Path("p.syl")), ProgrammeImage(DistinctProgramme()));
    EXPECT_EQ(fs::status(Path("p.syl")).permissions(), GetParam());
    EXPECT_EQ(Listing(m_folder), std::set<std::string>{"p.syl"});
}

INSTANTIATE_TEST_SUITE_P(Modes, OverwriteMode,
                         ::testing::Values(fs::perms(0600), fs::perms(0640), fs::perms(0664)),
                         [](const auto& info) {
                             char name[16];
                             std::snprintf(name, sizeof name, "Mode%04o",
                                           static_cast<unsigned>(info.param));
                             return std::string(name);
                         });

TEST_F(SafeSave, PolishNamesWork)
{
    const std::string folderName = "Zażółć gęślą jaźń";
    const std::string folder = PathText(folderName);
    ASSERT_TRUE(fs::create_directory(PathFromUtf8(folder)));
    const std::string programme = folder + "/Ćwiczenie źródło.syl";
    const std::string ranges = folder + "/Łódź ŻÓŁW.rng";

    ASSERT_TRUE(WriteProgramme(programme, DistinctProgramme()).Ok());
    ASSERT_TRUE(WriteRanges(ranges, RangeRecord{}).Ok());
    EXPECT_EQ(Listing(Path(folderName)),
              (std::set<std::string>{"Ćwiczenie źródło.syl", "Łódź ŻÓŁW.rng"}));

    ToneState s;
    ASSERT_TRUE(LoadProgrammeFile(programme, s).Ok());
    ExpectHoldsProgramme(s, DistinctProgramme());
    RangeRecord r;
    EXPECT_TRUE(ReadRanges(ranges, r).Ok());
    fileio::InputFile in;
    EXPECT_TRUE(in.Open(programme).Ok());
}

// The longest file name the folder takes.
long LongestName(const fs::path& folder)
{
#ifdef _WIN32
    (void)folder;
    return 255;  // every file system Windows writes long names to
#else
    return pathconf(folder.c_str(), _PC_NAME_MAX);
#endif
}

// A name the folder accepts must save under that name, however long; the
// temporary beside it needs a name of its own that fits too.
TEST_F(SafeSave, LongestNameTheFolderAllows)
{
    const long longest = LongestName(m_folder);
    ASSERT_GT(longest, 4);
    const std::string name = std::string(static_cast<std::size_t>(longest) - 4, 'a') + ".syl";
    WriteAll(Path(name), kOldContent);  // the folder itself takes the name

    EXPECT_TRUE(WriteProgramme(PathText(name), DistinctProgramme()).Ok());
    EXPECT_EQ(ReadAll(Path(name)), ProgrammeImage(DistinctProgramme()));
    EXPECT_EQ(Listing(m_folder), std::set<std::string>{name});
}

}  // namespace
}  // namespace sylmor::test

#ifndef _WIN32
// Takes the C library's place for the whole test program (the file layer
// calls it to put a save in place); everything but a refused rename goes
// on to the system.
extern "C" int rename(const char* from, const char* to) noexcept
{
    if (sylmor::test::g_refuseRenames) {
        errno = EROFS;
        return -1;
    }
    return ::renameat(AT_FDCWD, from, AT_FDCWD, to);
}
#endif
