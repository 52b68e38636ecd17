// SPDX-License-Identifier: GPL-3.0-or-later
// A small disk for the test that is running: the test runs again in a child
// process with a mount namespace of its own, where a tmpfs of the size asked
// for is mounted, so that it can fill a disk without touching the machine's.
// That needs the rights to unshare and mount: root has them, and any other
// user has them inside a user namespace of its own, where the system allows
// those (Debian's does); without them the test is skipped, with the reason.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace sylmor::test {

// Runs the current test in the child and makes its outcome this test's:
// failed, or skipped with the reason.
inline void RunOnSmallDisk(int kibibytes)
{
    namespace fs = std::filesystem;
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string filter = std::string(test->test_suite_name()) + "." + test->name();
    std::random_device random;
    const fs::path mountPoint =
        fs::temp_directory_path() / ("sylmor-small-disk-" + std::to_string(random()));
    const fs::path log = mountPoint.string() + ".log";
    fs::create_directory(mountPoint);
    const std::string exe = fs::read_symlink("/proc/self/exe").string();

    // "ready" tells a refused unshare from a failing test; 77 is a refused mount.
    const std::string script =
        "echo sylmor-small-disk-ready; mount -t tmpfs -o size=" + std::to_string(kibibytes) +
        "k sylmor-small-disk \"$1\" || exit 77; "
        "exec \"$2\" --gtest_filter=\"$3\" --gtest_color=no";
    std::vector<std::string> args = {
        "unshare", "--mount", "--propagation",     "private", "sh",  "-c",
        script,    "sh",      mountPoint.string(), exe,       filter};
    if (geteuid() != 0)
        args.insert(args.begin() + 1, {"--user", "--map-root-user"});
    std::vector<char*> argv;
    for (auto& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::vector<std::string> env = {"SYLMOR_SMALL_DISK=" + mountPoint.string()};
    for (char** e = environ; *e; ++e)
        env.emplace_back(*e);
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, "unshare", &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);

    int status = 0;
    bool finished = false;
    if (spawned == 0) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        while (!(finished = waitpid(pid, &status, WNOHANG) == pid) &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (!finished) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
    }
    std::ostringstream output;
    output << std::ifstream(log).rdbuf();
    std::error_code ec;
    fs::remove(log, ec);
    fs::remove(mountPoint, ec);

    const std::string text = output.str();
    const int code = finished && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (spawned != 0 || text.find("sylmor-small-disk-ready") == std::string::npos) {
        GTEST_SKIP() << "cannot make a mount namespace of its own (unshare needs root, or user "
                        "namespaces that the system allows): "
                     << text;
    } else if (code == 77) {
        GTEST_SKIP() << "cannot mount a small tmpfs: " << text;
    } else if (!finished) {
        ADD_FAILURE() << "the run on a small disk did not end within two minutes:\n" << text;
    } else if (code != 0) {
        ADD_FAILURE() << "the run on a small disk failed:\n" << text;
    } else if (text.find("[  SKIPPED ]") != std::string::npos) {
        GTEST_SKIP() << "skipped on the small disk:\n" << text;
    }
}

// In the child: the folder the small disk is mounted on, to run the test's
// body in. In the parent: nothing, once the child has run; the test returns.
inline std::optional<std::filesystem::path> OnSmallDisk(int kibibytes)
{
    if (const char* mounted = std::getenv("SYLMOR_SMALL_DISK"))
        return std::filesystem::path(mounted);
    RunOnSmallDisk(kibibytes);
    return std::nullopt;
}

// Fills the disk `folder` is on with the file `name`, then gives back
// `bytes` of it (rounded down to whole pages), so that exactly that much
// space is left.
inline void LeaveFree(const std::filesystem::path& folder, std::size_t bytes,
                      const std::string& name = "filler")
{
    const std::string path = (folder / name).string();
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0) << path;
    std::vector<char> chunk(65536, 'f');
    off_t size = 0;
    for (std::size_t piece = chunk.size(); piece > 0;) {
        const ssize_t n = ::write(fd, chunk.data(), piece);
        if (n > 0)
            size += n;
        else
            piece /= 2;  // the last pages may take less than a chunk
    }
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    const auto give = static_cast<off_t>(bytes / page * page);
    ASSERT_GE(size, give) << "the disk holds less than should be left free";
    ASSERT_EQ(::ftruncate(fd, size - give), 0);
    ::close(fd);
}

}  // namespace sylmor::test
