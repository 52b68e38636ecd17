// SPDX-License-Identifier: GPL-3.0-or-later
// What a save does with files and folders the user may not write. Root may
// write anything, so under root these cases skip here and the CTest test
// Permissions.AsAnUnprivilegedUser runs them again as nobody.
#ifndef _WIN32
#include <unistd.h>
#endif

#include "FileTestSupport.h"

namespace sylmor::test {
namespace {

// Not a valid file of either kind, with a zero in the middle, so a comparison that stopped at a
// NUL would miss the tail.
const Bytes kOldContent = {'o', 'l', 'd', 0, 1, 2, 3};

class Permissions : public TempFolderTest {
protected:
    // The skips return before the base class makes its folder, so m_folder stays empty. Googletest
    // still calls TearDown after a skip.
    void SetUp() override
    {
#ifdef _WIN32
        GTEST_SKIP() << "Windows keeps no POSIX modes";
#else
        if (::geteuid() == 0)
            GTEST_SKIP() << "root may write any file; Permissions.AsAnUnprivilegedUser runs "
                            "this case again as nobody";
#endif
        TempFolderTest::SetUp();
    }
    void TearDown() override
    {
        // Writable again, so that the folder can be removed.
        std::error_code ec;
        // After a skip there is no folder to walk. Otherwise a folder gets its owner's rights back
        // before the iterator steps into it, and removing its entries needs write permission on
        // it.
        if (!m_folder.empty())
            for (const auto& entry : fs::recursive_directory_iterator(m_folder, ec))
                fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ec);
        TempFolderTest::TearDown();
    }
};

// On POSIX, replacing a file by a rename needs write permission on the folder alone, which the
// user has here. The file's own mode would not stop such a save, so the refusal has to come from
// the program.
TEST_F(Permissions, FileTheUserMayNotWriteIsRefusedAndKept)
{
    WriteAll(Path("p.syl"), kOldContent);
    WriteAll(Path("r.rng"), kOldContent);
    const auto readOnly = fs::perms(0444);
    fs::permissions(Path("p.syl"), readOnly, fs::perm_options::replace);
    fs::permissions(Path("r.rng"), readOnly, fs::perm_options::replace);

    const Error programme = WriteProgramme(PathText("p.syl"), DistinctProgramme());
    EXPECT_EQ(programme.code, ErrorCode::NotWritable);
    EXPECT_EQ(programme.system, std::errc::permission_denied);
    EXPECT_EQ(WriteRanges(PathText("r.rng"), RangeRecord{}).code, ErrorCode::NotWritable);
    for (const char* name : {"p.syl", "r.rng"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ReadAll(Path(name)), kOldContent);
        // A file replaced by a new one with the same bytes could still show by its mode.
        EXPECT_EQ(fs::status(Path(name)).permissions(), readOnly);
    }
    EXPECT_EQ(Listing(m_folder), (std::set<std::string>{"p.syl", "r.rng"}));
}

TEST_F(Permissions, FolderTheUserMayNotWriteGetsNoFile)
{
    fs::create_directory(Path("locked"));
    // Mode 0555 still lets the folder be entered and listed, which the check at the end needs, but
    // allows no new entry.
    fs::permissions(Path("locked"), fs::perms(0555), fs::perm_options::replace);

    const Error programme = WriteProgramme(Utf8(Path("locked") / "p.syl"), DistinctProgramme());
    // There is no old p.syl to protect here; what fails is creating a file in the folder, hence a
    // different code from that of a read-only target.
    EXPECT_EQ(programme.code, ErrorCode::CannotCreateBeside);
    EXPECT_EQ(programme.system, std::errc::permission_denied);
    EXPECT_EQ(WriteRanges(Utf8(Path("locked") / "r.rng"), RangeRecord{}).code,
              ErrorCode::CannotCreateBeside);
    EXPECT_TRUE(Listing(Path("locked")).empty());
}

}  // namespace
}  // namespace sylmor::test
