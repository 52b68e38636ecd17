// SPDX-License-Identifier: GPL-3.0-or-later
// The few file-system operations that saving and loading are built from,
// behind an interface: the system's own (POSIX or Win32) for the programs,
// an in-memory double (platform/testing/FakeFileSystem.h) for tests that
// script failures. Paths are UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <system_error>

namespace sylmor::fileio {

enum class PathKind {
    Missing,
    Regular,
    Folder,
    Other,  // a FIFO, a device, a socket: nothing a save or load may touch
};

struct PathInfo {
    PathKind kind = PathKind::Missing;
    unsigned mode = 0;  // permission bits; 0 where the system keeps none
};

enum class Whence { Begin, Current, End };

// An open file. Write writes all of `size` or reports why not; a failed
// write may have written a part.
class IOpenFile {
public:
    virtual ~IOpenFile() = default;
    virtual std::error_code Read(void* data, std::size_t size, std::size_t& got) = 0;
    virtual std::error_code Write(const void* data, std::size_t size) = 0;
    virtual std::error_code Seek(std::int64_t offset, Whence whence, std::int64_t& position) = 0;
    virtual std::error_code Size(std::int64_t& size) = 0;
    // Waits until what was written is on the disk itself.
    virtual std::error_code Sync() = 0;
    virtual std::error_code SetMode(unsigned mode) = 0;
    virtual std::error_code Close() = 0;
};

class IFileSystem {
public:
    virtual ~IFileSystem() = default;
    // What `path` names, links followed. A missing path is no error.
    virtual std::error_code Inspect(const std::string& path, PathInfo& info) = 0;
    // The file a link points to; `path` itself when it is no link or a
    // dangling one.
    virtual std::string FollowLink(const std::string& path) = 0;
    // Whether this process may write the existing regular file `path`;
    // nothing in it changes.
    virtual std::error_code CheckWritable(const std::string& path) = 0;
    // Opens a regular file for reading without ever waiting on it. Anything
    // else is refused with its kind in `kind` (Folder or Other).
    virtual std::error_code OpenForReading(const std::string& path,
                                           std::unique_ptr<IOpenFile>& file, PathKind& kind) = 0;
    // A new, empty file under a free name in `folder`, for writing and
    // reading; a new file's mode is the system's default for new files.
    virtual std::error_code CreateTemporary(const std::string& folder, std::string& path,
                                            std::unique_ptr<IOpenFile>& file) = 0;
    // Puts the closed temporary in the target's place in one step.
    virtual std::error_code ReplaceWith(const std::string& temporary,
                                        const std::string& target) = 0;
    virtual std::error_code RemoveTemporary(const std::string& temporary) = 0;
    // Makes a rename in `folder` last through a power cut.
    virtual std::error_code SyncFolder(const std::string& folder) = 0;
};

// The system's own file system.
IFileSystem& SystemFileSystem();

// Removes every temporary file SystemFileSystem() has created and not yet
// put in place or removed. Async-signal-safe, for signal handlers that end
// the process.
void RemoveTemporaries() noexcept;

std::filesystem::path PathFromUtf8(const std::string& utf8);
std::string Utf8FromPath(const std::filesystem::path& path);

// The folder a file of that name is in: "." for a bare name.
std::string FolderOf(const std::string& utf8Path);

// A fresh name for a save's temporary file, to stand in its target's folder.
// Safe to call from several threads at once.
std::string TemporaryName();

// What one try to create a temporary came to: made (no error), refused
// because a file of that name exists, or refused for another reason.
struct TemporaryAttempt {
    std::error_code error;
    bool nameTaken = false;
};

// For the file systems' CreateTemporary: `create` is tried with fresh names
// in `folder` (joined by `separator`) until one is not taken; `path` is then
// the name it made. `allTaken` when no free name was found.
std::error_code CreateUnderTemporaryName(
    const std::string& folder, char separator,
    const std::function<TemporaryAttempt(const std::string& candidate)>& create,
    std::error_code allTaken, std::string& path);

}  // namespace sylmor::fileio
