// SPDX-License-Identifier: GPL-3.0-or-later
// Saving through the file system's double: whatever the disk or the folder
// does wrong, the thing at the target stays exactly as it was, the failure
// is told, and no temporary file is left.
#include <cerrno>
#include <functional>
#include <string>
#include <system_error>

#include "FileTestSupport.h"
#include "platform/files/SafeFile.h"
#include "platform/testing/FakeFileSystem.h"

namespace sylmor::test {
namespace {

using platform::testing::FakeFileSystem;
using test::PrintTo;  // found by the case structs in here

const Bytes kOld = {'o', 'l', 'd', ' ', 'f', 'i', 'l', 'e', 0, 1, 2};
const std::string kTarget = "/box/p.syl";

Error SaveProgramme(FakeFileSystem& fs)
{
    const ProgrammeRecord record = DistinctProgramme();
    return fileio::SaveFile(
        kTarget, [&record](std::ostream& out) { return WriteProgramme(out, record); }, fs);
}

struct WriteFailureCase {
    const char* name;
    std::function<void(FakeFileSystem&)> arrange;  // after the old file is in place
    ErrorCode code;
    std::error_code system;  // the system's reason passed on; none for a refusal of our own
};

std::error_code Code(std::errc error) { return std::make_error_code(error); }

const WriteFailureCase kWriteFailures[] = {
    {"NoSpaceAtAll", [](FakeFileSystem& fs) { fs.spaceLeft = 0; }, ErrorCode::CannotWrite,
     Code(std::errc::no_space_on_device)},
    {"NoSpaceAfter100Bytes", [](FakeFileSystem& fs) { fs.spaceLeft = 100; }, ErrorCode::CannotWrite,
     Code(std::errc::no_space_on_device)},
    {"NoSpaceForTheLastByte", [](FakeFileSystem& fs) { fs.spaceLeft = 299; },
     ErrorCode::CannotWrite, Code(std::errc::no_space_on_device)},
    {"NoFileLeftToMake",
     [](FakeFileSystem& fs) {
         fs.failing["create"] = std::make_error_code(std::errc::no_space_on_device);
     },
     ErrorCode::CannotCreateBeside, Code(std::errc::no_space_on_device)},
    {"ReadOnlyFolder", [](FakeFileSystem& fs) { fs.nodes.at("/box").mayWrite = false; },
     ErrorCode::CannotCreateBeside, Code(std::errc::permission_denied)},
    {"WriteProtectedTarget", [](FakeFileSystem& fs) { fs.nodes.at(kTarget).mayWrite = false; },
     ErrorCode::NotWritable, Code(std::errc::permission_denied)},
    {"TargetIsAFolder",
     [](FakeFileSystem& fs) {
         fs.AddFolder(kTarget);
         fs.AddFile(kTarget + "/inside", kOld);
     },
     ErrorCode::IsFolder,
     {}},
    {"TargetIsAFifo",
     [](FakeFileSystem& fs) { fs.AddOther(kTarget); },
     ErrorCode::NotRegularFile,
     {}},
    {"SyncFails",
     [](FakeFileSystem& fs) { fs.failing["sync"] = std::make_error_code(std::errc::io_error); },
     ErrorCode::CannotWrite, Code(std::errc::io_error)},
    // Network file systems may tell of a failed write only when the file closes.
    {"CloseFails",
     [](FakeFileSystem& fs) { fs.failing["close"] = std::make_error_code(std::errc::io_error); },
     ErrorCode::CannotWrite, Code(std::errc::io_error)},
    {"RenameFails",
     [](FakeFileSystem& fs) {
         fs.failing["rename"] = std::make_error_code(std::errc::operation_not_permitted);
     },
     ErrorCode::CannotPutInPlace, Code(std::errc::operation_not_permitted)},
};

class WriteFailure : public ::testing::TestWithParam<WriteFailureCase> {};

TEST_P(WriteFailure, LeavesTheTargetAsItWasAndNoTemporary)
{
    FakeFileSystem fs;
    fs.AddFolder("/box");
    fs.AddFile(kTarget, kOld, 0640);
    GetParam().arrange(fs);
    const auto before = fs.nodes;

    const Error error = SaveProgramme(fs);

    EXPECT_EQ(error.code, GetParam().code);
    EXPECT_EQ(error.path, kTarget);
    EXPECT_EQ(error.system, GetParam().system);
    // Every file and folder as before, and nothing added: no temporary.
    ASSERT_EQ(fs.nodes.size(), before.size());
    for (const auto& [path, node] : before) {
        const auto* now = fs.Find(path);
        ASSERT_NE(now, nullptr) << path;
        EXPECT_EQ(now->kind, node.kind) << path;
        EXPECT_EQ(now->bytes, node.bytes) << path;
        EXPECT_EQ(now->mode, node.mode) << path;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, WriteFailure, ::testing::ValuesIn(kWriteFailures),
                         [](const auto& info) { return std::string(info.param.name); });

class SafeSaveSteps : public ::testing::Test {
protected:
    SafeSaveSteps() { fs.AddFolder("/box"); }
    FakeFileSystem fs;
};

// The old file goes only when the new one is whole on the disk, and the
// rename itself is made to last.
TEST_F(SafeSaveSteps, TheNewFileIsOnTheDiskBeforeItReplacesTheOldOne)
{
    fs.AddFile(kTarget, kOld, 0600);
    ASSERT_TRUE(SaveProgramme(fs).Ok());

    const std::vector<std::string> expected = {
        "create /box/.temporary-1",
        "setMode 0600",  // the replaced file's, before anything is in it
        "write 300",
        "sync",
        "close",
        "rename /box/.temporary-1 /box/p.syl",
        "syncFolder /box",
    };
    EXPECT_EQ(fs.log, expected);
    EXPECT_EQ(fs.nodes.at(kTarget).bytes, ProgrammeImage(DistinctProgramme()));
    EXPECT_EQ(fs.nodes.at(kTarget).mode, 0600u);
    EXPECT_EQ(fs.Listing("/box"), std::set<std::string>{"p.syl"});
}

TEST_F(SafeSaveSteps, ANewFileKeepsTheModeItWasMadeWith)
{
    fs.newFileMode = 0604;
    ASSERT_TRUE(SaveProgramme(fs).Ok());
    EXPECT_EQ(fs.nodes.at(kTarget).mode, 0604u);
    for (const auto& step : fs.log)
        EXPECT_NE(step.rfind("setMode", 0), 0u) << step;
}

// FAT keeps no modes and refuses to change them; that must not stop a save.
TEST_F(SafeSaveSteps, AFileSystemWithoutModesStillSaves)
{
    fs.AddFile(kTarget, kOld, 0600);
    fs.failing["setMode"] = std::make_error_code(std::errc::operation_not_permitted);
    ASSERT_TRUE(SaveProgramme(fs).Ok());
    EXPECT_EQ(fs.nodes.at(kTarget).bytes, ProgrammeImage(DistinctProgramme()));
}

// Past the rename the new file is whole; what is uncertain is only whether
// the rename survives a power cut, and that is said.
TEST_F(SafeSaveSteps, AFolderThatCannotBeSyncedIsReportedWithTheNewFileInPlace)
{
    fs.AddFile(kTarget, kOld);
    fs.failing["syncFolder"] = std::make_error_code(std::errc::io_error);
    const Error error = SaveProgramme(fs);
    EXPECT_EQ(error.code, ErrorCode::FolderNotSynced);
    EXPECT_EQ(error.path, kTarget);
    EXPECT_EQ(error.system, std::errc::io_error);
    EXPECT_EQ(fs.nodes.at(kTarget).bytes, ProgrammeImage(DistinctProgramme()));
    EXPECT_EQ(fs.Listing("/box"), std::set<std::string>{"p.syl"});
}

// A writer that goes on after a failed write (as libsndfile's FLAC encoder
// does) must not get the file saved: the first failure stays.
TEST_F(SafeSaveSteps, AFailedWriteCannotBeWrittenOver)
{
    fs.AddFile(kTarget, kOld);
    fileio::SafeFile file(fs);
    ASSERT_TRUE(file.Open(kTarget).Ok());
    fs.spaceLeft = 10;
    const char data[20] = {};
    EXPECT_FALSE(file.Write(data, sizeof data));
    fs.spaceLeft = -1;  // space again, as when another program deletes a file
    EXPECT_FALSE(file.Write(data, 5));
    EXPECT_EQ(file.Seek(0, fileio::Whence::Begin), -1);
    EXPECT_EQ(file.Failure().code, ErrorCode::CannotWrite);
    EXPECT_EQ(file.Failure().system, std::errc::no_space_on_device);

    const Error committed = file.Commit();
    EXPECT_EQ(committed.code, ErrorCode::CannotWrite);
    EXPECT_EQ(committed.system, std::errc::no_space_on_device);
    EXPECT_EQ(fs.nodes.at(kTarget).bytes, kOld);
    EXPECT_EQ(fs.Listing("/box"), std::set<std::string>{"p.syl"});
}

TEST_F(SafeSaveSteps, AbandonedFileIsRemoved)
{
    fs.AddFile(kTarget, kOld);
    {
        fileio::SafeFile file(fs);
        ASSERT_TRUE(file.Open(kTarget).Ok());
        EXPECT_TRUE(file.Write("Sylmor1", 7));
        EXPECT_EQ(fs.Listing("/box").size(), 2u);
    }
    EXPECT_EQ(fs.nodes.at(kTarget).bytes, kOld);
    EXPECT_EQ(fs.Listing("/box"), std::set<std::string>{"p.syl"});
}

// libsndfile writes a header, goes on, and comes back to fill it in.
TEST_F(SafeSaveSteps, SeeksAndReadsBackWhatWasWritten)
{
    fileio::SafeFile file(fs);
    ASSERT_TRUE(file.Open(kTarget).Ok());
    ASSERT_TRUE(file.Write("HEAD", 4));
    ASSERT_TRUE(file.Write("body", 4));
    EXPECT_EQ(file.Tell(), 8);
    EXPECT_EQ(file.Size(), 8);
    EXPECT_EQ(file.Seek(0, fileio::Whence::Begin), 0);
    ASSERT_TRUE(file.Write("head", 4));
    EXPECT_EQ(file.Seek(-2, fileio::Whence::End), 6);
    char tail[4] = {};
    EXPECT_EQ(file.Read(tail, sizeof tail), 2);
    EXPECT_EQ(std::string(tail, 2), "dy");
    EXPECT_EQ(file.Tell(), 8);
    ASSERT_TRUE(file.Commit().Ok());
    EXPECT_EQ(fs.nodes.at(kTarget).bytes, (Bytes{'h', 'e', 'a', 'd', 'b', 'o', 'd', 'y'}));
}

}  // namespace
}  // namespace sylmor::test
