// SPDX-License-Identifier: GPL-3.0-or-later
// A new user's first run: a default programme in the current folder, the
// window comes up, Enter plays, Esc closes. What reaches the sound server must
// be, sample for sample, what sylmor-render writes for the same programme (or
// sequence).
//
// Everything runs on servers of its own: PulseAudio with a null sink (its
// monitor is recorded with parec) and Xvfb (keys come from xdotool).
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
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
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../support/ReferenceSound.h"
#include "Processes.h"
#include "files/ProgrammeFile.h"
#include "platform/files/StoredFiles.h"

namespace {

using namespace sylmor::e2e;
namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Frames = std::vector<std::uint32_t>;  // one s16le stereo frame each

constexpr int kRate = 44100;
constexpr const char* kSink = "sylmor_e2e";

std::string ExitText(int status)
{
    if (WIFEXITED(status))
        return "exit code " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status))
        return "signal " + std::to_string(WTERMSIG(status));
    return "status " + std::to_string(status);
}

bool CanConnect(const fs::path& socketPath)
{
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, socketPath.c_str(), sizeof addr.sun_path - 1);
    const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    close(fd);
    return ok;
}

Frames ReadFrames(const fs::path& path, std::uintmax_t from = 0)
{
    std::ifstream in(path, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(from));
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Frames frames(bytes.size() / 4);
    std::memcpy(frames.data(), bytes.data(), frames.size() * 4);
    return frames;
}

// The sample data of a 16-bit 44.1 kHz stereo PCM wave file.
std::string ReadWave(const fs::path& path, Frames& frames)
{
    const std::string file = ReadText(path);
    auto le = [&](std::size_t at, int size) {
        std::uint32_t v = 0;
        for (int i = size - 1; i >= 0; --i)
            v = v << 8 | static_cast<unsigned char>(file[at + static_cast<std::size_t>(i)]);
        return v;
    };
    if (file.size() < 12 || file.compare(0, 4, "RIFF") != 0 || file.compare(8, 4, "WAVE") != 0)
        return "not a RIFF/WAVE file";
    bool format = false;
    for (std::size_t at = 12; at + 8 <= file.size();) {
        const std::string id = file.substr(at, 4);
        const std::size_t size = le(at + 4, 4);
        const std::size_t body = at + 8;
        if (id == "fmt ") {
            if (size < 16 || body + 16 > file.size())
                return "short fmt chunk";
            if (le(body, 2) != 1 || le(body + 2, 2) != 2 || le(body + 4, 4) != kRate ||
                le(body + 14, 2) != 16)
                return "not 16-bit 44100 Hz stereo PCM";
            format = true;
        } else if (id == "data") {
            if (!format)
                return "data before fmt";
            const std::size_t n = std::min(size, file.size() - body) / 4;
            frames.resize(n);
            std::memcpy(frames.data(), file.data() + body, n * 4);
            return {};
        }
        at = body + size + (size & 1);
    }
    return "no data chunk";
}

// Every offset at which `probe` stands in `stream`.
std::vector<std::size_t> FindAll(const Frames& stream, const std::uint32_t* probe, std::size_t n)
{
    std::vector<std::size_t> found;
    for (std::size_t at = 0; at + n <= stream.size(); ++at)
        if (stream[at] == probe[0] &&
            std::equal(probe, probe + n, stream.begin() + static_cast<std::ptrdiff_t>(at)))
            found.push_back(at);
    return found;
}

std::string Seconds(std::size_t frames)
{
    std::ostringstream text;
    text.precision(3);
    text << std::fixed << static_cast<double>(frames) / kRate << " s";
    return text.str();
}

class PlayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/sylmor-e2e-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr)
            << "creating a temporary folder: " << std::strerror(errno);
        m_root = pattern;
        m_run = m_root / "run";  // XDG_RUNTIME_DIR and HOME, mode 0700 as both expect
        m_work = m_root / "work";
        m_logs = m_root / "logs";
        fs::create_directory(m_run);
        fs::permissions(m_run, fs::perms::owner_all, fs::perm_options::replace);
        fs::create_directory(m_work);
        fs::create_directory(m_logs);
    }

    void TearDown() override
    {
        m_sylmor.Kill();
        m_parec.Kill(SIGINT);
        m_xvfb.Kill();
        m_pulse.Kill();
        if (HasFailure()) {
            std::cout << "Files of the failed run kept in " << m_root << "\n";
        } else {
            std::error_code ignored;
            fs::remove_all(m_root, ignored);
        }
    }

    std::vector<std::string> Env() const
    {
        const char* path = std::getenv("PATH");
        std::vector<std::string> env = {
            std::string("PATH=") + (path ? path : "/usr/local/bin:/usr/bin:/bin"),
            "HOME=" + m_run.string(),
            "XDG_RUNTIME_DIR=" + m_run.string(),
            "PULSE_RUNTIME_PATH=" + (m_run / "pulse").string(),
            "LANG=C.UTF-8",
            "QT_QPA_PLATFORM=xcb",
        };
        if (!m_display.empty())
            env.push_back("DISPLAY=" + m_display);
        if (m_pulseReady)
            env.push_back("PULSE_SERVER=unix:" + (m_run / "pulse" / "native").string());
        return env;
    }

    // Runs a short command to its end; its output comes back in `out`. It
    // is given up as soon as `watched` ends, which it would wait for in vain.
    std::string Run(const std::vector<std::string>& args, std::chrono::milliseconds timeout,
                    std::string* out = nullptr, Child* watched = nullptr)
    {
        const std::string name =
            fs::path(args[0]).filename().string() + "-" + std::to_string(++m_runs);
        Child child;
        if (std::string e = child.Start(args, Env(), m_work, m_logs / (name + ".out"),
                                        m_logs / (name + ".err"));
            !e.empty())
            return e;
        std::string command;
        for (const auto& a : args)
            command += (command.empty() ? "" : " ") + a;
        std::optional<int> status;
        for (const auto end = Clock::now() + timeout; !status && Clock::now() < end;) {
            status = child.Wait(50ms);
            if (!status && watched && watched->Wait(0ms)) {
                child.Kill();
                return "`" + command + "` given up: " + watched->Describe();
            }
        }
        if (!status) {
            child.Kill();
            return "`" + command + "` did not finish within " + std::to_string(timeout.count()) +
                   " ms";
        }
        if (out)
            *out = ReadText(m_logs / (name + ".out"));
        if (!WIFEXITED(*status) || WEXITSTATUS(*status) != 0)
            return "`" + command + "` ended with " + ExitText(*status) + ": " +
                   Tail(m_logs / (name + ".err"));
        return {};
    }

    std::string Tool(const std::string& name, const std::string& package)
    {
        const std::string found = FindOnPath(name);
        if (found.empty())
            ADD_FAILURE() << name << " is not installed (Debian package " << package
                          << "; `./setup.sh test` installs it)";
        return found;
    }

    std::string StartPulseAudio()
    {
        const fs::path socket = m_run / "pulse" / "native";
        if (std::string e =
                m_pulse.Start({m_tools.pulseaudio, "-n", "--daemonize=no", "--exit-idle-time=-1",
                               "--disallow-exit", "--log-target=stderr",
                               std::string("-Lmodule-null-sink sink_name=") + kSink +
                                   " rate=44100 format=s16le channels=2",
                               "-Lmodule-native-protocol-unix"},
                              Env(), m_run, m_logs / "pulseaudio.out", m_logs / "pulseaudio.err");
            !e.empty())
            return e;
        const auto end = Clock::now() + 10s;
        while (!CanConnect(socket)) {
            if (m_pulse.Wait(0ms))
                return "it ended before taking connections: " + m_pulse.Describe();
            if (Clock::now() >= end)
                return "no connection on " + socket.string() +
                       " within 10 s: " + m_pulse.Describe();
            std::this_thread::sleep_for(20ms);
        }
        m_pulseReady = true;
        return {};
    }

    // Xvfb takes the first free display itself and names it once it accepts
    // connections.
    std::string StartXvfb()
    {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0)
            return std::string("pipe: ") + std::strerror(errno);
        // Kept above 3 so that handing it over as descriptor 3 is a real dup.
        const int writeFd = fcntl(fds[1], F_DUPFD_CLOEXEC, 10);
        close(fds[1]);
        std::string e =
            m_xvfb.Start({m_tools.xvfb, "-displayfd", "3", "-screen", "0", "1024x768x24",
                          "-nolisten", "tcp", "-noreset"},
                         Env(), m_run, m_logs / "xvfb.out", m_logs / "xvfb.err", writeFd);
        close(writeFd);
        std::string number;
        const auto end = Clock::now() + 10s;
        while (e.empty()) {
            pollfd p{fds[0], POLLIN, 0};
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
            if (left <= 0) {
                e = "no display number within 10 s: " + m_xvfb.Describe();
                break;
            }
            if (poll(&p, 1, static_cast<int>(left)) <= 0)
                continue;
            char c;
            if (read(fds[0], &c, 1) != 1) {
                m_xvfb.Wait(1000ms);
                e = "it ended without naming a display: " + m_xvfb.Describe();
                break;
            }
            if (c == '\n')
                break;
            number += c;
        }
        close(fds[0]);
        if (e.empty())
            m_display = ":" + number;
        return e;
    }

    // Waits until the recording has grown by one block of sound that is not
    // silence, counting from byte `from`.
    std::string WaitForSound(const fs::path& rec, std::uintmax_t from,
                             std::chrono::milliseconds timeout)
    {
        const auto end = Clock::now() + timeout;
        for (;;) {
            const Frames frames = ReadFrames(rec, from);
            if (std::any_of(frames.begin(), frames.end(), [](std::uint32_t f) { return f != 0; }))
                return {};
            if (!m_parec.Running() || m_parec.Wait(0ms))
                return "parec ended: " + m_parec.Describe();
            if (Clock::now() >= end)
                return "only silence (" + Seconds(frames.size()) + " of it) within " +
                       std::to_string(timeout.count()) + " ms";
            std::this_thread::sleep_for(50ms);
        }
    }

    bool FindTools()
    {
        m_tools = {Tool("pulseaudio", "pulseaudio"), Tool("Xvfb", "xvfb"),
                   Tool("xdotool", "xdotool"), Tool("parec", "pulseaudio-utils")};
        return !HasFailure();
    }

    // Three generators at frequencies whose loops share no short period, so
    // the stream does not repeat within what is rendered and a heard stretch
    // has one place in it. `shift` moves every carrier, for a second programme.
    void WriteDefaultProgramme(std::uint32_t minutes, const std::string& name = "default.syl",
                               double shift = 0.0)
    {
        sylmor::ToneState state;
        state.ApplyBuiltInDefaults();
        const double freq[3] = {173.3, 231.7, 389.1};
        const double diff[3] = {7.3, 11.9, 4.7};
        const std::uint16_t volume[3] = {60, 45, 70};
        const std::int8_t side[3] = {1, -1, 1};
        for (int g = 0; g < 3; ++g) {
            state.m_genOn[g] = 1;
            state.m_freq[g] = freq[g] + shift;
            state.m_diff[g] = diff[g];
            state.m_volume[g] = volume[g];
            state.m_side[g] = side[g];
        }
        state.m_duration = minutes;
        ASSERT_TRUE(
            sylmor::WriteProgramme((m_work / name).string(), sylmor::CaptureProgramme(state)).Ok())
            << "writing " << name;
    }

    // The program started with `args` in the work folder, and its main window
    // (titled after the pattern `title`) once it is up; empty after a failure.
    std::string StartSylmor(const std::vector<std::string>& args = {SYLMOR_EXE},
                            const std::string& title = "^Sylmor 1\\.0$")
    {
        if (std::string e =
                m_sylmor.Start(args, Env(), m_work, m_logs / "sylmor.out", m_logs / "sylmor.err");
            !e.empty()) {
            ADD_FAILURE() << "starting sylmor: " << e;
            return {};
        }
        std::string window;
        if (std::string e =
                Run({m_tools.xdotool, "search", "--sync", "--onlyvisible", "--name", title}, 15s,
                    &window, &m_sylmor);
            !e.empty()) {
            ADD_FAILURE() << "waiting for the window " << title << ": " << e
                          << (m_sylmor.Running()
                                  ? "\nsylmor's errors so far:\n" + Tail(m_logs / "sylmor.err")
                                  : "");
            return {};
        }
        window = window.substr(0, window.find('\n'));
        if (window.empty())
            ADD_FAILURE() << "waiting for the window " << title << ": xdotool named no window";
        return window;
    }

    // Records the sink's monitor into `file` from now on.
    std::string StartParec(const fs::path& file)
    {
        if (std::string e = m_parec.Start(
                {m_tools.parec, std::string("--device=") + kSink + ".monitor", "--format=s16le",
                 "--rate=44100", "--channels=2", "--raw", "--latency-msec=500"},
                Env(), m_work, file, m_logs / (file.stem().string() + "-parec.err"));
            !e.empty())
            return e;
        // The null sink plays silence all along: data in the file means parec
        // is recording. A shorter latency would lose the opening of the
        // stream: the monitor has handed on silence that the sink then rewrites.
        const auto end = Clock::now() + 5s;
        while (!fs::exists(file) || fs::file_size(file) == 0) {
            if (m_parec.Wait(0ms))
                return m_parec.Describe();
            if (Clock::now() >= end)
                return "nothing recorded within 5 s: " + m_parec.Describe();
            std::this_thread::sleep_for(20ms);
        }
        return {};
    }

    // Runs xdotool with these arguments, giving up when sylmor has ended.
    std::string Xdo(std::vector<std::string> args, std::string* out = nullptr)
    {
        args.insert(args.begin(), m_tools.xdotool);
        return Run(args, 10s, out, &m_sylmor);
    }

    // Presses a key in the given window.
    std::string Key(const std::string& window, const std::string& key)
    {
        if (std::string e = Xdo({"windowfocus", "--sync", window}); !e.empty())
            return e;
        return Xdo({"key", "--clearmodifiers", key});
    }

    // Esc in the main window, which ends the program: on a busy machine it
    // can be gone before xdotool has returned, which is no failure here.
    std::string CloseWithEscape(const std::string& window)
    {
        if (std::string e = Xdo({"windowfocus", "--sync", window}); !e.empty())
            return e;
        return Run({m_tools.xdotool, "key", "--clearmodifiers", "Escape"}, 10s);
    }

    // A visible top-level window of this title, waited for up to `timeout`;
    // empty when none came.
    std::string WaitForWindow(const std::string& title, std::chrono::milliseconds timeout)
    {
        for (const auto end = Clock::now() + timeout; Clock::now() < end;) {
            std::string found;
            if (Run({m_tools.xdotool, "search", "--onlyvisible", "--name", "^" + title + "$"}, 5s,
                    &found)
                    .empty() &&
                !found.empty())
                return found.substr(0, found.find('\n'));
            std::this_thread::sleep_for(20ms);
        }
        return {};
    }

    bool WindowGone(const std::string& title, std::chrono::milliseconds timeout)
    {
        for (const auto end = Clock::now() + timeout; Clock::now() < end;) {
            if (!Run({m_tools.xdotool, "search", "--onlyvisible", "--name", "^" + title + "$"}, 5s)
                     .empty())
                return true;  // xdotool fails when nothing matches
            std::this_thread::sleep_for(20ms);
        }
        return false;
    }

    // Clicks a place of the main window given in the 611 x 363 layout of the
    // program's standard font, scaled to the window's real size.
    std::string ClickAt(const std::string& window, int x, int y)
    {
        std::string geometry;
        if (std::string e = Xdo({"getwindowgeometry", "--shell", window}, &geometry); !e.empty())
            return e;
        auto field = [&](const std::string& name) {
            const auto at = geometry.find(name + "=");
            return at == std::string::npos ? 0 : std::atoi(geometry.c_str() + at + name.size() + 1);
        };
        const int width = field("WIDTH"), height = field("HEIGHT");
        if (width <= 0 || height <= 0)
            return "no size in: " + geometry;
        return Xdo({"mousemove", "--window", window, std::to_string(width * x / 611),
                    std::to_string(height * y / 363), "click", "1"});
    }

    // Renders `seconds` of `input` (a programme or a sequence in the work
    // folder) and compares the sound in `recording` with it: every heard frame
    // must be the renderer's, in one piece with nothing missing; with
    // `fromStart`, from the stream's opening. The monitor may lose the first
    // tenths of a second of a stream that starts on an idle sink, so the
    // opening is its first half second. Where the heard sound lies in the
    // rendered frames goes to `heardFrom` and `heardTo`.
    void ExpectRenderedStream(const fs::path& recording, int seconds, bool fromStart,
                              const std::string& input = "default.syl",
                              std::size_t* heardFrom = nullptr, std::size_t* heardTo = nullptr)
    {
        if (std::string e = Run(
                {SYLMOR_RENDER_EXE, input, "rendered.wav", "--seconds", std::to_string(seconds)},
                30s);
            !e.empty())
            FAIL() << "rendering " << input << ": " << e;
        Frames rendered;
        if (std::string e = ReadWave(m_work / "rendered.wav", rendered); !e.empty())
            FAIL() << "reading rendered.wav: " << e;

        const Frames recorded = ReadFrames(recording);
        const auto first =
            std::find_if(recorded.begin(), recorded.end(), [](std::uint32_t f) { return f != 0; });
        const auto last = std::find_if(recorded.rbegin(), recorded.rend(),
                                       [](std::uint32_t f) { return f != 0; });
        ASSERT_NE(first, recorded.end()) << "comparing: the recording is all silence";
        const Frames heard(first, last.base());
        const std::size_t heardAt = static_cast<std::size_t>(first - recorded.begin());
        ASSERT_GE(heard.size(), 3u * kRate)
            << "comparing: only " << Seconds(heard.size()) << " of sound were recorded, from "
            << Seconds(heardAt) << " on";

        constexpr std::size_t kProbe = kRate / 10;
        const std::vector<std::size_t> places = FindAll(rendered, heard.data(), kProbe);
        ASSERT_FALSE(places.empty())
            << "comparing: the first " << Seconds(kProbe) << " of the " << Seconds(heard.size())
            << " heard are nowhere in the rendered stream";
        const std::size_t offset = places.front();
        ASSERT_LE(offset + heard.size(), rendered.size())
            << "comparing: the heard sound runs past the " << Seconds(rendered.size())
            << " rendered";

        std::size_t differing = 0, firstDiff = heard.size();
        for (std::size_t i = 0; i < heard.size(); ++i)
            if (heard[i] != rendered[offset + i]) {
                ++differing;
                firstDiff = std::min(firstDiff, i);
            }
        if (differing != 0) {
            // Where the stream goes on after the first fault tells a gap or a
            // repeat from wrong samples.
            std::string after = "the stream is not found again right after it";
            if (firstDiff + kProbe <= heard.size()) {
                const auto again = FindAll(rendered, heard.data() + firstDiff, kProbe);
                if (!again.empty()) {
                    const long jump =
                        static_cast<long>(again.front()) - static_cast<long>(offset + firstDiff);
                    after = "from there on it continues at rendered frame " +
                            std::to_string(again.front()) + " (" +
                            (jump >= 0 ? "skipping " : "going back ") +
                            std::to_string(std::labs(jump)) + " frames)";
                } else {
                    after += " (a gap of silence, or sound that is not the renderer's)";
                }
            }
            ADD_FAILURE() << "comparing: " << differing << " of " << heard.size()
                          << " heard frames differ from the rendered stream at offset " << offset
                          << "; the first at heard frame " << firstDiff << " ("
                          << Seconds(firstDiff) << " in); " << after;
        }
        const bool fromFirstSample =
            std::all_of(rendered.begin(), rendered.begin() + static_cast<std::ptrdiff_t>(offset),
                        [](std::uint32_t f) { return f == 0; });
        if (heardFrom)
            *heardFrom = offset;
        if (heardTo)
            *heardTo = offset + heard.size();
        if (fromStart) {
            EXPECT_LT(offset, static_cast<std::size_t>(kRate / 2))
                << "comparing: the sound starts at rendered frame " << offset << " ("
                << Seconds(offset) << "), not at the stream's start";
        }
        std::cout << "Heard " << Seconds(heard.size()) << " of sound: rendered frames " << offset
                  << " to " << offset + heard.size() << " (from " << Seconds(offset)
                  << (fromFirstSample && offset > 0 ? "; only silence before it" : "") << "), "
                  << differing << " frames differ"
                  << (places.size() > 1 ? " (the opening also stands at later places)" : "")
                  << "\n";
    }

    // Both servers, the program with its window up, and the monitor
    // recorded into `rec`; the window, or empty after a failure.
    std::string StartServersProgramAndRecording(const fs::path& rec,
                                                const std::vector<std::string>& args = {SYLMOR_EXE},
                                                const std::string& title = "^Sylmor 1\\.0$")
    {
        if (std::string e = StartPulseAudio(); !e.empty()) {
            ADD_FAILURE() << "starting PulseAudio: " << e;
            return {};
        }
        if (std::string e = StartXvfb(); !e.empty()) {
            ADD_FAILURE() << "starting Xvfb: " << e;
            return {};
        }
        const std::string window = StartSylmor(args, title);
        if (window.empty())
            return {};
        if (std::string e = StartParec(rec); !e.empty()) {
            ADD_FAILURE() << "starting parec: " << e;
            return {};
        }
        return window;
    }

    // Enter, four seconds of sound, Esc: the program ends with status 0 and
    // the recording is complete.
    void PlayForFourSecondsThenClose(const std::string& window, const fs::path& rec)
    {
        const std::uintmax_t beforeEnter = fs::file_size(rec);
        if (std::string e = Key(window, "Return"); !e.empty())
            FAIL() << "pressing Enter: " << e;
        if (std::string e = WaitForSound(rec, beforeEnter, 5000ms); !e.empty()) {
            m_sylmor.Wait(0ms);
            FAIL() << "waiting for sound after Enter: " << e << "\nsylmor: " << m_sylmor.Describe();
        }
        std::this_thread::sleep_for(4s);
        if (m_sylmor.Wait(0ms))
            FAIL() << "playing: sylmor ended by itself: " << m_sylmor.Describe();

        if (std::string e = CloseWithEscape(window); !e.empty())
            FAIL() << "pressing Esc: " << e;
        const std::optional<int> status = m_sylmor.Wait(10s);
        if (!status)
            FAIL() << "closing with Esc: sylmor still runs 10 s after Esc";
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0)
            << "closing with Esc: sylmor ended with " << ExitText(*status) << ": "
            << Tail(m_logs / "sylmor.err");

        // parec hands data on every half second; the last of the sound is in
        // the file after that.
        std::this_thread::sleep_for(700ms);
        m_parec.Kill(SIGINT);
    }

    struct Tools {
        std::string pulseaudio, xvfb, xdotool, parec;
    } m_tools;

    fs::path m_root, m_run, m_work, m_logs;
    std::string m_display;
    bool m_pulseReady = false;
    int m_runs = 0;
    Child m_pulse, m_xvfb, m_parec, m_sylmor;
};

TEST_F(PlayTest, EnterPlaysWhatTheRendererWritesAndEscCloses)
{
    ASSERT_TRUE(FindTools());
    WriteDefaultProgramme(10);
    const fs::path rec = m_logs / "recording.raw";
    const std::string window = StartServersProgramAndRecording(rec);
    ASSERT_FALSE(window.empty());
    PlayForFourSecondsThenClose(window, rec);
    if (!HasFailure())
        ExpectRenderedStream(rec, 10, false);
}

// A sequence named on the command line plays what sylmor-render writes for
// it, across its first step into a glide: the step changes no frame.
TEST_F(PlayTest, ASequenceNamedAtStartPlaysWhatTheRendererWritesAcrossAStep)
{
    ASSERT_TRUE(FindTools());
    WriteDefaultProgramme(10, "a.syl");
    WriteDefaultProgramme(10, "b.syl", 41.0);
    ASSERT_TRUE(std::ofstream(m_work / "s.sylseq")
                << "0:02 a.syl\n0:04 a.syl -> b.syl\n0:04 b.syl\n");
    constexpr std::size_t kStepAt = 2 * kRate;
    const fs::path rec = m_logs / "recording.raw";
    const std::string window = StartServersProgramAndRecording(rec, {SYLMOR_EXE, "s.sylseq"},
                                                               "^Sylmor 1\\.0 – s\\.sylseq$");
    ASSERT_FALSE(window.empty());
    PlayForFourSecondsThenClose(window, rec);
    if (HasFailure())
        return;
    std::size_t from = 0, to = 0;
    ExpectRenderedStream(rec, 10, false, "s.sylseq", &from, &to);
    if (to != 0) {
        EXPECT_LT(from, kStepAt) << "the recording begins after the step";
        EXPECT_GT(to, kStepAt + kRate / 2) << "the recording ends before the glide has begun";
    }
}

// The sound is in the server's hands, so neither the file dialogs opening
// (five times) nor the whole program stopped for 0.4 s (three times) is heard.
TEST_F(PlayTest, FileDialogsAndAStoppedProgramLeaveNoGap)
{
    ASSERT_TRUE(FindTools());
    WriteDefaultProgramme(10);
    const fs::path rec = m_logs / "recording.raw";
    const std::string window = StartServersProgramAndRecording(rec);
    ASSERT_FALSE(window.empty());
    const std::uintmax_t beforeEnter = fs::file_size(rec);
    if (std::string e = Key(window, "Return"); !e.empty())
        FAIL() << "pressing Enter: " << e;
    if (std::string e = WaitForSound(rec, beforeEnter, 5000ms); !e.empty())
        FAIL() << "waiting for sound after Enter: " << e;
    std::this_thread::sleep_for(1s);

    struct Opening {
        const char* title;
        int x, y;  // its button in the window
    };
    const Opening openings[] = {{"Podaj nazwe pliku do odczytu", 567, 199},
                                {"Podaj nazwe pliku do zapisu", 567, 223}};
    for (int i = 0; i < 5; ++i) {
        const Opening& o = openings[i % 2];
        SCOPED_TRACE(std::string("opening ") + std::to_string(i + 1) + ": " + o.title);
        if (std::string e = ClickAt(window, o.x, o.y); !e.empty())
            FAIL() << "clicking its button: " << e;
        const std::string dialog = WaitForWindow(o.title, 10s);
        ASSERT_FALSE(dialog.empty()) << "the file dialog did not appear";
        std::this_thread::sleep_for(500ms);
        if (std::string e = Key(dialog, "Escape"); !e.empty())
            FAIL() << "closing the file dialog: " << e;
        ASSERT_TRUE(WindowGone(o.title, 5s)) << "the file dialog stays open";
        std::this_thread::sleep_for(300ms);
    }
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(kill(m_sylmor.Pid(), SIGSTOP), 0) << std::strerror(errno);
        std::this_thread::sleep_for(400ms);
        ASSERT_EQ(kill(m_sylmor.Pid(), SIGCONT), 0) << std::strerror(errno);
        // Over a second, so each stop falls on another place of the blocks.
        std::this_thread::sleep_for(1170ms + 110ms * i);
    }
    if (m_sylmor.Wait(0ms))
        FAIL() << "sylmor ended by itself: " << m_sylmor.Describe();

    if (std::string e = CloseWithEscape(window); !e.empty())
        FAIL() << "pressing Esc: " << e;
    if (!m_sylmor.Wait(10s))
        FAIL() << "closing with Esc: sylmor still runs 10 s after Esc";
    std::this_thread::sleep_for(700ms);
    m_parec.Kill(SIGINT);
    ExpectRenderedStream(rec, 60, false);
}

// The server killed while playing: the program stops and says so within 3 s,
// and once a server is back, PLAY plays the programme from its start.
TEST_F(PlayTest, LostServerStopsWithAMessageAndPlayWorksWhenItIsBack)
{
    ASSERT_TRUE(FindTools());
    WriteDefaultProgramme(10);
    const fs::path before = m_logs / "before.raw";
    const std::string window = StartServersProgramAndRecording(before);
    ASSERT_FALSE(window.empty());
    if (std::string e = Key(window, "Return"); !e.empty())
        FAIL() << "pressing Enter: " << e;
    if (std::string e = WaitForSound(before, 0, 5000ms); !e.empty())
        FAIL() << "waiting for sound after Enter: " << e;
    std::this_thread::sleep_for(1s);

    m_parec.Kill(SIGINT);
    m_pulse.Kill(SIGKILL);
    const auto killed = Clock::now();
    const std::string box = WaitForWindow("Info", 5s);
    const auto shown = Clock::now();
    ASSERT_FALSE(box.empty()) << "no message box within 5 s of the server's end";
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(shown - killed).count();
    EXPECT_LE(ms, 3000) << "the message came " << ms << " ms after the server's end";
    std::cout << "The message came " << ms << " ms after the server was killed\n";
    if (m_sylmor.Wait(0ms))
        FAIL() << "sylmor ended: " << m_sylmor.Describe();
    if (std::string e = Key(box, "Return"); !e.empty())
        FAIL() << "closing the message: " << e;
    ASSERT_TRUE(WindowGone("Info", 5s)) << "the message stays open";

    m_pulseReady = false;
    if (std::string e = StartPulseAudio(); !e.empty())
        FAIL() << "starting PulseAudio again: " << e;
    const fs::path after = m_logs / "after.raw";
    if (std::string e = StartParec(after); !e.empty())
        FAIL() << "starting parec again: " << e;
    // PLAY is enabled again only when the stop went back to idle.
    if (std::string e = Key(window, "Return"); !e.empty())
        FAIL() << "pressing Enter again: " << e;
    if (std::string e = WaitForSound(after, 0, 5000ms); !e.empty())
        FAIL() << "waiting for sound after the server came back: " << e;
    std::this_thread::sleep_for(4s);
    if (std::string e = CloseWithEscape(window); !e.empty())
        FAIL() << "pressing Esc: " << e;
    const std::optional<int> status = m_sylmor.Wait(10s);
    ASSERT_TRUE(status) << "closing with Esc: sylmor still runs 10 s after Esc";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << ExitText(*status);
    std::this_thread::sleep_for(700ms);
    m_parec.Kill(SIGINT);
    ExpectRenderedStream(after, 10, true);
}

// What reaches the server is the programme's sound worked out from first
// principles (tests/support/ReferenceSound.h), not only the renderer's.
TEST_F(PlayTest, EnterPlaysTheSoundWorkedOutFromFirstPrinciples)
{
    ASSERT_TRUE(FindTools());
    WriteDefaultProgramme(10);
    sylmor::ProgrammeRecord p;
    ASSERT_TRUE(sylmor::ReadProgramme((m_work / "default.syl").string(), p).Ok());
    sylmor::test::reference::Step step;
    step.frames = 10 * kRate;
    for (int g = 0; g < 8; ++g)
        step.gen[g] = {p.genOn[g] != 0, p.freq[g], p.diff[g], p.volume[g], p.side[g]};
    const std::vector<std::int16_t> samples = sylmor::test::reference::HeldSteps({step});
    Frames expected(samples.size() / 2);
    std::memcpy(expected.data(), samples.data(), expected.size() * 4);

    const fs::path rec = m_logs / "recording.raw";
    const std::string window = StartServersProgramAndRecording(rec);
    ASSERT_FALSE(window.empty());
    PlayForFourSecondsThenClose(window, rec);
    ASSERT_FALSE(HasFailure());

    const Frames recorded = ReadFrames(rec);
    const auto first =
        std::find_if(recorded.begin(), recorded.end(), [](std::uint32_t f) { return f != 0; });
    const auto last =
        std::find_if(recorded.rbegin(), recorded.rend(), [](std::uint32_t f) { return f != 0; });
    ASSERT_NE(first, recorded.end()) << "the recording is all silence";
    const Frames heard(first, last.base());
    ASSERT_GE(heard.size(), 3u * kRate) << "only " << Seconds(heard.size()) << " heard";
    constexpr std::size_t kProbe = kRate / 10;
    const auto places = FindAll(expected, heard.data(), kProbe);
    ASSERT_FALSE(places.empty()) << "the opening of what was heard is nowhere in the sound";
    ASSERT_LE(places.front() + heard.size(), expected.size());
    const auto differ = std::mismatch(
        heard.begin(), heard.end(), expected.begin() + static_cast<std::ptrdiff_t>(places.front()));
    EXPECT_EQ(differ.first, heard.end())
        << "heard frame " << differ.first - heard.begin() << " differs";
}

// A server that takes the connection and never answers (frozen): PLAY
// returns at once and the window goes on working while the device waits to
// open. A file dialog asked for right after Enter comes up first, and the
// open's failure is reported over it, as "Nie mogę otworzyć urządzenia
// WAVE_MAPPER !!!"; a window held by the open would show the failure first
// and drop the click behind it.
TEST_F(PlayTest, AServerThatDoesNotAnswerLeavesTheWindowWorkingAndEndsInTheOpenMessage)
{
    ASSERT_TRUE(FindTools());
    WriteDefaultProgramme(10);
    if (std::string e = StartPulseAudio(); !e.empty())
        FAIL() << "starting PulseAudio: " << e;
    if (std::string e = StartXvfb(); !e.empty())
        FAIL() << "starting Xvfb: " << e;
    const std::string window = StartSylmor();
    ASSERT_FALSE(window.empty());
    ASSERT_EQ(kill(m_pulse.Pid(), SIGSTOP), 0) << std::strerror(errno);

    if (std::string e = Key(window, "Return"); !e.empty())
        FAIL() << "pressing Enter: " << e;
    if (std::string e = ClickAt(window, 567, 199); !e.empty())
        FAIL() << "clicking Wczytaj: " << e;
    const char* title = "Podaj nazwe pliku do odczytu";
    const std::string dialog = WaitForWindow(title, 10s);
    ASSERT_FALSE(dialog.empty()) << "the file dialog did not come up while the device opened";
    const std::string box = WaitForWindow("Info", 10s);
    ASSERT_FALSE(box.empty()) << "no message of the failed open";
    if (std::string e = Key(box, "Return"); !e.empty())
        FAIL() << "closing the message: " << e;
    ASSERT_TRUE(WindowGone("Info", 5s)) << "the message stays open";
    if (std::string e = Key(dialog, "Escape"); !e.empty())
        FAIL() << "closing the file dialog: " << e;
    ASSERT_TRUE(WindowGone(title, 5s)) << "the file dialog stays open";
    if (m_sylmor.Wait(0ms))
        FAIL() << "sylmor ended: " << m_sylmor.Describe();

    // Closing while the device still waits for the server ends the program.
    // (Enter would press Wczytaj, which has the focus now.)
    if (std::string e = ClickAt(window, 567, 21); !e.empty())
        FAIL() << "clicking PLAY: " << e;
    if (std::string e = CloseWithEscape(window); !e.empty())
        FAIL() << "pressing Esc: " << e;
    const std::optional<int> status = m_sylmor.Wait(10s);
    ASSERT_TRUE(status) << "closing with Esc: sylmor still runs 10 s after Esc";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << ExitText(*status);
    kill(m_pulse.Pid(), SIGCONT);
}

}  // namespace
