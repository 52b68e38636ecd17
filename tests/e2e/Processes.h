// SPDX-License-Identifier: GPL-3.0-or-later
// What the end-to-end tests share: logs read back, programs found on PATH,
// and children that lead process groups of their own.
#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace sylmor::e2e {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Reads files back as text, looks programs up in the PATH directories, and takes a child from
// Start to Wait or Kill. Start spawns the child as leader of a new process group and keeps its
// pid; a positive pid means the child has not been reaped, and Wait sets it back to -1 on
// collecting the status. Kill signals the group and leaves the reaping to Wait; the destructor
// calls it too. Failure texts come from the error file named to Start, so they can still be had
// after the child has ended.
inline std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    // A missing or empty file gives an empty string: the insertion then only sets failbit on
    // `text`.
    text << in.rdbuf();
    return text.str();
}

// The end of a log, for a failure message.
inline std::string Tail(const fs::path& path, std::size_t chars = 1500)
{
    std::string text = ReadText(path);
    // The mark comes on top of the limit: with 1500, a text of 2000 bytes becomes "..." and its
    // last 1500 bytes, 1503 in all.
    if (text.size() > chars)
        text = "..." + text.substr(text.size() - chars);
    return text.empty() ? "(empty)" : text;
}

// The first match in PATH order wins; an empty string means none was found.
inline std::string FindOnPath(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path ? path : "/usr/local/bin:/usr/bin:/bin");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        if (dir.empty())
            continue;
        const fs::path candidate = fs::path(dir) / name;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate.string();
    }
    return {};
}

// A child in a process group of its own, so that whatever it starts goes
// down with it.
class Child {
public:
    Child() = default;
    // A copy would hold the same pid, and both destructors would signal and reap it.
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() { Kill(); }

    // `passFd`, when given, is the child's descriptor 3.
    std::string Start(const std::vector<std::string>& args, const std::vector<std::string>& env,
                      const fs::path& cwd, const fs::path& out, const fs::path& err,
                      int passFd = -1)
    {
        m_name = fs::path(args.at(0)).filename().string();
        m_err = err;
        // These arrays only borrow the strings of `args` and `env`, which outlive the spawn call;
        // each must end in a null pointer.
        std::vector<char*> argv, envp;
        for (const auto& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        for (const auto& e : env)
            envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        if (passFd >= 0)
            posix_spawn_file_actions_adddup2(&actions, passFd, 3);
        // File actions run in the order added, so relative `out` and `err` paths are opened before
        // the directory changes.
        posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
        posix_spawnattr_t attr;
        posix_spawnattr_init(&attr);
        posix_spawnattr_setflags(
            &attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
        // Group 0 means a new group whose id is the child's own pid, which lets Kill address it as
        // -pid.
        posix_spawnattr_setpgroup(&attr, 0);
        sigset_t none, all;
        sigemptyset(&none);
        sigfillset(&all);
        // Blocked and ignored signals would otherwise be inherited, and SIGTERM might not reach
        // the child.
        posix_spawnattr_setsigmask(&attr, &none);
        posix_spawnattr_setsigdefault(&attr, &all);
        const int rc =
            posix_spawn(&m_pid, args[0].c_str(), &actions, &attr, argv.data(), envp.data());
        posix_spawnattr_destroy(&attr);
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) {
            m_pid = -1;
            return "cannot start " + args[0] + ": " + std::strerror(rc);
        }
        return {};
    }

    // Stays true for a child that has exited until Wait collects it.
    bool Running() const { return m_pid > 0; }
    pid_t Pid() const { return m_pid; }

    // The wait status once the child has ended within `timeout`.
    std::optional<int> Wait(std::chrono::milliseconds timeout)
    {
        if (m_pid <= 0)
            return m_status;
        const auto end = Clock::now() + timeout;
        for (;;) {
            int status = 0;
            const pid_t r = waitpid(m_pid, &status, WNOHANG);
            if (r == m_pid) {
                m_pid = -1;
                m_status = status;
                return status;
            }
            if (r < 0) {
                m_pid = -1;
                return std::nullopt;
            }
            // Checked after waitpid, so a timeout of 0 ms still looks once.
            if (Clock::now() >= end)
                return std::nullopt;
            std::this_thread::sleep_for(10ms);
        }
    }

    // Asks the whole group to end, then forces it.
    void Kill(int first = SIGTERM)
    {
        if (m_pid <= 0)
            return;
        // Wait resets m_pid, so the group id is saved for the last signal.
        const pid_t group = m_pid;
        kill(-group, SIGCONT);  // a stopped child would not see the TERM
        kill(-group, first);
        if (!Wait(3000ms)) {
            kill(-group, SIGKILL);
            Wait(3000ms);
        }
        // Grandchildren outlive a leader that went first.
        kill(-group, SIGKILL);
    }

    std::string Errors() const { return Tail(m_err); }

    std::string Describe() const
    {
        std::ostringstream text;
        text << m_name;
        if (m_status) {
            if (WIFEXITED(*m_status))
                text << " (exited with code " << WEXITSTATUS(*m_status) << ")";
            else if (WIFSIGNALED(*m_status))
                text << " (killed by signal " << WTERMSIG(*m_status) << ")";
        }
        text << ", its errors:\n" << Tail(m_err);
        return text.str();
    }

private:
    std::string m_name;
    fs::path m_err;
    pid_t m_pid = -1;
    std::optional<int> m_status;
};

}  // namespace sylmor::e2e
