// SPDX-License-Identifier: GPL-3.0-or-later
// The file dialogs' double: each call takes the next scripted answer, a path
// as if the user had typed it, or a cancel.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/FileDialog.h"

namespace sylmor::platform::testing {

class FakeFileDialog : public IFileDialogService {
public:
    struct Call {
        bool save;
        CWnd* owner;
        std::string title;
        std::string filterDescription, filterPattern;
        std::string offeredName;
        DWORD flags;
        std::string defExt;
        std::vector<FileFilter> filters;  // every entry, the first included
        DWORD filterIndex;
        std::string initialDir;
    };
    bool GetOpenFileName(OPENFILENAME& ofn) override { return Answer(ofn, false); }
    bool GetSaveFileName(OPENFILENAME& ofn) override { return Answer(ofn, true); }
    DWORD CommDlgExtendedError() override { return lastError; }

    // Empty optional: the user cancels. No answers left: cancel as well.
    std::deque<std::optional<std::string>> answers;
    // The entry of the type list (1-based) the user picks with each answer;
    // none left: the one the dialog offered.
    std::deque<DWORD> filterChoices;
    // The error a failing dialog reports instead of a cancel (0).
    DWORD failWith = CDERR_GENERALCODES;
    std::vector<Call> calls;
    DWORD lastError = CDERR_GENERALCODES;

private:
    bool Answer(OPENFILENAME& ofn, bool save);
};

}  // namespace sylmor::platform::testing
