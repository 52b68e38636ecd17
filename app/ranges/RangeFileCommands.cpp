// SPDX-License-Identifier: GPL-3.0-or-later
// "Zapisz" and "Wczytaj" of the range settings dialog.
#include <algorithm>
#include <string>

#include "app/FileCommands.h"
#include "app/ranges/RangesDlg.h"
#include "files/RangeFile.h"
#include "platform/FileDialog.h"
#include "platform/files/StoredFiles.h"

namespace sylmor {

using namespace platform;

namespace {

// Each dialog offers the name last chosen in it, for the rest of the run.
std::string g_saveName;
std::string g_loadName;

}  // namespace

void CRangesDlg::OnSaveRanges()
{
    // Same reason as in OnOK: a box without a number has spoken already.
    if (!UpdateData(TRUE))
        return;
    if (!ValidateAll())
        return;
    OPENFILENAME ofn = FileDialogFor(this, kRangeFiles, g_saveName, "Podaj nazwe pliku do zapisu",
                                     OFN_OVERWRITEPROMPT);
    if (!ChooseFile(this, ofn, true))
        return;
    RangeRecord record;
    std::copy(std::begin(m_limit), std::end(m_limit), record.limit);
    std::copy(std::begin(m_side), std::end(m_side), record.side);
    // Written beside the target and renamed over it, so a failed save leaves
    // the old file whole.
    if (const Error error = WriteRanges(g_saveName, record); !error.Ok())
        ReportFileError(this, error);
}

void CRangesDlg::OnLoadRanges()
{
    OPENFILENAME ofn = FileDialogFor(this, kRangeFiles, g_loadName, "Wybierz plik z granicami",
                                     OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST);
    if (!ChooseFile(this, ofn, false))
        return;
    // The record is filled only by a whole file, so whatever goes wrong the
    // dialog keeps the limits and sides it had.
    RangeRecord record;
    if (const Error error = ReadRanges(g_loadName, record); !error.Ok()) {
        ReportFileError(this, error);
        return;
    }
    std::copy(std::begin(record.limit), std::end(record.limit), m_limit);
    std::copy(std::begin(record.side), std::end(record.side), m_side);  // +1 from a legacy file
    UpdateData(FALSE);
    ShowSides();
}

}  // namespace sylmor
