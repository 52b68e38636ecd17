// SPDX-License-Identifier: GPL-3.0-or-later
// The two ways an unprivileged user may be refused a write, with the message
// each gives around the quoted target: the file is write-protected, or its
// folder takes no new file (where a save's temporary would go).
#pragma once

#include <filesystem>

#include "errors/Error.h"

namespace sylmor::test {

struct PermissionCase {
    const char* name;
    std::filesystem::perms fileMode;
    std::filesystem::perms folderMode;
    const char* before;  // the quoted target
    const char* after;
    ErrorCode code;
};

inline constexpr PermissionCase kRefusedWrites[] = {
    {"WriteProtectedFile", std::filesystem::perms(0444), std::filesystem::perms(0755), "",
     " may not be written: Permission denied", ErrorCode::NotWritable},
    {"ReadOnlyFolder", std::filesystem::perms(0644), std::filesystem::perms(0555),
     "cannot create a file in the folder of ", ": Permission denied",
     ErrorCode::CannotCreateBeside},
};

}  // namespace sylmor::test
