// SPDX-License-Identifier: GPL-3.0-or-later
// "Wczytaj", "Zapisz" and the export against what a disk can hold: a FIFO
// chosen by name, and a disk that is full.
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "../support/SmallDisk.h"
#include "MainWindowFixture.h"

namespace sylmor::test {
namespace {

using namespace platform;

std::vector<unsigned char> ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ProgrammeDiskTest : public MainWindowTest {};

// Opening a FIFO waits for the other end; in the window that would freeze
// everything, sound included.
TEST_F(ProgrammeDiskTest, AFifoIsNeitherLoadedNorSavedOnto)
{
    // A hang ends the test program instead of stalling the run.
    struct Alarm {
        Alarm() { ::alarm(60); }
        ~Alarm() { ::alarm(0); }
    } alarm;
    ASSERT_EQ(mkfifo("fifo.syl", 0644), 0);
    fakes.fileDialog.answers = {std::string("fifo.syl"), std::string("fifo.syl")};
    Run([&](CToneDlg&, DialogDriver& d) {
        d.Click(res::IDC_LOAD);
        d.Click(res::IDC_SAVE);
    });
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Nie mogę otworzyć pliku ! | Uwaga !!!",
                                                 "Nie mogę otworzyć pliku ! | Uwaga !!!"}));
    struct stat st;
    ASSERT_EQ(::lstat("fifo.syl", &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 1);
}

struct FullDiskCase {
    const char* name;
    const char* chosen;  // the name saved to, beside keep.syl
    friend void PrintTo(const FullDiskCase& c, std::ostream* os) { *os << c.name; }
};

class SaveOntoAFullDisk : public ProgrammeDiskTest,
                          public ::testing::WithParamInterface<FullDiskCase> {};

TEST_P(SaveOntoAFullDisk, IsReportedAndKeepsTheOldFileWhole)
{
    const auto disk = OnSmallDisk(64);
    if (!disk)
        return;
    std::vector<unsigned char> old(300);
    for (std::size_t i = 0; i < old.size(); ++i)
        old[i] = static_cast<unsigned char>(i * 7);
    std::ofstream(*disk / "keep.syl", std::ios::binary)
        .write(reinterpret_cast<const char*>(old.data()), static_cast<std::streamsize>(old.size()));
    LeaveFree(*disk, 0);

    fakes.fileDialog.answers = {(*disk / GetParam().chosen).string()};
    Run([&](CToneDlg&, DialogDriver& d) { d.Click(res::IDC_SAVE); });

    EXPECT_EQ(Texts(),
              std::vector<std::string>{"Wystąpił błąd podczas zapisu danych !!! | Uwaga !!!"});
    EXPECT_EQ(ReadBytes(*disk / "keep.syl"), old);
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(*disk))
        names.insert(entry.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"filler", "keep.syl"}));
}

INSTANTIATE_TEST_SUITE_P(Targets, SaveOntoAFullDisk,
                         ::testing::Values(FullDiskCase{"OverTheOldFile", "keep.syl"},
                                           FullDiskCase{"UnderANewName", "new.syl"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The export's sound does not fit: the reason in the user's words, with the
// name, and nothing left on the disk.
TEST_F(ProgrammeDiskTest, AnExportOntoAFullDiskSaysSoInPolish)
{
    const auto disk = OnSmallDisk(64);
    if (!disk)
        return;
    LeaveFree(*disk, 0);
    const std::string path = (*disk / "exp.flac").string();
    fakes.fileDialog.answers = {path};
    Run([&](CToneDlg&, DialogDriver& d) {
        d.Type(res::IDC_DURATION, "1");
        EXPECT_TRUE(d.ChooseWindowMenu(res::IDM_EXPORT));
    });
    EXPECT_EQ(Texts(), std::vector<std::string>{"Nie udało się wyeksportować dźwięku !!!\n\n"
                                                "Brak miejsca na dysku: nie mogę zapisać „" +
                                                path + "”. | Uwaga !!!"});
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(*disk))
        names.insert(entry.path().filename().string());
    EXPECT_EQ(names, std::set<std::string>{"filler"});
}

}  // namespace
}  // namespace sylmor::test
