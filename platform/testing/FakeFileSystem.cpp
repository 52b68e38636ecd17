// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/testing/FakeFileSystem.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace sylmor::platform::testing {

namespace {

using fileio::PathKind;

// Keeps a small file system in one map from full path to node, and plays the scripted failures and
// the disk limit over it. An open file holds its path and its own position, and looks its node up
// again for each step, so the map stays the only place where contents live. A typical save runs
// through CreateTemporary, writes and Close on the handle, then ReplaceWith, which moves the node
// to the target path. Steps that change or sync something are added to the log.
std::error_code Errc(std::errc e) { return std::make_error_code(e); }

// The text before the last slash: "/docs/a" gives "/docs", "/a" gives "/", and a bare "a" gives
// ".". The root is its own parent here.
std::string Parent(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A handle on a path, not on a node: once ReplaceWith or RemoveTemporary has taken the path out of
// the map, its steps fail with a bad descriptor, apart from Close. The file system must outlive
// it.
class FakeFile : public fileio::IOpenFile {
public:
    FakeFile(FakeFileSystem& fs, std::string path, bool writable)
        : m_fs(fs), m_path(std::move(path)), m_writable(writable)
    {}

    std::error_code Read(void* data, std::size_t size, std::size_t& got) override
    {
        got = 0;
        if (const auto error = Check("read"))
            return error;
        const auto& bytes = Node().bytes;
        // At or past the end this is skipped, and the read succeeds with nothing got. With 10
        // bytes and the position at 8, a read of 4 gets 2.
        if (m_position < static_cast<std::int64_t>(bytes.size())) {
            got = std::min(size, bytes.size() - static_cast<std::size_t>(m_position));
            std::memcpy(data, bytes.data() + m_position, got);
            m_position += static_cast<std::int64_t>(got);
        }
        return {};
    }

    std::error_code Write(const void* data, std::size_t size) override
    {
        if (const auto error = Check("write"))
            return error;
        if (!m_writable)
            return Errc(std::errc::bad_file_descriptor);
        // Logged with the size asked for, before the space is worked out, so a write cut short by
        // a full disk shows its full size too.
        m_fs.log.push_back("write " + std::to_string(size));
        auto& bytes = Node().bytes;
        const auto at = static_cast<std::size_t>(m_position);
        std::size_t fits = size;
        if (m_fs.spaceLeft >= 0) {
            // Overwriting existing bytes costs no space; only growth does. With 10 bytes, the
            // position at 8, 3 bytes left and 6 to write, 2 fit in place and 3 by growing, so 5
            // are written, nothing is left, and the call fails for lack of space.
            const std::size_t inPlace = at < bytes.size() ? bytes.size() - at : 0;
            fits = std::min(size, inPlace + static_cast<std::size_t>(m_fs.spaceLeft));
        }
        if (at + fits > bytes.size()) {
            if (m_fs.spaceLeft >= 0)
                m_fs.spaceLeft -= static_cast<std::int64_t>(at + fits - bytes.size());
            bytes.resize(at + fits);
        }
        if (fits > 0)
            std::memcpy(bytes.data() + at, data, fits);
        // The position moves past the part that fitted even when the call then fails.
        m_position += static_cast<std::int64_t>(fits);
        return fits < size ? Errc(std::errc::no_space_on_device) : std::error_code{};
    }

    std::error_code Seek(std::int64_t offset, fileio::Whence whence,
                         std::int64_t& position) override
    {
        if (const auto error = Check("seek"))
            return error;
        const std::int64_t base = whence == fileio::Whence::Begin ? 0
                                  : whence == fileio::Whence::End
                                      ? static_cast<std::int64_t>(Node().bytes.size())
                                      : m_position;
        // A target before the start is refused and the position stays as it was; one past the end
        // is accepted, and the file doesn't grow until something is written.
        if (base + offset < 0)
            return Errc(std::errc::invalid_argument);
        position = m_position = base + offset;
        return {};
    }

    std::error_code Size(std::int64_t& size) override
    {
        if (const auto error = Check("size"))
            return error;
        size = static_cast<std::int64_t>(Node().bytes.size());
        return {};
    }

    std::error_code Sync() override
    {
        if (const auto error = Check("sync"))
            return error;
        m_fs.log.push_back("sync");
        return {};
    }

    std::error_code SetMode(unsigned mode) override
    {
        if (const auto error = Check("setMode"))
            return error;
        char text[16];
        // Four octal digits with leading zeros, so mode 0600 is logged as "setMode 0600".
        std::snprintf(text, sizeof text, "%04o", mode);
        m_fs.log.push_back(std::string("setMode ") + text);
        Node().mode = mode;
        return {};
    }

    // Skips Check, so a handle can still be closed after its path was renamed or removed. The
    // handle counts as closed, and the step is logged, even when a failure is scripted; a second
    // call gets a bad descriptor.
    std::error_code Close() override
    {
        if (m_closed)
            return Errc(std::errc::bad_file_descriptor);
        m_closed = true;
        m_fs.log.push_back("close");
        return m_fs.Failing("close");
    }

private:
    // Has to pass before Node() is used, since that lookup throws when the path is gone.
    std::error_code Check(const std::string& step) const
    {
        if (m_closed || !m_fs.Find(m_path))
            return Errc(std::errc::bad_file_descriptor);
        return m_fs.Failing(step);
    }
    FakeFileSystem::Node& Node() { return m_fs.nodes.at(m_path); }

    FakeFileSystem& m_fs;
    std::string m_path;
    bool m_writable;
    bool m_closed = false;
    std::int64_t m_position = 0;
};

}  // namespace

// Replaces whatever stood at the path. Parent folders are not made along with it, and
// CreateTemporary needs its folder to have been added.
void FakeFileSystem::AddFolder(const std::string& path, bool mayWrite)
{
    nodes[path] = Node{PathKind::Folder, {}, 0755, mayWrite};
}

void FakeFileSystem::AddFile(const std::string& path, std::vector<unsigned char> bytes,
                             unsigned mode, bool mayWrite)
{
    nodes[path] = Node{PathKind::Regular, std::move(bytes), mode, mayWrite};
}

void FakeFileSystem::AddOther(const std::string& path)
{
    nodes[path] = Node{PathKind::Other, {}, 0644, true};
}

const FakeFileSystem::Node* FakeFileSystem::Find(const std::string& path) const
{
    const auto it = nodes.find(path);
    return it == nodes.end() ? nullptr : &it->second;
}

std::set<std::string> FakeFileSystem::Listing(const std::string& folder) const
{
    std::set<std::string> names;
    for (const auto& [path, node] : nodes) {
        // Direct children only. The folder itself is left out because the root would otherwise be
        // listed as its own child.
        if (path != folder && Parent(path) == folder)
            names.insert(path.substr(folder == "/" ? 1 : folder.size() + 1));
    }
    return names;
}

std::error_code FakeFileSystem::Failing(const std::string& step) const
{
    const auto it = failing.find(step);
    return it == failing.end() ? std::error_code{} : it->second;
}

std::error_code FakeFileSystem::Inspect(const std::string& path, fileio::PathInfo& info)
{
    if (const auto error = Failing("inspect"))
        return error;
    const Node* node = Find(path);
    // A path that isn't there is no error: the caller gets a default PathInfo and success.
    info = node ? fileio::PathInfo{node->kind, node->mode} : fileio::PathInfo{};
    return {};
}

std::error_code FakeFileSystem::CheckWritable(const std::string& path)
{
    if (const auto error = Failing("check"))
        return error;
    const Node* node = Find(path);
    if (!node)
        return Errc(std::errc::no_such_file_or_directory);
    if (node->kind != PathKind::Regular)
        return Errc(std::errc::invalid_argument);
    return node->mayWrite ? std::error_code{} : Errc(std::errc::permission_denied);
}

std::error_code FakeFileSystem::OpenForReading(const std::string& path,
                                               std::unique_ptr<fileio::IOpenFile>& file,
                                               fileio::PathKind& kind)
{
    const Node* node = Find(path);
    // Set before any check can fail, so the caller learns the kind along with the error.
    kind = node ? node->kind : PathKind::Missing;
    if (!node)
        return Errc(std::errc::no_such_file_or_directory);
    if (node->kind != PathKind::Regular)
        return Errc(std::errc::invalid_argument);
    // Comes after the checks on the node, so a missing path keeps its own error even when an
    // "open" failure is scripted.
    if (const auto error = Failing("open"))
        return error;
    file = std::make_unique<FakeFile>(*this, path, false);
    return {};
}

std::error_code FakeFileSystem::CreateTemporary(const std::string& folder, std::string& path,
                                                std::unique_ptr<fileio::IOpenFile>& file)
{
    const Node* parent = Find(folder);
    if (!parent)
        return Errc(std::errc::no_such_file_or_directory);
    if (parent->kind != PathKind::Folder)
        return Errc(std::errc::not_a_directory);
    if (!parent->mayWrite)
        return Errc(std::errc::permission_denied);
    if (const auto error = Failing("create"))
        return error;
    // The counter makes each name new within this file system. In "/docs" the first is
    // "/docs/.temporary-1"; for the root the folder is dropped, which avoids a double slash.
    path = (folder == "/" ? "" : folder) + "/.temporary-" + std::to_string(++m_created);
    nodes[path] = Node{PathKind::Regular, {}, newFileMode, true};
    log.push_back("create " + path);
    file = std::make_unique<FakeFile>(*this, path, true);
    return {};
}

std::error_code FakeFileSystem::ReplaceWith(const std::string& temporary, const std::string& target)
{
    if (const auto error = Failing("rename"))
        return error;
    if (!Find(temporary))
        return Errc(std::errc::no_such_file_or_directory);
    // The replaced contents give their room back: with 20 bytes left, replacing a file of 100
    // leaves 120. The temporary's own bytes were charged as they were written.
    if (const Node* old = Find(target); old && spaceLeft >= 0)
        spaceLeft += static_cast<std::int64_t>(old->bytes.size());
    // The whole node moves, so the target takes on the temporary's mode and write permission as
    // well as its bytes.
    nodes[target] = std::move(nodes.at(temporary));
    nodes.erase(temporary);
    log.push_back("rename " + temporary + " " + target);
    return {};
}

std::error_code FakeFileSystem::RemoveTemporary(const std::string& temporary)
{
    if (const auto error = Failing("remove"))
        return error;
    const Node* node = Find(temporary);
    if (!node)
        return Errc(std::errc::no_such_file_or_directory);
    // Read before the erase, which ends the node's life.
    if (spaceLeft >= 0)
        spaceLeft += static_cast<std::int64_t>(node->bytes.size());
    nodes.erase(temporary);
    log.push_back("remove " + temporary);
    return {};
}

std::error_code FakeFileSystem::SyncFolder(const std::string& folder)
{
    if (const auto error = Failing("syncFolder"))
        return error;
    log.push_back("syncFolder " + folder);
    return {};
}

}  // namespace sylmor::platform::testing
