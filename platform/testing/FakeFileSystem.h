// SPDX-License-Identifier: GPL-3.0-or-later
// The file system's double: files and folders in memory, with the failures a
// test scripts (a disk that fills up, folders and files that may not be
// written, things that are no regular files, any one step failing), and a
// log of every step in order. Paths are plain strings with '/' between
// names; there are no links.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "platform/files/FileSystem.h"

namespace sylmor::platform::testing {

class FakeFileSystem : public fileio::IFileSystem {
public:
    struct Node {
        fileio::PathKind kind = fileio::PathKind::Regular;
        std::vector<unsigned char> bytes;
        unsigned mode = 0644;
        // A file: this process may write it. A folder: files may be made in it.
        bool mayWrite = true;
    };

    void AddFolder(const std::string& path, bool mayWrite = true);
    void AddFile(const std::string& path, std::vector<unsigned char> bytes, unsigned mode = 0644,
                 bool mayWrite = true);
    void AddOther(const std::string& path);  // a FIFO, a device
    const Node* Find(const std::string& path) const;
    // The names in a folder.
    std::set<std::string> Listing(const std::string& folder) const;

    // Bytes the files may still grow by in all; a write beyond writes what
    // fits and fails with "no space left". Negative: no limit.
    std::int64_t spaceLeft = -1;
    // A step that fails with its error: "inspect", "check", "open", "create",
    // "write", "read", "seek", "size", "setMode", "sync", "close", "rename",
    // "remove", "syncFolder".
    std::map<std::string, std::error_code> failing;
    // The mode a new file gets: 0666 less the umask.
    unsigned newFileMode = 0644;
    // "create P", "write N", "setMode M" (octal), "sync", "close",
    // "rename P Q", "remove P", "syncFolder P", for every step taken.
    std::vector<std::string> log;
    std::map<std::string, Node> nodes;

    std::error_code Inspect(const std::string& path, fileio::PathInfo& info) override;
    std::string FollowLink(const std::string& path) override { return path; }
    std::error_code CheckWritable(const std::string& path) override;
    std::error_code OpenForReading(const std::string& path,
                                   std::unique_ptr<fileio::IOpenFile>& file,
                                   fileio::PathKind& kind) override;
    std::error_code CreateTemporary(const std::string& folder, std::string& path,
                                    std::unique_ptr<fileio::IOpenFile>& file) override;
    std::error_code ReplaceWith(const std::string& temporary, const std::string& target) override;
    std::error_code RemoveTemporary(const std::string& temporary) override;
    std::error_code SyncFolder(const std::string& folder) override;

    // For the open files: the scripted failure of a step, or none.
    std::error_code Failing(const std::string& step) const;

private:
    int m_created = 0;
};

}  // namespace sylmor::platform::testing
