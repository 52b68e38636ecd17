// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/SafeFile.h"

#include <atomic>
#include <cstdint>
#include <random>
#include <sstream>
#include <utility>

namespace sylmor::fileio {

namespace {}  // namespace

std::filesystem::path PathFromUtf8(const std::string& utf8)
{
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string Utf8FromPath(const std::filesystem::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::string FolderOf(const std::string& utf8Path)
{
    const std::filesystem::path folder = PathFromUtf8(utf8Path).parent_path();
    return folder.empty() ? std::string(".") : Utf8FromPath(folder);
}

std::string TemporaryName()
{
    // A short name of its own, not the target's name with a suffix: a target
    // whose name is near the folder's length limit must still be savable.
    // Saves and exports run on different threads at once, so the names come
    // from a counter (never the same twice in this process) mixed with a seed
    // drawn once (different in every process), not from a shared engine.
    static const std::uint64_t seed = [] {
        std::random_device device;
        return (std::uint64_t{device()} << 32) ^ device();
    }();
    static std::atomic<std::uint64_t> counter{0};
    // splitmix64's finaliser: every bit of the count reaches every bit of
    // the name.
    std::uint64_t bits =
        seed + (counter.fetch_add(1, std::memory_order_relaxed) + 1) * 0x9e3779b97f4a7c15ULL;
    bits = (bits ^ (bits >> 30)) * 0xbf58476d1ce4e5b9ULL;
    bits = (bits ^ (bits >> 27)) * 0x94d049bb133111ebULL;
    bits ^= bits >> 31;
    static const char kHex[] = "0123456789abcdef";
    std::string name = ".sylmor-";
    for (int i = 0; i < 12; ++i, bits >>= 4)
        name += kHex[bits & 15];
    return name + ".tmp";
}

std::error_code CreateUnderTemporaryName(
    const std::string& folder, char separator,
    const std::function<TemporaryAttempt(const std::string& candidate)>& create,
    std::error_code allTaken, std::string& path)
{
    // A name can be taken only by another process or a file left behind by
    // one that died; a hundred of them in a row is no accident.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string candidate = folder + separator + TemporaryName();
        const TemporaryAttempt result = create(candidate);
        if (result.nameTaken)
            continue;
        if (!result.error)
            path = candidate;
        return result.error;
    }
    return allTaken;
}

// --- writing -------------------------------------------------------------------

Error SafeFile::Open(const std::string& target)
{
    Abort();
    m_error.clear();
    m_position = 0;
    m_mode = 0;
    m_shownName = target;
    m_target = m_fs.FollowLink(target);

    PathInfo info;
    if (const std::error_code error = m_fs.Inspect(m_target, info))
        return Error::Of(ErrorCode::CannotReach, target, error);
    switch (info.kind) {
    case PathKind::Folder:
        return Error::Of(ErrorCode::IsFolder, target);
    case PathKind::Other:
        return Error::Of(ErrorCode::NotRegularFile, target);
    case PathKind::Regular:
        // Renaming over a file needs only the folder's permission, so the
        // file's own protection has to be honoured here.
        if (const std::error_code error = m_fs.CheckWritable(m_target))
            return Error::Of(ErrorCode::NotWritable, target, error);
        m_mode = info.mode;
        break;
    case PathKind::Missing:
        break;
    }

    std::unique_ptr<IOpenFile> file;
    if (const std::error_code error = m_fs.CreateTemporary(FolderOf(m_target), m_temporary, file)) {
        m_temporary.clear();
        return Error::Of(ErrorCode::CannotCreateBeside, target, error);
    }
    // At once, not at the end: a private file's new contents must not be
    // readable by others while they are being written.
    if (m_mode != 0) {
        // Best effort: file systems without modes (FAT) refuse any change.
        (void)file->SetMode(m_mode);
    }
    m_file = std::move(file);
    return {};
}

bool SafeFile::Fail(std::error_code error)
{
    if (!m_error)
        m_error = error;
    return false;
}

bool SafeFile::Write(const void* data, std::size_t size)
{
    if (!m_file)
        return Fail(std::make_error_code(std::errc::bad_file_descriptor));
    if (m_error)
        return false;
    if (const std::error_code error = m_file->Write(data, size))
        return Fail(error);
    m_position += static_cast<std::int64_t>(size);
    return true;
}

std::int64_t SafeFile::Read(void* data, std::size_t size)
{
    if (!m_file || m_error)
        return -1;
    std::size_t got = 0;
    if (const std::error_code error = m_file->Read(data, size, got)) {
        Fail(error);
        return -1;
    }
    m_position += static_cast<std::int64_t>(got);
    return static_cast<std::int64_t>(got);
}

std::int64_t SafeFile::Seek(std::int64_t offset, Whence whence)
{
    if (!m_file || m_error)
        return -1;
    std::int64_t position = 0;
    if (const std::error_code error = m_file->Seek(offset, whence, position)) {
        Fail(error);
        return -1;
    }
    m_position = position;
    return position;
}

std::int64_t SafeFile::Size()
{
    if (!m_file || m_error)
        return -1;
    std::int64_t size = 0;
    if (const std::error_code error = m_file->Size(size)) {
        Fail(error);
        return -1;
    }
    return size;
}

Error SafeFile::Failure() const
{
    if (!m_error)
        return {};
    return Error::Of(ErrorCode::CannotWrite, m_shownName, m_error);
}

Error SafeFile::Commit()
{
    if (!m_file)
        return Error::Of(ErrorCode::NotOpen, m_shownName);
    if (!m_error)
        Fail(m_file->Sync());
    // Network file systems may report a failed write only here.
    const std::error_code closed = m_file->Close();
    m_file.reset();
    if (!m_error)
        Fail(closed);
    if (m_error) {
        Error failure = Failure();
        Abort();
        return failure;
    }

    if (const std::error_code error = m_fs.ReplaceWith(m_temporary, m_target)) {
        Abort();
        return Error::Of(ErrorCode::CannotPutInPlace, m_shownName, error);
    }
    m_temporary.clear();
    if (const std::error_code error = m_fs.SyncFolder(FolderOf(m_target)))
        return Error::Of(ErrorCode::FolderNotSynced, m_shownName, error);
    return {};
}

void SafeFile::Abort()
{
    if (m_file) {
        (void)m_file->Close();  // the file is thrown away; how it closes does not matter
        m_file.reset();
    }
    if (!m_temporary.empty()) {
        (void)m_fs.RemoveTemporary(m_temporary);  // nothing more can be done if this fails
        m_temporary.clear();
    }
}

Error SaveFile(const std::string& target, const std::function<bool(std::ostream&)>& write,
               IFileSystem& fs)
{
    SafeFile file(fs);
    if (Error opened = file.Open(target); !opened.Ok())
        return opened;
    std::ostringstream image;
    if (!write(image) || !image.good())
        return Error::Of(ErrorCode::ItemsNotWritten, target);
    const std::string bytes = image.str();
    file.Write(bytes.data(), bytes.size());
    return file.Commit();
}

// --- reading -------------------------------------------------------------------

// Reads through the open file, seeking as the readers need to find a
// file's length.
class InputFile::Buffer : public std::streambuf {
public:
    explicit Buffer(std::unique_ptr<IOpenFile> file) : m_file(std::move(file)) {}
    ~Buffer() override { (void)m_file->Close(); }

protected:
    int_type underflow() override
    {
        if (gptr() < egptr())
            return traits_type::to_int_type(*gptr());
        std::size_t got = 0;
        if (m_file->Read(m_data, sizeof m_data, got) || got == 0)
            return traits_type::eof();
        m_filePosition += static_cast<std::int64_t>(got);
        setg(m_data, m_data, m_data + got);
        return traits_type::to_int_type(*gptr());
    }

    pos_type seekoff(off_type offset, std::ios_base::seekdir dir,
                     std::ios_base::openmode which) override
    {
        if (!(which & std::ios_base::in))
            return pos_type(off_type(-1));
        const std::int64_t here = m_filePosition - (egptr() - gptr());
        if (dir == std::ios_base::cur) {
            if (offset == 0)
                return pos_type(here);
            offset += here;
        }
        const Whence whence = dir == std::ios_base::end ? Whence::End : Whence::Begin;
        std::int64_t position = 0;
        if (m_file->Seek(offset, whence, position))
            return pos_type(off_type(-1));
        m_filePosition = position;
        setg(m_data, m_data, m_data);
        return pos_type(position);
    }

    pos_type seekpos(pos_type position, std::ios_base::openmode which) override
    {
        return seekoff(off_type(position), std::ios_base::beg, which);
    }

private:
    std::unique_ptr<IOpenFile> m_file;
    std::int64_t m_filePosition = 0;  // of the buffer's end
    char m_data[4096];
};

InputFile::InputFile() : m_stream(nullptr) {}

InputFile::~InputFile() = default;

Error InputFile::Open(const std::string& path, IFileSystem& fs)
{
    m_stream.rdbuf(nullptr);
    m_buffer.reset();
    std::unique_ptr<IOpenFile> file;
    PathKind kind = PathKind::Regular;
    if (const std::error_code error = fs.OpenForReading(path, file, kind)) {
        if (kind == PathKind::Folder)
            return Error::Of(ErrorCode::IsFolder, path);
        if (kind == PathKind::Other)
            return Error::Of(ErrorCode::NotRegularFile, path);
        return Error::Of(ErrorCode::CannotOpen, path, error);
    }
    m_buffer = std::make_unique<Buffer>(std::move(file));
    m_stream.rdbuf(m_buffer.get());
    m_stream.clear();
    return {};
}

}  // namespace sylmor::fileio
