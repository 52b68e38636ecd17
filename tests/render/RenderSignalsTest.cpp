// SPDX-License-Identifier: GPL-3.0-or-later
// Signals in the middle of a render: each one that would end the process
// takes the unfinished file with it and leaves an earlier output of the same
// name as it was.
#include <string>

#include "RenderTestSupport.h"

namespace sylmor::test {
namespace {

using test::PrintTo;  // found by the case structs in here

const std::string kOld = "an earlier render";

class RenderSignals : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        Put("p.syl", Image(Varied()));
        std::ofstream(Out("long.flac")) << kOld;
    }

    // A render far longer than any test, signalled once it writes.
    Child StartLongRender(const std::vector<int>& ignored = {})
    {
        const Child child = Start(
            {In("p.syl").string(), Out("long.flac").string(), "--seconds", "100000"}, ignored);
        EXPECT_GT(child.pid, 0);
        // The temporary exists once the output is open: the handlers are in
        // place and blocks are being written.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (Listing(m_root / "out").size() < 2 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        EXPECT_EQ(Listing(m_root / "out").size(), 2u) << "the render never started writing";
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return child;
    }

    void ExpectTheOldOutputAlone()
    {
        EXPECT_EQ(Listing(m_root / "out"), std::set<std::string>{"long.flac"});
        std::ifstream in(Out("long.flac"));
        std::string content;
        std::getline(in, content);
        EXPECT_EQ(content, kOld);
    }
};

struct SignalCase {
    const char* name;
    int signo;
};

class EndingSignal : public RenderSignals, public ::testing::WithParamInterface<SignalCase> {};

TEST_P(EndingSignal, RemovesTheUnfinishedFileAndExitsWith128PlusItsNumber)
{
    const int signo = GetParam().signo;
    const Child child = StartLongRender();
    ASSERT_GT(child.pid, 0);
    kill(child.pid, signo);
    const Outcome outcome = Wait(child, ErrFile());

    EXPECT_TRUE(outcome.exited) << "ended by the signal itself, without cleaning up";
    EXPECT_EQ(outcome.code, 128 + signo);
    const auto lines = Lines(outcome.err);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(),
              "sylmor-render: stopped by signal " + std::to_string(signo) + "; no output written");
    ExpectTheOldOutputAlone();
}

// Every signal whose default action ends a process.
INSTANTIATE_TEST_SUITE_P(Signals, EndingSignal,
                         ::testing::Values(SignalCase{"Hup", SIGHUP}, SignalCase{"Int", SIGINT},
                                           SignalCase{"Quit", SIGQUIT}, SignalCase{"Pipe", SIGPIPE},
                                           SignalCase{"Term", SIGTERM}, SignalCase{"Usr1", SIGUSR1},
                                           SignalCase{"Usr2", SIGUSR2}, SignalCase{"Alrm", SIGALRM},
                                           SignalCase{"Xcpu", SIGXCPU}, SignalCase{"Xfsz", SIGXFSZ},
                                           SignalCase{"Vtalrm", SIGVTALRM},
                                           SignalCase{"Prof", SIGPROF}),
                         [](const auto& info) { return std::string(info.param.name); });

// Started under nohup, a render must live through the hang-up it was
// started to survive.
TEST_F(RenderSignals, ASignalIgnoredAtTheStartStaysIgnored)
{
    const Child child = StartLongRender({SIGHUP});
    ASSERT_GT(child.pid, 0);
    kill(child.pid, SIGHUP);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    int status = 0;
    EXPECT_EQ(waitpid(child.pid, &status, WNOHANG), 0) << "the hang-up ended the render";
    EXPECT_EQ(Listing(m_root / "out").size(), 2u);

    kill(child.pid, SIGTERM);
    const Outcome outcome = Wait(child, ErrFile());
    EXPECT_TRUE(outcome.exited);
    EXPECT_EQ(outcome.code, 128 + SIGTERM);
    ExpectTheOldOutputAlone();
}

}  // namespace
}  // namespace sylmor::test
