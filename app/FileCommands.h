// SPDX-License-Identifier: GPL-3.0-or-later
// What the window commands that load and save files share: the file dialog's
// settings, its failures, and the messages for a file that went wrong.
#pragma once

#include <string>

#include "errors/Error.h"
#include "platform/FileDialog.h"

namespace sylmor {

struct FileKind {
    const char* filter;     // "Pliki Sylmor (*.syl)"
    const char* pattern;    // "*.syl"
    const char* extension;  // "syl"
};

extern const FileKind kProgrammeFiles;
extern const FileKind kRangeFiles;
extern const FileKind kSequenceFiles;

// One filter entry, the caller's name buffer, a title and flags; the dialog
// opens in the folder last used for this kind of file.
platform::OPENFILENAME FileDialogFor(platform::CWnd* owner, const FileKind& kind, std::string& name,
                                     const char* title, platform::DWORD flags);

// False when no usable name came back; the user has been told why, unless
// they cancelled. A name that came back makes its folder the one the next
// dialog for files of that extension opens in.
bool ChooseFile(platform::CWnd* owner, platform::OPENFILENAME& ofn, bool save);

// Where the dialogs of one kind of file ("syl", "rng", "sylseq", "eksport")
// last were, kept between runs in the user's settings.
std::string FolderSetting(const std::string& kind);
void RememberFolder(const std::string& kind, const std::string& path);

// The message box for a programme or range file that could not be read or
// written.
void ReportFileError(platform::CWnd* owner, const Error& error);

}  // namespace sylmor
