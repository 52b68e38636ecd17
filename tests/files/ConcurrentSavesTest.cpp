// SPDX-License-Identifier: GPL-3.0-or-later
// A save in the window and an export on its worker thread write files at
// the same time, each through its own temporary. Run under the thread
// sanitizer as well (build-tsan), where any state the two share unguarded
// is a failure even when the files come out right.
#include <atomic>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "FileTestSupport.h"
#include "platform/files/SafeFile.h"
#include "platform/files/StoredFiles.h"

namespace sylmor::test {
namespace {

constexpr int kRounds = 60;

// What the export's sink does with a sound file: a header written first,
// the data in pieces, then the header rewritten once the length is known.
Bytes WriteLikeAnExport(fileio::SafeFile& file, int round)
{
    Bytes image(44, 0);
    file.Write(image.data(), image.size());
    for (int piece = 0; piece < 8; ++piece) {
        const Bytes block(512, static_cast<std::uint8_t>(round + piece));
        file.Write(block.data(), block.size());
        image.insert(image.end(), block.begin(), block.end());
    }
    const Bytes header(44, static_cast<std::uint8_t>(0xa0 + round % 16));
    file.Seek(0, fileio::Whence::Begin);
    file.Write(header.data(), header.size());
    std::copy(header.begin(), header.end(), image.begin());
    return image;
}

// All threads start at once. A spinning gate rather than std::latch, whose
// wait was seen to hang under Wine on two cores.
class StartGate {
public:
    explicit StartGate(int threads) : m_left(threads) {}
    void ArriveAndWait()
    {
        m_left.fetch_sub(1);
        while (m_left.load() > 0)
            std::this_thread::yield();
    }

private:
    std::atomic<int> m_left;
};

class ConcurrentSaves : public TempFolderTest {};

TEST_F(ConcurrentSaves, ASaveAndAnExportAtOnceEachGetTheirOwnFile)
{
    const std::string programme = PathText("p.syl");
    const std::string sound = PathText("export.wav");
    StartGate start(2);
    std::vector<ErrorCode> saves;
    std::vector<ErrorCode> exports;
    Bytes lastSound;

    std::thread exporter([&] {
        start.ArriveAndWait();
        for (int round = 0; round < kRounds; ++round) {
            fileio::SafeFile file;
            if (auto opened = file.Open(sound); !opened.Ok()) {
                exports.push_back(opened.code);
                continue;
            }
            lastSound = WriteLikeAnExport(file, round);
            exports.push_back(file.Commit().code);
        }
    });
    start.ArriveAndWait();
    for (int round = 0; round < kRounds; ++round)
        saves.push_back(WriteProgramme(programme, DistinctProgramme()).code);
    exporter.join();

    EXPECT_EQ(saves, std::vector<ErrorCode>(kRounds, ErrorCode::Ok));
    EXPECT_EQ(exports, std::vector<ErrorCode>(kRounds, ErrorCode::Ok));
    EXPECT_EQ(ReadAll(Path("p.syl")), ProgrammeImage(DistinctProgramme()));
    EXPECT_EQ(ReadAll(Path("export.wav")), lastSound);
    EXPECT_EQ(Listing(m_folder), (std::set<std::string>{"export.wav", "p.syl"}))
        << "a temporary was left behind";
}

// Names drawn on several threads at once never meet, and keep their short
// form (a long target name must still leave room for them).
TEST(TemporaryName, FromManyThreadsAtOnceNoNameComesTwice)
{
    constexpr int kThreads = 4;
    constexpr int kEach = 5000;
    std::vector<std::vector<std::string>> drawn(kThreads);
    StartGate start(kThreads);
    std::vector<std::thread> threads;
    for (auto& names : drawn)
        threads.emplace_back([&names, &start] {
            start.ArriveAndWait();
            for (int i = 0; i < kEach; ++i)
                names.push_back(fileio::TemporaryName());
        });
    for (auto& thread : threads)
        thread.join();

    const std::regex form(R"(\.sylmor-[0-9a-f]{12}\.tmp)");
    std::set<std::string> all;
    for (const auto& names : drawn)
        for (const auto& name : names) {
            EXPECT_TRUE(std::regex_match(name, form)) << name;
            all.insert(name);
        }
    EXPECT_EQ(all.size(), std::size_t{kThreads} * kEach);
}

}  // namespace
}  // namespace sylmor::test
