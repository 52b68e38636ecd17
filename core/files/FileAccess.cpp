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
    if (fs::is_directory(path, ec))
        return false;
    in.open(path, std::ios::binary);
    return in.is_open() && in.good();
}

fs::path TemporaryBeside(const fs::path& target)
{
    // A short name of its own, not the target's name with a suffix: a target
    // whose name is near the folder's length limit must still be savable.
    static std::mt19937_64 random{std::random_device{}()};
    static const char kHex[] = "0123456789abcdef";
    std::error_code ec;
    for (;;) {
        std::string name = ".sylmor-";
        auto bits = random();
        for (int i = 0; i < 12; ++i, bits >>= 4)
            name += kHex[bits & 15];
        name += ".tmp";
        fs::path candidate = target.parent_path() / name;
        if (!fs::exists(candidate, ec))
            return candidate;
    }
}

FileStatus WriteReplacing(const std::string& utf8Path,
                          const std::function<bool(std::ostream&)>& write)
{
    fs::path target = PathFromUtf8(utf8Path);
    std::error_code ec;
    // Saving through a link replaces the file it points to, not the link.
    if (fs::is_symlink(target, ec)) {
        const fs::path resolved = fs::canonical(target, ec);
        if (!ec)
            target = resolved;
    }
    const fs::file_status targetStatus = fs::status(target, ec);
    if (fs::is_directory(targetStatus))
        return FileStatus::CannotOpen;
    if (fs::exists(targetStatus)) {
        // A file the user may not write stays refused, as opening it for
        // writing would be; appending nothing leaves its contents alone.
        std::ofstream probe(target, std::ios::binary | std::ios::app);
        if (!probe)
            return FileStatus::CannotOpen;
    }

    const fs::path temporary = TemporaryBeside(target);
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out)
        return FileStatus::CannotOpen;

    bool complete = write(out);
    out.flush();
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
