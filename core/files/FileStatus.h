// SPDX-License-Identifier: GPL-3.0-or-later
// Outcomes of reading and writing the programme and range files, with the
// messages the user sees for them.
#pragma once

namespace sylmor {

enum class FileStatus {
    Ok,
    CannotOpen,  // the file could not be opened
    BadFile,     // the magic does not match the file's length
    ReadError,   // fewer or other items than the format holds
    WriteError,  // not every item reached the disk; the old file is untouched
};

struct FileMessage {
    const char* text;     // UTF-8
    const char* caption;  // UTF-8
};

// The message box for a failure; Ok has an empty text.
FileMessage MessageFor(FileStatus status);

}  // namespace sylmor
