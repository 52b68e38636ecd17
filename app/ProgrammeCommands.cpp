// SPDX-License-Identifier: GPL-3.0-or-later
// "Wczytaj" and "Zapisz" of the main window, and the default programme read
// at start-up.
#include "app/CommandLine.h"
#include "app/FileCommands.h"
#include "app/ToneDlg.h"
#include "files/ProgrammeFile.h"
#include "platform/FileDialog.h"
#include "platform/files/StoredFiles.h"

namespace sylmor {

using namespace platform;

BOOL CToneDlg::LoadProgramme()
{
    std::string path;
    const bool quietDefault =
        m_startup && (m_startupFile.empty() || NamesRangeFile(m_startupFile) ||
                      NamesSequenceFile(m_startupFile));
    if (m_startup) {
        // The current directory's default, unless a programme was named.
        path = quietDefault ? "default.syl" : m_startupFile;
    } else {
        OPENFILENAME ofn =
            FileDialogFor(this, kProgrammeFiles, path, "Podaj nazwe pliku do odczytu",
                          OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST);
        if (!ChooseFile(this, ofn, false))
            return FALSE;
    }
    // Read whole into a record of its own first: a bad file changes nothing.
    ProgrammeRecord record;
    if (const Error error = ReadProgramme(path, record); !error.Ok()) {
        // A missing default programme is the normal first start.
        if (!(quietDefault && IsUnopened(error)))
            ReportFileError(this, error);
        return FALSE;
    }
    LeaveSequence();
    ApplyProgramme(record, *this);
    ApplySliderRanges();
    SyncSlidersFromValues();
    UpdateData(FALSE);
    return TRUE;
}

void CToneDlg::OnLoadProgramme() { LoadProgramme(); }

void CToneDlg::OnSaveProgramme()
{
    UpdateData(TRUE);  // so that a duration just typed is saved; a failure has shown itself
    OPENFILENAME ofn = FileDialogFor(this, kProgrammeFiles, m_saveName,
                                     "Podaj nazwe pliku do zapisu", OFN_OVERWRITEPROMPT);
    if (!ChooseFile(this, ofn, true))
        return;
    if (const Error error = WriteProgramme(m_saveName, ProgrammeShown()); !error.Ok())
        ReportFileError(this, error);
}

}  // namespace sylmor
