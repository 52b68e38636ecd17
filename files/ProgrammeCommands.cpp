// "Wczytaj" and "Zapisz" of the main window, and the default programme read
// at start-up.
#include "app/ToneDlg.h"
#include "files/ProgrammeFile.h"
#include "platform/FileDialog.h"

namespace sylmor {

using namespace platform;

namespace {

constexpr char kFilter[] = "Pliki Sylmor (*.syl)";
constexpr char kPattern[] = "*.syl";
constexpr char kExtension[] = "syl";

OPENFILENAME ProgrammeDialog(CWnd* owner, std::string& name, const char* title, DWORD flags)
{
    OPENFILENAME ofn;
    ofn.hwndOwner = owner;
    ofn.filterDescription = kFilter;
    ofn.filterPattern = kPattern;
    ofn.nFilterIndex = 1;
    ofn.file = &name;
    ofn.nMaxFile = MAX_PATH;
    ofn.title = title;
    ofn.Flags = flags;
    ofn.defExt = kExtension;
    return ofn;
}

// False when no usable name came back; the user has been told why, unless
// they cancelled.
bool ChooseFile(CWnd* owner, OPENFILENAME& ofn, bool save)
{
    const BOOL chosen = save ? GetSaveFileName(ofn) : GetOpenFileName(ofn);
    if (!chosen) {
        if (CommDlgExtendedError() != 0)
            owner->MessageBox("Wystąpił błąd !!!", "Uwaga !!!", MB_OK | MB_ICONERROR);
        return false;
    }
    if (ofn.Flags & OFN_EXTENSIONDIFFERENT) {
        owner->MessageBox("Nieprawidłowa nazwa pliku !", "I jak ?", MB_OK | MB_ICONERROR);
        return false;
    }
    return true;
}

}  // namespace

BOOL CToneDlg::LoadProgramme()
{
    std::string path;
    if (m_startup) {
        path = "default.syl";  // the current directory's, without asking
    } else {
        OPENFILENAME ofn = ProgrammeDialog(this, path, "Podaj nazwe pliku do odczytu",
                                           OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST);
        if (!ChooseFile(this, ofn, false))
            return FALSE;
    }
    // Read whole into a record of its own first: a bad file changes nothing.
    ProgrammeRecord record;
    const FileStatus status = ReadProgramme(path, record);
    if (status != FileStatus::Ok) {
        // A missing default programme is the normal first start.
        if (!(m_startup && status == FileStatus::CannotOpen)) {
            const FileMessage message = MessageFor(status);
            MessageBox(message.text, message.caption, MB_OK | MB_ICONERROR);
        }
        return FALSE;
    }
    ApplyProgramme(record, *this);
    ApplySliderRanges();
    SyncSlidersFromValues();
    UpdateData(FALSE);
    return TRUE;
}

void CToneDlg::OnLoadProgramme()
{
    LoadProgramme();
}

void CToneDlg::OnSaveProgramme()
{
    UpdateData(TRUE);  // so that a duration just typed is saved; a failure has shown itself
    OPENFILENAME ofn =
        ProgrammeDialog(this, m_saveName, "Podaj nazwe pliku do zapisu", OFN_OVERWRITEPROMPT);
    if (!ChooseFile(this, ofn, true))
        return;
    const FileStatus status = WriteProgramme(m_saveName, CaptureProgramme(*this));
    if (status != FileStatus::Ok) {
        const FileMessage message = MessageFor(status);
        MessageBox(message.text, message.caption, MB_OK | MB_ICONERROR);
    }
}

}  // namespace sylmor
