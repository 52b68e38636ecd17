// Opening files for the readers, and saving without risking the file that
// was there.
#pragma once

#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>

#include "files/FileStatus.h"

namespace sylmor {

// Paths travel through the program as UTF-8.
std::filesystem::path PathFromUtf8(const std::string& utf8);

// False when the file cannot be opened for binary reading or is a folder.
bool OpenForReading(const std::string& utf8Path, std::ifstream& in);

// A free name for a temporary file in the target's folder.
std::filesystem::path TemporaryBeside(const std::filesystem::path& target);

// Calls `write` on a temporary file in the target's folder; the temporary
// replaces the target only when `write` returns true and the file was closed
// cleanly. Otherwise the temporary is removed and the target stays as it was.
// CannotOpen when the temporary cannot be created or the target is a folder,
// WriteError for everything after that.
FileStatus WriteReplacing(const std::string& utf8Path,
                          const std::function<bool(std::ostream&)>& write);

}  // namespace sylmor
