/*
 * Opens files by UTF-8 path and writes them so that a target is replaced only by complete new
 * contents. WriteReplacing has the caller's function fill a temporary file beside the target,
 * checks the stream, then renames the file over the target. If writing or renaming fails, it tries
 * to remove the temporary file and the target keeps its old contents.
 */
#include "files/FileAccess.h"

#include <fstream>
#include <random>
#include <system_error>

namespace fs = std::filesystem;

namespace sylmor {

std::filesystem::path PathFromUtf8(const std::string& utf8)
{
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

bool OpenForReading(const std::string& utf8Path, std::ifstream& in)
{
    const fs::path path = PathFromUtf8(utf8Path);
    std::error_code ec;
    // Some platforms let a stream open a directory, so that case is ruled out first.
    if (fs::is_directory(path, ec))
        return false;
    in.open(path, std::ios::binary);
    return in.is_open() && in.good();
}

namespace {

fs::path TemporaryBeside(const fs::path& target)
{
    static std::mt19937_64 random{std::random_device{}()};
    static const char kHex[] = "0123456789abcdef";
    std::error_code ec;
    for (;;) {
        std::string suffix = ".~";
        auto bits = random();
        for (int i = 0; i < 12; ++i, bits >>= 4)
            suffix += kHex[bits & 15];
        fs::path candidate = target;
        candidate += suffix;
        if (!fs::exists(candidate, ec))
            return candidate;
    }
}

}  // namespace

FileStatus WriteReplacing(const std::string& utf8Path,
                          const std::function<bool(std::ostream&)>& write)
{
    const fs::path target = PathFromUtf8(utf8Path);
    std::error_code ec;
    const fs::file_status targetStatus = fs::status(target, ec);
    if (fs::is_directory(targetStatus))
        return FileStatus::CannotOpen;

    // In the target's own folder, so that the rename need not cross file systems.
    const fs::path temporary = TemporaryBeside(target);
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out)
        return FileStatus::CannotOpen;

    bool complete = write(out);
    out.flush();
    // Buffered data may fail only when flushed or closed, so both are checked before the target is
    // replaced.
    complete = complete && out.good();
    out.close();
    complete = complete && !out.fail();

    if (complete && fs::exists(targetStatus))
        fs::permissions(temporary, targetStatus.permissions(), ec);  // best effort
    if (complete) {
        fs::rename(temporary, target, ec);
        complete = !ec;
    }
    if (!complete) {
        fs::remove(temporary, ec);  // nothing more can be done if this fails
        return FileStatus::WriteError;
    }
    return FileStatus::Ok;
}

}  // namespace sylmor
