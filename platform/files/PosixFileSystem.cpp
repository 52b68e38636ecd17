// SPDX-License-Identifier: GPL-3.0-or-later
// The file system of a POSIX system.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/files/FileSystem.h"

namespace sylmor::fileio {

namespace {

std::error_code LastError() { return {errno, std::generic_category()}; }

PathKind KindOf(mode_t mode)
{
    if (S_ISREG(mode))
        return PathKind::Regular;
    if (S_ISDIR(mode))
        return PathKind::Folder;
    return PathKind::Other;
}

// --- temporaries a signal handler may have to remove ---------------------------

// Each slot holds a temporary's path while the file exists under that name.
// Slots change only while every signal is blocked, so a handler never sees
// a file created but not yet listed, or a name already renamed away.
// A save and an export may list and unlist at once: Unlist reads the other
// slots' names, so the two are kept apart by a lock that a handler never
// takes (it reads the slots alone).
constexpr int kSlots = 16;
std::atomic<char*> g_temporaries[kSlots];
std::mutex g_listing;

class SignalsBlocked {
public:
    SignalsBlocked()
    {
        sigset_t all;
        sigfillset(&all);
        pthread_sigmask(SIG_BLOCK, &all, &m_saved);
    }
    ~SignalsBlocked() { pthread_sigmask(SIG_SETMASK, &m_saved, nullptr); }
    SignalsBlocked(const SignalsBlocked&) = delete;
    SignalsBlocked& operator=(const SignalsBlocked&) = delete;

private:
    sigset_t m_saved;
};

void List(const std::string& path)
{
    const std::lock_guard<std::mutex> lock(g_listing);
    char* copy = new char[path.size() + 1];
    std::memcpy(copy, path.c_str(), path.size() + 1);
    for (auto& slot : g_temporaries) {
        char* expected = nullptr;
        if (slot.compare_exchange_strong(expected, copy))
            return;
    }
    delete[] copy;  // more saves at once than slots: this one goes unlisted
}

void Unlist(const std::string& path)
{
    const std::lock_guard<std::mutex> lock(g_listing);
    for (auto& slot : g_temporaries) {
        char* listed = slot.load();
        if (listed && path == listed && slot.compare_exchange_strong(listed, nullptr)) {
            delete[] listed;
            return;
        }
    }
}

// --- an open file ----------------------------------------------------------------

class PosixFile : public IOpenFile {
public:
    explicit PosixFile(int fd) : m_fd(fd) {}
    ~PosixFile() override
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }

    std::error_code Read(void* data, std::size_t size, std::size_t& got) override
    {
        got = 0;
        for (;;) {
            const ssize_t n = ::read(m_fd, data, size);
            if (n >= 0) {
                got = static_cast<std::size_t>(n);
                return {};
            }
            if (errno != EINTR)
                return LastError();
        }
    }

    std::error_code Write(const void* data, std::size_t size) override
    {
        const char* next = static_cast<const char*>(data);
        while (size > 0) {
            const ssize_t n = ::write(m_fd, next, size);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                return LastError();
            }
            if (n == 0)
                return std::make_error_code(std::errc::io_error);
            next += n;
            size -= static_cast<std::size_t>(n);
        }
        return {};
    }

    std::error_code Seek(std::int64_t offset, Whence whence, std::int64_t& position) override
    {
        const int how = whence == Whence::Begin ? SEEK_SET
                        : whence == Whence::End ? SEEK_END
                                                : SEEK_CUR;
        const off_t at = ::lseek(m_fd, static_cast<off_t>(offset), how);
        if (at < 0)
            return LastError();
        position = at;
        return {};
    }

    std::error_code Size(std::int64_t& size) override
    {
        struct stat st;
        if (::fstat(m_fd, &st) != 0)
            return LastError();
        size = st.st_size;
        return {};
    }

    std::error_code Sync() override
    {
        while (::fsync(m_fd) != 0) {
            if (errno != EINTR)
                return LastError();
        }
        return {};
    }

    std::error_code SetMode(unsigned mode) override
    {
        if (::fchmod(m_fd, static_cast<mode_t>(mode & 07777)) != 0)
            return LastError();
        return {};
    }

    std::error_code Close() override
    {
        if (m_fd < 0)
            return std::make_error_code(std::errc::bad_file_descriptor);
        const int fd = m_fd;
        m_fd = -1;
        // Linux closes the descriptor even when close reports EINTR.
        if (::close(fd) != 0 && errno != EINTR)
            return LastError();
        return {};
    }

private:
    int m_fd;
};

class PosixFileSystem : public IFileSystem {
public:
    std::error_code Inspect(const std::string& path, PathInfo& info) override
    {
        struct stat st;
        if (::stat(path.c_str(), &st) != 0) {
            if (errno == ENOENT) {
                info = {};
                return {};
            }
            return LastError();
        }
        info.kind = KindOf(st.st_mode);
        info.mode = st.st_mode & 07777;
        return {};
    }

    std::string FollowLink(const std::string& path) override
    {
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return path;
        char* resolved = ::realpath(path.c_str(), nullptr);
        if (!resolved)
            return path;
        std::string result = resolved;
        std::free(resolved);
        return result;
    }

    std::error_code CheckWritable(const std::string& path) override
    {
        // Opening for writing asks exactly what the system would allow; with
        // O_NONBLOCK a FIFO put in the file's place meanwhile cannot hold it.
        const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            return LastError();
        struct stat st;
        const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
        ::close(fd);
        if (!regular)
            return std::make_error_code(std::errc::invalid_argument);
        return {};
    }

    std::error_code OpenForReading(const std::string& path, std::unique_ptr<IOpenFile>& file,
                                   PathKind& kind) override
    {
        // Looked at before opening, as opening a device may already act on
        // it; checked again on the open file, which may be another by now.
        struct stat st;
        if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
            kind = KindOf(st.st_mode);
            return std::make_error_code(std::errc::invalid_argument);
        }
        const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) {
            kind = PathKind::Missing;
            return LastError();
        }
        if (::fstat(fd, &st) != 0) {
            const std::error_code error = LastError();
            ::close(fd);
            kind = PathKind::Missing;
            return error;
        }
        if (!S_ISREG(st.st_mode)) {
            ::close(fd);
            kind = KindOf(st.st_mode);
            return std::make_error_code(std::errc::invalid_argument);
        }
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        kind = PathKind::Regular;
        file = std::make_unique<PosixFile>(fd);
        return {};
    }

    std::error_code CreateTemporary(const std::string& folder, std::string& path,
                                    std::unique_ptr<IOpenFile>& file) override
    {
        return CreateUnderTemporaryName(
            folder, '/',
            [&file](const std::string& candidate) -> TemporaryAttempt {
                int fd;
                {
                    SignalsBlocked blocked;
                    // 0666: the umask and the folder's default ACL decide, as
                    // for any new file.
                    fd = ::open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC,
                                0666);
                    if (fd >= 0)
                        List(candidate);
                }
                if (fd < 0)
                    return {LastError(), errno == EEXIST};
                file = std::make_unique<PosixFile>(fd);
                return {};
            },
            std::make_error_code(std::errc::file_exists), path);
    }

    std::error_code ReplaceWith(const std::string& temporary, const std::string& target) override
    {
        SignalsBlocked blocked;
        if (::rename(temporary.c_str(), target.c_str()) != 0)
            return LastError();
        Unlist(temporary);
        return {};
    }

    std::error_code RemoveTemporary(const std::string& temporary) override
    {
        SignalsBlocked blocked;
        const int removed = ::unlink(temporary.c_str());
        const std::error_code error = removed != 0 ? LastError() : std::error_code{};
        Unlist(temporary);
        return error;
    }

    std::error_code SyncFolder(const std::string& folder) override
    {
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return LastError();
        std::error_code error;
        while (::fsync(fd) != 0) {
            if (errno == EINTR)
                continue;
            // Some file systems cannot sync a folder at all; nothing is lost
            // by that.
            if (errno != EINVAL && errno != ENOTSUP && errno != EBADF)
                error = LastError();
            break;
        }
        ::close(fd);
        return error;
    }
};

}  // namespace

IFileSystem& SystemFileSystem()
{
    static PosixFileSystem system;
    return system;
}

void RemoveTemporaries() noexcept
{
    for (auto& slot : g_temporaries) {
        if (const char* path = slot.load())
            ::unlink(path);
    }
}

}  // namespace sylmor::fileio
