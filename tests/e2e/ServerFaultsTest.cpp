// SPDX-License-Identifier: GPL-3.0-or-later
// The real program against a sound server that misbehaves: one that takes
// the connection and never answers, one whose sink stops taking sound, one
// frozen for a while, and the program itself stopped again and again or for
// long. What the server did is read from its own log and from a recording of
// its sink.
//
// Every server is private: PulseAudio with a null sink, or a socket of the
// test's own that never answers, and Xvfb; keys come from xdotool.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Processes.h"
#include "files/ProgrammeFile.h"
#include "platform/files/StoredFiles.h"

namespace {

using namespace sylmor::e2e;
namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int kRate = 44100;
constexpr const char* kSink = "sylmor_faults";
// The program's own limits (platform/qt/PulseWaveOut.cpp): how long it waits
// for a server to answer its connection, and how long queued sound may stand
// still before the output counts as lost.
constexpr auto kConnectTimeout = 2000ms;
constexpr auto kStallThreshold = 1500ms;
// While the server does not answer, the program asks again this often.
constexpr auto kRetry = 250ms;

long Ms(Clock::duration d)
{
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
}

int ConnectTo(const fs::path& socketPath)
{
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, socketPath.c_str(), sizeof addr.sun_path - 1);
    if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0)
        return fd;
    if (fd >= 0)
        close(fd);
    return -1;
}

// One s16le stereo frame each.
std::vector<std::uint32_t> ReadFrames(const fs::path& path)
{
    const std::string bytes = ReadText(path);
    std::vector<std::uint32_t> frames(bytes.size() / 4);
    std::memcpy(frames.data(), bytes.data(), frames.size() * 4);
    return frames;
}

struct Silence {
    std::size_t at, frames;
};

// The runs of silence between the first and the last sound of a recording.
std::vector<Silence> Gaps(const std::vector<std::uint32_t>& frames, std::size_t shortest)
{
    std::vector<Silence> gaps;
    const auto first = std::find_if(frames.begin(), frames.end(), [](auto f) { return f != 0; });
    std::size_t run = 0;
    for (auto it = first; it != frames.end(); ++it) {
        if (*it == 0) {
            ++run;
            continue;
        }
        if (run >= shortest)
            gaps.push_back({static_cast<std::size_t>(it - frames.begin()) - run, run});
        run = 0;
    }
    return gaps;
}

class ServerFaults : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/sylmor-faults-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr) << std::strerror(errno);
        m_root = pattern;
        m_run = m_root / "run";
        m_work = m_root / "work";
        m_logs = m_root / "logs";
        fs::create_directory(m_run);
        fs::permissions(m_run, fs::perms::owner_all, fs::perm_options::replace);
        fs::create_directory(m_work);
        fs::create_directory(m_logs);
        for (const auto& [name, package] : {std::pair{"pulseaudio", "pulseaudio"},
                                            {"pactl", "pulseaudio-utils"},
                                            {"parec", "pulseaudio-utils"},
                                            {"Xvfb", "xvfb"},
                                            {"xdotool", "xdotool"}}) {
            const std::string found = FindOnPath(name);
            ASSERT_FALSE(found.empty()) << name << " is not installed (Debian package " << package
                                        << "; `./setup.sh test` installs it)";
            m_tool[name] = found;
        }
        WriteProgramme();
    }

    void TearDown() override
    {
        m_sylmor.Kill();
        m_parec.Kill();
        m_xvfb.Kill();
        m_pulse.Kill();
        if (m_fake >= 0)
            close(m_fake);
        if (HasFailure()) {
            std::cout << "Files of the failed run kept in " << m_root << "\n";
        } else {
            std::error_code ignored;
            fs::remove_all(m_root, ignored);
        }
    }

    fs::path Socket() const { return m_run / "pulse" / "native"; }

    std::vector<std::string> Env() const
    {
        const char* path = std::getenv("PATH");
        std::vector<std::string> env = {
            std::string("PATH=") + (path ? path : "/usr/local/bin:/usr/bin:/bin"),
            "HOME=" + m_run.string(),
            "XDG_RUNTIME_DIR=" + m_run.string(),
            "PULSE_RUNTIME_PATH=" + (m_run / "pulse").string(),
            "PULSE_SERVER=unix:" + Socket().string(),
            "LANG=C.UTF-8",
            "QT_QPA_PLATFORM=xcb",
        };
        if (!m_display.empty())
            env.push_back("DISPLAY=" + m_display);
        return env;
    }

    // A short command run to its end; its standard output comes back.
    std::string Run(const std::vector<std::string>& args, std::string* out = nullptr,
                    std::chrono::milliseconds timeout = 10s)
    {
        const std::string name =
            fs::path(args[0]).filename().string() + "-" + std::to_string(++m_runs);
        Child child;
        if (std::string e = child.Start(args, Env(), m_work, m_logs / (name + ".out"),
                                        m_logs / (name + ".err"));
            !e.empty())
            return e;
        const std::optional<int> status = child.Wait(timeout);
        if (!status)
            return args[0] + " did not finish within " + std::to_string(timeout.count()) + " ms";
        if (out)
            *out = ReadText(m_logs / (name + ".out"));
        if (!WIFEXITED(*status) || WEXITSTATUS(*status) != 0)
            return args[0] + " failed: " + Tail(m_logs / (name + ".err"));
        return {};
    }

    // Three generators, ten minutes.
    void WriteProgramme()
    {
        sylmor::ToneState state;
        state.ApplyBuiltInDefaults();
        const double freq[3] = {173.3, 231.7, 389.1};
        const double diff[3] = {7.3, 11.9, 4.7};
        for (int g = 0; g < 3; ++g) {
            state.m_genOn[g] = 1;
            state.m_freq[g] = freq[g];
            state.m_diff[g] = diff[g];
            state.m_volume[g] = 60;
        }
        state.m_duration = 10;
        ASSERT_EQ(sylmor::WriteProgramme((m_work / "default.syl").string(),
                                         sylmor::CaptureProgramme(state))
                      .code,
                  sylmor::ErrorCode::Ok);
    }

    // PulseAudio with a null sink; its log at debug level, which holds its
    // reports of underruns.
    void StartPulseAudio()
    {
        ASSERT_EQ(
            m_pulse.Start({m_tool["pulseaudio"], "-n", "--daemonize=no", "--exit-idle-time=-1",
                           "--disallow-exit", "--log-target=stderr", "--log-level=debug",
                           std::string("-Lmodule-null-sink sink_name=") + kSink +
                               " rate=44100 format=s16le channels=2",
                           "-Lmodule-native-protocol-unix"},
                          Env(), m_run, m_logs / "pulseaudio.out", PulseLog()),
            "");
        for (const auto end = Clock::now() + 10s;;) {
            if (const int fd = ConnectTo(Socket()); fd >= 0) {
                close(fd);
                return;
            }
            ASSERT_FALSE(m_pulse.Wait(0ms)) << "PulseAudio ended: " << m_pulse.Errors();
            ASSERT_LT(Clock::now(), end) << "PulseAudio took no connection: " << m_pulse.Errors();
            std::this_thread::sleep_for(20ms);
        }
    }
    fs::path PulseLog() const { return m_logs / "pulseaudio.err"; }

    // A socket where PulseAudio's would be that takes every connection into
    // its queue and never reads or answers.
    void StartSilentServer()
    {
        fs::create_directories(Socket().parent_path());
        m_fake = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ASSERT_GE(m_fake, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strncpy(addr.sun_path, Socket().c_str(), sizeof addr.sun_path - 1);
        ASSERT_EQ(bind(m_fake, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0)
            << std::strerror(errno);
        ASSERT_EQ(listen(m_fake, 16), 0);
    }

    void StartXvfb()
    {
        int fds[2];
        ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
        const int writeFd = fcntl(fds[1], F_DUPFD_CLOEXEC, 10);
        close(fds[1]);
        const std::string e =
            m_xvfb.Start({m_tool["Xvfb"], "-displayfd", "3", "-screen", "0", "1024x768x24",
                          "-nolisten", "tcp", "-noreset"},
                         Env(), m_run, m_logs / "xvfb.out", m_logs / "xvfb.err", writeFd);
        close(writeFd);
        std::string number;
        for (const auto end = Clock::now() + 10s; e.empty() && Clock::now() < end;) {
            pollfd p{fds[0], POLLIN, 0};
            if (poll(&p, 1, 100) <= 0)
                continue;
            char c;
            if (read(fds[0], &c, 1) != 1 || c == '\n')
                break;
            number += c;
        }
        close(fds[0]);
        ASSERT_EQ(e, "");
        ASSERT_FALSE(number.empty()) << "Xvfb named no display: " << m_xvfb.Errors();
        m_display = ":" + number;
    }

    // The program with its main window up and focused.
    void StartSylmor()
    {
        ASSERT_EQ(m_sylmor.Start({SYLMOR_EXE}, Env(), m_work, m_logs / "sylmor.out",
                                 m_logs / "sylmor.err"),
                  "");
        std::string found;
        ASSERT_EQ(Run({m_tool["xdotool"], "search", "--sync", "--onlyvisible", "--name",
                       "^Sylmor 1\\.0$"},
                      &found, 15s),
                  "")
            << "sylmor: " << m_sylmor.Errors();
        m_window = found.substr(0, found.find('\n'));
        ASSERT_FALSE(m_window.empty());
        ASSERT_EQ(Run({m_tool["xdotool"], "windowfocus", "--sync", m_window}), "");
    }

    std::string Key(const std::string& key)
    {
        return Run({m_tool["xdotool"], "key", "--clearmodifiers", key});
    }

    // When a message box ("Info", the title of the lost output's and of the
    // failed opening's) came up, looking every 20 ms for up to `timeout`.
    std::optional<Clock::time_point> WaitForMessage(std::chrono::milliseconds timeout)
    {
        const auto end = Clock::now() + timeout;
        for (;;) {
            std::string found;
            const auto asked = Clock::now();
            if (Run({m_tool["xdotool"], "search", "--onlyvisible", "--name", "^Info$"}, &found)
                    .empty() &&
                !found.empty())
                return asked;
            if (Clock::now() >= end)
                return std::nullopt;
            std::this_thread::sleep_for(20ms);
        }
    }

    // Enter, and sound in the server's sink before `timeout`.
    void PlayAndWaitForTheStream()
    {
        ASSERT_EQ(Key("Return"), "");
        for (const auto end = Clock::now() + 5s;;) {
            std::string inputs;
            ASSERT_EQ(Run({m_tool["pactl"], "list", "short", "sink-inputs"}, &inputs), "");
            if (!inputs.empty())
                break;
            ASSERT_LT(Clock::now(), end) << "no stream reached the server after Enter";
            std::this_thread::sleep_for(50ms);
        }
        std::this_thread::sleep_for(1500ms);  // past the opening, into steady playing
    }

    void StartRecording()
    {
        ASSERT_EQ(m_parec.Start({m_tool["parec"], std::string("--device=") + kSink + ".monitor",
                                 "--format=s16le", "--rate=44100", "--channels=2", "--raw",
                                 "--latency-msec=100"},
                                Env(), m_work, Recording(), m_logs / "parec.err"),
                  "");
        for (const auto end = Clock::now() + 5s;
             !fs::exists(Recording()) || fs::file_size(Recording()) == 0;) {
            ASSERT_LT(Clock::now(), end) << "parec records nothing: " << m_parec.Errors();
            std::this_thread::sleep_for(20ms);
        }
    }
    fs::path Recording() const { return m_logs / "recording.raw"; }

    // The underruns of the program's stream the server has reported in its
    // log, from line `from` on.
    int Underruns(std::size_t from) const
    {
        std::istringstream log(ReadText(PulseLog()));
        int count = 0;
        std::size_t n = 0;
        for (std::string line; std::getline(log, line); ++n)
            if (n >= from && line.find("nderrun") != std::string::npos &&
                line.find("'playback'") != std::string::npos)
                ++count;
        return count;
    }
    std::size_t LogLines() const
    {
        const std::string text = ReadText(PulseLog());
        return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    }

    void Stop(pid_t pid, std::chrono::milliseconds length)
    {
        ASSERT_EQ(kill(pid, SIGSTOP), 0) << std::strerror(errno);
        std::this_thread::sleep_for(length);
        ASSERT_EQ(kill(pid, SIGCONT), 0) << std::strerror(errno);
    }

    void ExpectStillRunning()
    {
        EXPECT_FALSE(m_sylmor.Wait(0ms)) << "sylmor ended: " << m_sylmor.Errors();
    }

    fs::path m_root, m_run, m_work, m_logs;
    std::map<std::string, std::string> m_tool;
    std::string m_display, m_window;
    int m_runs = 0;
    int m_fake = -1;
    Child m_pulse, m_xvfb, m_sylmor, m_parec;
};

// A server that takes the connection and never answers: PLAY gives up with a
// message once its wait for the connection is over, and not much later.
TEST_F(ServerFaults, AServerThatNeverAnswersGivesAMessageWithinTheConnectTimeout)
{
    StartSilentServer();
    StartXvfb();
    StartSylmor();
    ASSERT_FALSE(HasFailure());
    const auto pressed = Clock::now();
    ASSERT_EQ(Key("Return"), "");
    const auto shown = WaitForMessage(5s);
    ASSERT_TRUE(shown) << "no message within 5 s of PLAY";
    const long ms = Ms(*shown - pressed);
    std::cout << "The message came " << ms << " ms after PLAY\n";
    EXPECT_LE(ms, Ms(kConnectTimeout + 300ms)) << "the message came " << ms << " ms after PLAY";
    ExpectStillRunning();
}

// While the program waits for a server that does not answer, its window
// goes on taking input: Esc closes it long before the wait is over.
TEST_F(ServerFaults, TheWindowTakesInputWhileTheServerDoesNotAnswer)
{
    StartSilentServer();
    StartXvfb();
    StartSylmor();
    ASSERT_FALSE(HasFailure());
    ASSERT_EQ(Key("Return"), "");
    std::this_thread::sleep_for(300ms);
    const auto pressed = Clock::now();
    ASSERT_EQ(Key("Escape"), "");
    const std::optional<int> status = m_sylmor.Wait(kConnectTimeout);
    ASSERT_TRUE(status) << "the window did not close while the server kept silent";
    EXPECT_LE(Ms(Clock::now() - pressed), 500) << "Esc took effect only after the wait";
}

// A sink that stops taking sound (suspended) while the server answers:
// the queued sound stands still, and the output is reported lost.
TEST_F(ServerFaults, ASinkThatStopsTakingSoundIsReportedLost)
{
    StartPulseAudio();
    StartXvfb();
    StartSylmor();
    ASSERT_FALSE(HasFailure());
    PlayAndWaitForTheStream();
    ASSERT_FALSE(HasFailure());
    ASSERT_EQ(Run({m_tool["pactl"], "suspend-sink", kSink, "1"}), "");
    const auto suspended = Clock::now();
    const auto shown = WaitForMessage(5s);
    ASSERT_TRUE(shown) << "no message within 5 s of the sink's stop";
    const long ms = Ms(*shown - suspended);
    std::cout << "The message came " << ms << " ms after the sink stopped\n";
    EXPECT_GE(ms, Ms(kStallThreshold) - 100) << "reported before the sound had stood still long";
    ExpectStillRunning();
}

struct FreezeCase {
    const char* name;
    std::chrono::milliseconds length;
    bool reported;
    friend void PrintTo(const FreezeCase& c, std::ostream* os) { *os << c.name; }
};

class ServerFreeze : public ServerFaults, public ::testing::WithParamInterface<FreezeCase> {};

// The whole server frozen: a freeze of the threshold and one more look is
// reported as a lost output; one of the 0.4 s the program rides out is not.
TEST_P(ServerFreeze, IsReportedFromTheThresholdOn)
{
    StartPulseAudio();
    StartXvfb();
    StartSylmor();
    ASSERT_FALSE(HasFailure());
    PlayAndWaitForTheStream();
    ASSERT_FALSE(HasFailure());
    Stop(m_pulse.Pid(), GetParam().length);
    const auto shown = WaitForMessage(GetParam().reported ? 3000ms : 2500ms);
    EXPECT_EQ(shown.has_value(), GetParam().reported)
        << (GetParam().reported ? "no message after the freeze" : "a message after the freeze");
    ExpectStillRunning();
}

INSTANTIATE_TEST_SUITE_P(Freezes, ServerFreeze,
                         ::testing::Values(FreezeCase{"Short", 400ms, false},
                                           FreezeCase{"AtTheThreshold",
                                                      kStallThreshold + kRetry + 50ms, true},
                                           FreezeCase{"Long", 3000ms, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Twenty stops of the program of 0.4 s each, at different places of its
// blocks: the server reports no underrun of the stream and nothing is lost.
TEST_F(ServerFaults, TwentyStopsOfTheProgramGiveNoUnderrun)
{
    StartPulseAudio();
    StartXvfb();
    StartSylmor();
    ASSERT_FALSE(HasFailure());
    PlayAndWaitForTheStream();
    ASSERT_FALSE(HasFailure());
    const std::size_t from = LogLines();
    for (int i = 0; i < 20; ++i) {
        Stop(m_sylmor.Pid(), 400ms);
        std::this_thread::sleep_for(600ms + 37ms * (i % 7));
    }
    std::this_thread::sleep_for(500ms);
    const int underruns = Underruns(from);
    std::cout << "The server reported " << underruns << " underruns in the 20 stops\n";
    EXPECT_EQ(underruns, 0) << "the server's log:\n" << Tail(PulseLog(), 3000);
    EXPECT_FALSE(WaitForMessage(0ms)) << "the output was reported lost";
    ExpectStillRunning();
}

// After a stop of the program far longer than the server's buffer, the sound
// comes back as soon as the program writes again. The server still held
// the 0.4 s the program may always stall for, and a new start takes no
// longer than the device's 0.2 s read-ahead, so the silence is at least
// 0.2 s shorter than the stop; waiting for a fuller buffer would add to it.
TEST_F(ServerFaults, AfterALongStopTheSoundComesBackWithoutWaitingForAFullBuffer)
{
    constexpr auto kStop = 3000ms;
    StartPulseAudio();
    StartXvfb();
    StartSylmor();
    ASSERT_FALSE(HasFailure());
    PlayAndWaitForTheStream();
    StartRecording();
    ASSERT_FALSE(HasFailure());
    std::this_thread::sleep_for(1000ms);
    const std::size_t from = LogLines();
    Stop(m_sylmor.Pid(), kStop);
    std::this_thread::sleep_for(2500ms);
    m_parec.Kill();
    ExpectStillRunning();

    const auto gaps = Gaps(ReadFrames(Recording()), kRate / 20);
    ASSERT_EQ(gaps.size(), 1u) << "the recording's silences: " << gaps.size();
    const long gapMs = static_cast<long>(gaps[0].frames * 1000 / kRate);
    std::cout << "After a stop of " << kStop.count() << " ms the sound was silent for " << gapMs
              << " ms\n";
    EXPECT_LE(gapMs, (kStop - 400ms + 200ms).count())
        << "the sound came back later than a new start allows";
    // The count the stops above are held to sees this one.
    EXPECT_GE(Underruns(from), 1) << "the server's log:\n" << Tail(PulseLog(), 3000);
}

}  // namespace
