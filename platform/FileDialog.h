// SPDX-License-Identifier: GPL-3.0-or-later
// The common open and save dialogs, as the program asks for them: one filter
// entry, a title, flags, a default extension and a name buffer that the
// caller keeps between calls.
#pragma once

#include <string>
#include <vector>

#include "platform/Types.h"

namespace sylmor::platform {

class CWnd;

using DWORD = std::uint32_t;

// Flags given to the dialogs.
constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
// Flag the dialogs add on return: the chosen name's extension is not the
// default extension.
constexpr DWORD OFN_EXTENSIONDIFFERENT = 0x00000400;

// Extended error codes.
constexpr DWORD CDERR_GENERALCODES = 0x0000;  // no error: the user cancelled
constexpr DWORD CDERR_INITIALIZATION = 0x0002;
constexpr DWORD FNERR_BUFFERTOOSMALL = 0x3003;

constexpr int MAX_PATH = 260;

// An entry of a dialog's list of file types beyond the first: what it says,
// its patterns ("*.aif;*.aiff"), and the extension a name typed without one
// gets while the entry is chosen (empty: the dialog's defExt).
struct FileFilter {
    std::string description;
    std::string pattern;
    std::string extension;
};

struct OPENFILENAME {
    CWnd* hwndOwner = nullptr;
    std::string filterDescription;  // UTF-8, e.g. "Pliki Sylmor (*.syl)"
    std::string filterPattern;      // e.g. "*.syl"
    DWORD nFilterIndex = 1;
    // In: the name the dialog offers (may be empty). Out: the chosen path.
    // Stands for a buffer of nMaxFile characters including its terminator.
    std::string* file = nullptr;
    DWORD nMaxFile = MAX_PATH;
    std::string title;   // UTF-8
    DWORD Flags = 0;     // in: the flags above; out: OFN_EXTENSIONDIFFERENT added when it applies
    std::string defExt;  // without the dot, e.g. "syl"; added to a name typed without one
    // Entries after the first; nFilterIndex (1-based) chooses one on the way
    // in and tells the user's choice on the way out.
    std::vector<FileFilter> moreFilters;
    // UTF-8; where the dialog opens when `file` names no folder of its own.
    std::string initialDir;
};

// Every entry of the list, the first (filterDescription, filterPattern,
// defExt) included, in order.
std::vector<FileFilter> FiltersOf(const OPENFILENAME& ofn);

// Through the current services. FALSE when the user cancelled or the dialog
// failed; CommDlgExtendedError then tells which (0 for a cancel).
BOOL GetOpenFileName(OPENFILENAME& ofn);
BOOL GetSaveFileName(OPENFILENAME& ofn);
DWORD CommDlgExtendedError();

class IFileDialogService {
public:
    virtual ~IFileDialogService() = default;
    virtual bool GetOpenFileName(OPENFILENAME& ofn) = 0;
    virtual bool GetSaveFileName(OPENFILENAME& ofn) = 0;
    // Of the most recent call of either.
    virtual DWORD CommDlgExtendedError() = 0;
};

}  // namespace sylmor::platform
