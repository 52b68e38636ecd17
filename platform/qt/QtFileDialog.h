// SPDX-License-Identifier: GPL-3.0-or-later
// The open and save dialogs over QFileDialog.
#pragma once

#include "platform/FileDialog.h"

namespace sylmor::platform::qt {

class FileDialogService : public IFileDialogService {
public:
    bool GetOpenFileName(OPENFILENAME& ofn) override { return Run(ofn, false); }
    bool GetSaveFileName(OPENFILENAME& ofn) override { return Run(ofn, true); }
    DWORD CommDlgExtendedError() override { return m_error; }

private:
    bool Run(OPENFILENAME& ofn, bool save);
    DWORD m_error = CDERR_GENERALCODES;
};

}  // namespace sylmor::platform::qt
