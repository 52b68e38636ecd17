// SPDX-License-Identifier: GPL-3.0-or-later
// The file system of Windows, through its wide-character calls.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "platform/files/FileSystem.h"

namespace sylmor::fileio {

namespace {

// Carries out the file operations of IFileSystem and IOpenFile with Win32 calls, turning UTF-8
// paths into UTF-16 on the way in and failures into system-category error codes on the way out.
// Win32FileSystem works on paths and keeps no state; the files it opens are handed out as
// Win32File objects, each owning one handle. To replace a file, CreateTemporary yields a new file
// to write, which has to be closed before ReplaceWith moves it over the target. An error must be
// fetched straight after the call that failed, since a later call can overwrite it.
std::error_code LastError() { return {static_cast<int>(::GetLastError()), std::system_category()}; }

std::error_code ErrorOf(DWORD code) { return {static_cast<int>(code), std::system_category()}; }

// Converts in two passes, the first only measuring. The length is passed explicitly, so no
// terminator is counted: "é.syl" is 6 bytes and becomes 5 wide characters.
std::wstring Wide(const std::string& utf8)
{
    // MultiByteToWideChar treats a length of zero as an error, so an empty string is answered
    // here.
    if (utf8.empty())
        return {};
    const int size = static_cast<int>(utf8.size());
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), n);
    return wide;
}

// Windows reports a missing last component and a missing folder on the way to it with different
// codes; both mean that nothing is there.
bool IsMissing(DWORD code) { return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND; }

class Win32File : public IOpenFile {
public:
    explicit Win32File(HANDLE handle) : m_handle(handle) {}
    ~Win32File() override
    {
        // A failure to close goes unreported here; a caller that needs to know calls Close first,
        // which leaves nothing for the destructor to do.
        if (m_handle != INVALID_HANDLE_VALUE)
            ::CloseHandle(m_handle);
    }

    std::error_code Read(void* data, std::size_t size, std::size_t& got) override
    {
        DWORD n = 0;
        // ReadFile counts in 32 bits, so one call asks for at most 1 GiB. A caller must expect
        // fewer bytes than it asked for; success with got at 0 is the end of the file.
        const DWORD want = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
        if (!::ReadFile(m_handle, data, want, &n, nullptr))
            return LastError();
        got = n;
        return {};
    }

    std::error_code Write(const void* data, std::size_t size) override
    {
        const char* next = static_cast<const char*>(data);
        // Goes on until everything is written: 2.5 GiB goes out as 1, 1 and 0.5 GiB if each call
        // takes all it is offered. A size of 0 succeeds without a call.
        while (size > 0) {
            const DWORD want = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
            DWORD n = 0;
            if (!::WriteFile(m_handle, next, want, &n, nullptr))
                return LastError();
            // A write that succeeds without taking a byte would keep this loop running forever, so
            // it counts as a fault.
            if (n == 0)
                return ErrorOf(ERROR_WRITE_FAULT);
            next += n;
            size -= n;
        }
        return {};
    }

    std::error_code Seek(std::int64_t offset, Whence whence, std::int64_t& position) override
    {
        LARGE_INTEGER distance;
        distance.QuadPart = offset;
        LARGE_INTEGER at;
        const DWORD how = whence == Whence::Begin ? FILE_BEGIN
                          : whence == Whence::End ? FILE_END
                                                  : FILE_CURRENT;
        if (!::SetFilePointerEx(m_handle, distance, &at, how))
            return LastError();
        position = at.QuadPart;
        return {};
    }

    std::error_code Size(std::int64_t& size) override
    {
        LARGE_INTEGER n;
        if (!::GetFileSizeEx(m_handle, &n))
            return LastError();
        size = n.QuadPart;
        return {};
    }

    // FlushFileBuffers needs a handle with write access, so this works on a file from
    // CreateTemporary but fails on one from OpenForReading.
    std::error_code Sync() override
    {
        if (!::FlushFileBuffers(m_handle))
            return LastError();
        return {};
    }

    std::error_code SetMode(unsigned) override { return {}; }  // no modes to keep

    std::error_code Close() override
    {
        if (m_handle == INVALID_HANDLE_VALUE)
            return ErrorOf(ERROR_INVALID_HANDLE);
        const HANDLE handle = m_handle;
        // Cleared before the result is known, so that even after a failed close neither the
        // destructor nor a second Close touches the handle again.
        m_handle = INVALID_HANDLE_VALUE;
        if (!::CloseHandle(handle))
            return LastError();
        return {};
    }

private:
    HANDLE m_handle;
};

// Lets other programs go on reading, writing, renaming or deleting a file while it is open here.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

class Win32FileSystem : public IFileSystem {
public:
    std::error_code Inspect(const std::string& path, PathInfo& info) override
    {
        const DWORD attributes = ::GetFileAttributesW(Wide(path).c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) {
            const DWORD code = ::GetLastError();
            // A missing path is an answer, not an error: info goes back to its defaults and the
            // call succeeds.
            if (IsMissing(code)) {
                info = {};
                return {};
            }
            return ErrorOf(code);
        }
        info.mode = 0;
        if (attributes & FILE_ATTRIBUTE_DIRECTORY)
            info.kind = PathKind::Folder;
        else if (attributes & FILE_ATTRIBUTE_DEVICE)
            info.kind = PathKind::Other;
        else
            info.kind = PathKind::Regular;
        return {};
    }

    std::string FollowLink(const std::string& path) override { return path; }

    std::error_code CheckWritable(const std::string& path) override
    {
        const std::wstring wide = Wide(path);
        const DWORD attributes = ::GetFileAttributesW(wide.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
            return ErrorOf(ERROR_ACCESS_DENIED);
        // OPEN_EXISTING neither creates nor truncates, so this trial opening leaves the contents
        // as they are, and a missing file is an error.
        const HANDLE handle = ::CreateFileW(wide.c_str(), GENERIC_WRITE, kShareAll, nullptr,
                                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE)
            return LastError();
        const bool disk = ::GetFileType(handle) == FILE_TYPE_DISK;
        ::CloseHandle(handle);
        return disk ? std::error_code{} : ErrorOf(ERROR_INVALID_FUNCTION);
    }

    std::error_code OpenForReading(const std::string& path, std::unique_ptr<IOpenFile>& file,
                                   PathKind& kind) override
    {
        const std::wstring wide = Wide(path);
        const DWORD attributes = ::GetFileAttributesW(wide.c_str());
        // CreateFileW refuses a folder with a plain access error when opened this way; asking
        // first lets the caller be told that it is a folder.
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            kind = PathKind::Folder;
            return ErrorOf(ERROR_DIRECTORY);
        }
        const HANDLE handle = ::CreateFileW(wide.c_str(), GENERIC_READ, kShareAll, nullptr,
                                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            kind = PathKind::Missing;
            return LastError();
        }
        // Pipes and devices answer to file names too; only a disk file is read.
        if (::GetFileType(handle) != FILE_TYPE_DISK) {
            ::CloseHandle(handle);
            kind = PathKind::Other;
            return ErrorOf(ERROR_INVALID_FUNCTION);
        }
        kind = PathKind::Regular;
        // The handle belongs to the Win32File from here on; file is set only on this path.
        file = std::make_unique<Win32File>(handle);
        return {};
    }

    std::error_code CreateTemporary(const std::string& folder, std::string& path,
                                    std::unique_ptr<IOpenFile>& file) override
    {
        return CreateUnderTemporaryName(
            folder, '\\',
            [&file](const std::string& candidate) -> TemporaryAttempt {
                // CREATE_NEW fails if the name exists, so testing and claiming it are one step and
                // no other file is overwritten. Sharing allows reading only, which blocks renaming
                // and deleting until this handle is closed.
                const HANDLE handle = ::CreateFileW(
                    Wide(candidate).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
                if (handle == INVALID_HANDLE_VALUE) {
                    const DWORD code = ::GetLastError();
                    return {ErrorOf(code),
                            code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS};
                }
                file = std::make_unique<Win32File>(handle);
                return {};
            },
            ErrorOf(ERROR_FILE_EXISTS), path);
    }

    // Copying is not allowed as a fallback, so both paths must be on the same volume; a temporary
    // made in the target's own folder meets that.
    std::error_code ReplaceWith(const std::string& temporary, const std::string& target) override
    {
        // Write-through: the move is on the disk when the call returns, which
        // is what syncing the folder does elsewhere.
        if (!::MoveFileExW(Wide(temporary).c_str(), Wide(target).c_str(),
                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return LastError();
        return {};
    }

    std::error_code RemoveTemporary(const std::string& temporary) override
    {
        if (!::DeleteFileW(Wide(temporary).c_str()))
            return LastError();
        return {};
    }

    std::error_code SyncFolder(const std::string&) override { return {}; }
};

}  // namespace

IFileSystem& SystemFileSystem()
{
    // Built on the first call, and only once even if several threads arrive together; callers get
    // a reference and do not own it.
    static Win32FileSystem system;
    return system;
}

// The Windows programs install no signal handlers.
void RemoveTemporaries() noexcept {}

}  // namespace sylmor::fileio
