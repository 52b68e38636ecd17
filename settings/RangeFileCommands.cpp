// "Zapisz" and "Wczytaj" of the range settings dialog.
#include <algorithm>
#include <string>

#include "files/RangeFile.h"
#include "platform/FileDialog.h"
#include "settings/RangesDlg.h"

namespace sylmor {

using namespace platform;

namespace {

constexpr char kFilter[] = "Zakresy suwaków (*.rng)";
constexpr char kPattern[] = "*.rng";
constexpr char kExtension[] = "rng";

// Each dialog offers the name last chosen in it, for the rest of the run.
std::string g_saveName;
std::string g_loadName;

OPENFILENAME RangeDialog(CWnd* owner, std::string& name, const char* title, DWORD flags)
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

void Report(CWnd* owner, FileStatus status)
{
    const FileMessage message = MessageFor(status);
    owner->MessageBox(message.text, message.caption, MB_OK | MB_ICONERROR);
}

}  // namespace

void CRangesDlg::OnSaveRanges()
{
    // Same reason as in OnOK: a box without a number has spoken already.
    if (!UpdateData(TRUE))
        return;
    if (!ValidateAll())
        return;
    OPENFILENAME ofn = RangeDialog(this, g_saveName, "Podaj nazwe pliku do zapisu", OFN_OVERWRITEPROMPT);
    if (!ChooseFile(this, ofn, true))
        return;
    RangeRecord record;
    std::copy(std::begin(m_limit), std::end(m_limit), record.limit);
    std::copy(std::begin(m_side), std::end(m_side), record.side);
    // Written beside the target and renamed over it, so a failed save leaves
    // the old file whole.
    const FileStatus status = WriteRanges(g_saveName, record);
    if (status != FileStatus::Ok)
        Report(this, status);
}

void CRangesDlg::OnLoadRanges()
{
    OPENFILENAME ofn = RangeDialog(this, g_loadName, "Wybierz plik z granicami",
                                   OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST);
    if (!ChooseFile(this, ofn, false))
        return;
    // The record is filled only by a whole file, so whatever goes wrong the
    // dialog keeps the limits and sides it had.
    RangeRecord record;
    const FileStatus status = ReadRanges(g_loadName, record);
    if (status != FileStatus::Ok) {
        Report(this, status);
        return;
    }
    std::copy(std::begin(record.limit), std::end(record.limit), m_limit);
    std::copy(std::begin(record.side), std::end(record.side), m_side);  // +1 from a legacy file
    UpdateData(FALSE);
    ShowSides();
}

}  // namespace sylmor
