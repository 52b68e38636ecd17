// SPDX-License-Identifier: GPL-3.0-or-later
// The one way the programs write a file: into a temporary beside the
// target, every write checked, synced, and renamed over the target only when
// all of it is on the disk; and the one way they open a file to read it,
// which never waits on anything but a regular file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <istream>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>
#include <system_error>

#include "errors/Error.h"
#include "platform/files/FileSystem.h"

namespace sylmor::fileio {

class SafeFile {
public:
    explicit SafeFile(IFileSystem& fs = SystemFileSystem()) : m_fs(fs) {}
    ~SafeFile() { Abort(); }  // an uncommitted file goes
    SafeFile(const SafeFile&) = delete;
    SafeFile& operator=(const SafeFile&) = delete;

    // Refuses a target that is a folder (IsFolder) or no regular file
    // (NotRegularFile) or that this process may not write (NotWritable), and
    // a folder it cannot create a file in (CannotCreateBeside); otherwise the
    // temporary is open, with the mode of the file it is to replace. A link
    // is followed: its file is replaced, not the link. Errors name the target
    // as given.
    Error Open(const std::string& target);

    // A failure is kept, the later calls fail too, and Commit reports it:
    // a writer that ignores what a call returns cannot hide it.
    bool Write(const void* data, std::size_t size);
    std::int64_t Read(void* data, std::size_t size);        // -1 on failure
    std::int64_t Seek(std::int64_t offset, Whence whence);  // the new position, or -1
    std::int64_t Tell() const { return m_position; }
    std::int64_t Size();  // -1 on failure

    bool Failed() const { return static_cast<bool>(m_error); }
    // The first failure (CannotWrite, naming the target); Ok when none has.
    Error Failure() const;

    // Syncs and closes the temporary, renames it over the target and syncs
    // the folder. On a failure before the rename (CannotWrite, NotOpen,
    // CannotPutInPlace) the temporary is removed and the target is as it
    // was; FolderNotSynced comes after it.
    Error Commit();
    // Closes and removes the temporary.
    void Abort();

private:
    bool Fail(std::error_code error);

    IFileSystem& m_fs;
    std::unique_ptr<IOpenFile> m_file;
    std::string m_shownName;  // as the caller gave it
    std::string m_target;     // links followed
    std::string m_temporary;
    unsigned m_mode = 0;  // of the file being replaced; 0 for a new one
    std::int64_t m_position = 0;
    std::error_code m_error;
};

// Saves a small file that `write` produces in memory: nothing reaches the
// disk unless `write` returns true with its stream intact (else
// ItemsNotWritten).
Error SaveFile(const std::string& target, const std::function<bool(std::ostream&)>& write,
               IFileSystem& fs = SystemFileSystem());

// A regular file open for reading as a stream that can seek.
class InputFile {
public:
    InputFile();
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // CannotOpen, IsFolder or NotRegularFile, naming the file, for a missing
    // file, a folder, or anything else that is no regular file.
    Error Open(const std::string& path, IFileSystem& fs = SystemFileSystem());
    std::istream& Stream() { return m_stream; }

private:
    class Buffer;
    std::unique_ptr<Buffer> m_buffer;
    std::istream m_stream;
};

}  // namespace sylmor::fileio
