// SPDX-License-Identifier: GPL-3.0-or-later
// Both programs as a shell meets them: --help and --version answer without a
// window system, and the desktop program says in one line, and with a plain
// exit status, when it has no display or cannot use its command line.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The defaults stand for a run that gave no exit status, so code means something only when exited
// is true.
struct Outcome {
    bool exited = false;  // false: killed by a signal, or hung
    int code = -1;
    std::string out, err;
};

std::string ReadText(const fs::path& path)
{
    // A file that cannot be opened reads as an empty string, the same as a program that printed
    // nothing.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    // getline drops the newline and a final one adds no empty line: "a\nb\n" gives two lines, and
    // empty text gives none. Blank lines in between are kept and count.
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// An X display number nobody serves on this machine.
std::string UnservedDisplay()
{
    // A socket file in that folder marks a number as taken, so the first one without a file is
    // used, ":4000" when nothing is there.
    for (int n = 4000;; ++n) {
        const std::string number = std::to_string(n);
        if (!fs::exists("/tmp/.X11-unix/X" + number))
            return std::string(":").append(number);
    }
}

// Picks which display variable Run adds to the environment. None adds nothing, the two unserved
// ones name a display that should not answer, and Offscreen has Qt run without a window system.
enum class Screen { None, UnservedX, UnservedWayland, Offscreen };

// The name also becomes the test's name, so it must be unique and keep to letters, digits and
// underscores.
struct Case {
    const char* name;
    const char* program;
    std::vector<std::string> args;
    Screen screen;
    int code;
    std::string out;      // the start of standard output; empty: nothing
    const char* errLine;  // the start of the first line of standard error; empty: nothing
    bool usage;           // the usage follows that line
    friend void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }
};

class Programs : public testing::TestWithParam<Case> {
protected:
    void SetUp() override
    {
        // The process id keeps test processes running side by side out of each other's folders.
        // Cases within one process share the path, one after another, and TearDown empties it
        // between them.
        m_root = fs::temp_directory_path() / ("sylmor-programs-" + std::to_string(::getpid()));
        fs::create_directories(m_root / "runtime");
        // The XDG rules want the runtime folder open to its owner alone.
        fs::permissions(m_root / "runtime", fs::perms::owner_all);
    }
    void TearDown() override
    {
        // With an error code passed in, a folder that cannot be removed does not throw and leaves
        // the test's result as it is.
        std::error_code ec;
        fs::remove_all(m_root, ec);
    }

    // The program in an environment of the case's making alone, so that the
    // developer's own display cannot leak in.
    Outcome Run(const Case& c) const
    {
        std::vector<std::string> env = {"PATH=/usr/bin:/bin", "HOME=" + m_root.string(),
                                        "XDG_RUNTIME_DIR=" + (m_root / "runtime").string()};
        if (c.screen == Screen::UnservedX)
            env.push_back("DISPLAY=" + UnservedDisplay());
        if (c.screen == Screen::UnservedWayland)
            env.push_back("WAYLAND_DISPLAY=sylmor-test-nobody");
        if (c.screen == Screen::Offscreen)
            env.push_back("QT_QPA_PLATFORM=offscreen");
        // Any program name other than "sylmor" selects the renderer.
        const std::string exe = std::string(c.program) == "sylmor" ? SYLMOR_EXE : SYLMOR_RENDER_EXE;
        // The array borrows its pointers from exe and c.args, which both outlive the spawn. The
        // casts are there because posix_spawn takes pointers to non-const char.
        std::vector<char*> argv = {const_cast<char*>(exe.c_str())};
        for (const auto& arg : c.args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        // Taken only once env is complete: a later push_back could move the strings and leave
        // these pointers dangling. Both arrays must end in a null pointer.
        std::vector<char*> envp;
        for (auto& entry : env)
            envp.push_back(entry.data());
        envp.push_back(nullptr);

        const fs::path out = m_root / "out", err = m_root / "err";
        // Output goes to files, not pipes, so a program that prints a lot cannot block on a full
        // pipe while the loop below only waits. Standard input is at its end from the start.
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        pid_t pid = -1;
        // The error number is the return value, not errno. envp replaces the inherited environment
        // entirely, and the path is used as given, with no search through PATH.
        const int rc = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        Outcome outcome;
        if (rc != 0) {
            ADD_FAILURE() << "cannot start " << exe;
            return outcome;
        }
        // A window that opened after all would wait for the user for ever.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        int status = 0;
        pid_t done = 0;
        // With WNOHANG, waitpid gives 0 while the program runs and its pid once it has ended, so
        // the loop looks every 10 ms until then or until the deadline.
        while ((done = ::waitpid(pid, &status, WNOHANG)) == 0 &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // The second waitpid blocks until the killed process is collected, so no zombie stays
        // behind. exited stays false, which also stops the calling test at its ASSERT.
        if (done == 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            ADD_FAILURE() << exe << " was still running after 20 s";
        } else if (WIFEXITED(status)) {
            // Death by a signal skips this branch and leaves exited false and code -1.
            outcome.exited = true;
            outcome.code = WEXITSTATUS(status);
        }
        // Read only after the program has ended, so its output is complete. A hung run is read
        // too, so that its standard error can appear in the failure message.
        outcome.out = ReadText(out);
        outcome.err = ReadText(err);
        return outcome;
    }

    fs::path m_root;
};

TEST_P(Programs, AnswerWithTheirStatus)
{
    const Case& c = GetParam();
    const Outcome outcome = Run(c);
    ASSERT_TRUE(outcome.exited) << "killed by a signal; stderr: " << outcome.err;
    EXPECT_EQ(outcome.code, c.code) << outcome.err;
    // rfind with position 0 can match only at the very start, so this is a prefix test. The space
    // ending "usage: sylmor " matters: it tells this program's usage from that of sylmor-render.
    if (!c.out.empty())
        EXPECT_EQ(outcome.out.rfind(c.out, 0), 0u) << outcome.out;
    else
        EXPECT_EQ(outcome.out, "");

    // Qt may add a note of its own about the environment; the program's
    // lines are the ones that name it.
    std::vector<std::string> lines;
    for (const auto& line : Lines(outcome.err))
        if (line.rfind("QStandardPaths:", 0) != 0)
            lines.push_back(line);
    // Tests the first character, so errLine must be an empty string, not null, when no message is
    // expected.
    if (!*c.errLine) {
        EXPECT_TRUE(lines.empty()) << outcome.err;
        return;
    }
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].rfind(c.errLine, 0), 0u) << outcome.err;
    // The usage may run to any number of lines, but without it the message must be the only line
    // left after the filter.
    if (c.usage) {
        ASSERT_GE(lines.size(), 2u) << outcome.err;
        EXPECT_EQ(lines[1].rfind("usage: sylmor", 0), 0u) << outcome.err;
    } else {
        EXPECT_EQ(lines.size(), 1u) << outcome.err;
    }
}

// Status 0 goes with help and version, 1 with a display that cannot be used, 2 with a refused
// command line. Help wins even after an unknown option, but after "--" it is a file name, so that
// case gets as far as the missing display. The cases expecting 2 run offscreen, so a missing
// display cannot be what stops them.
INSTANTIATE_TEST_SUITE_P(
    Cases, Programs,
    testing::Values(
        Case{"help_without_display",
             "sylmor",
             {"--help"},
             Screen::None,
             0,
             "usage: sylmor ",
             "",
             false},
        Case{"version_without_display",
             "sylmor",
             {"--version"},
             Screen::None,
             0,
             std::string("sylmor ") + SYLMOR_PROJECT_VERSION + "\n",
             "",
             false},
        Case{"help_after_a_mistake",
             "sylmor",
             {"--loud", "x.syl", "-h"},
             Screen::None,
             0,
             "usage: sylmor ",
             "",
             false},
        Case{"no_display", "sylmor", {}, Screen::None, 1, "", "sylmor: ", false},
        Case{"help_as_a_file_name",
             "sylmor",
             {"--", "--help"},
             Screen::None,
             1,
             "",
             "sylmor: ",
             false},
        Case{"no_display_with_a_programme",
             "sylmor",
             {"x.syl"},
             Screen::None,
             1,
             "",
             "sylmor: ",
             false},
        Case{"unserved_x_display", "sylmor", {}, Screen::UnservedX, 1, "", "sylmor: ", false},
        Case{"unserved_wayland_display",
             "sylmor",
             {},
             Screen::UnservedWayland,
             1,
             "",
             "sylmor: ",
             false},
        Case{"unknown_option",
             "sylmor",
             {"--loud"},
             Screen::Offscreen,
             2,
             "",
             "sylmor: unknown option '--loud'",
             true},
        Case{"two_programmes",
             "sylmor",
             {"a.syl", "b.syl"},
             Screen::Offscreen,
             2,
             "",
             "sylmor: ",
             true},
        Case{"render_help",
             "sylmor-render",
             {"--help"},
             Screen::None,
             0,
             "usage: sylmor-render ",
             "",
             false},
        Case{"render_version",
             "sylmor-render",
             {"--version"},
             Screen::None,
             0,
             std::string("sylmor-render ") + SYLMOR_PROJECT_VERSION + "\n",
             "",
             false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
