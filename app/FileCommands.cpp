// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/FileCommands.h"

#include "app/ErrorText.h"
#include "platform/Settings.h"
#include "platform/Wnd.h"

namespace sylmor {

using namespace platform;

// Carries a file command from dialog to message: FileDialogFor fills in the settings, ChooseFile
// shows the dialog, and ReportFileError serves the loading or saving that follows. The folder is
// stored under a key made from the extension, which travels in defExt; changing defExt between the
// two calls would store it under another kind.
const FileKind kProgrammeFiles = {"Pliki Sylmor (*.syl)", "*.syl", "syl"};
const FileKind kRangeFiles = {"Zakresy suwaków (*.rng)", "*.rng", "rng"};
const FileKind kSequenceFiles = {"Sekwencje Sylmor (*.sylseq)", "*.sylseq", "sylseq"};

OPENFILENAME FileDialogFor(CWnd* owner, const FileKind& kind, std::string& name, const char* title,
                           DWORD flags)
{
    OPENFILENAME ofn;
    ofn.hwndOwner = owner;
    ofn.filterDescription = kind.filter;
    ofn.filterPattern = kind.pattern;
    ofn.nFilterIndex = 1;
    // Points at the caller's string, so name must outlive the returned settings.
    ofn.file = &name;
    ofn.nMaxFile = MAX_PATH;
    ofn.title = title;
    ofn.Flags = flags;
    ofn.defExt = kind.extension;
    ofn.initialDir = ReadSetting(FolderSetting(kind.extension));
    return ofn;
}

std::string FolderSetting(const std::string& kind) { return "Foldery/" + kind; }

void RememberFolder(const std::string& kind, const std::string& path)
{
    const auto slash = path.find_last_of("/\\");
    // A bare name tells no folder, so the stored one stays.
    if (slash == std::string::npos)
        return;
    // The root keeps its separator ("/", "C:\"), not an empty name.
    const bool root = slash == 0 || (slash == 2 && path[1] == ':');
    // "/home/a.syl" stores "/home", "/a.syl" stores "/", and "C:\a.syl" stores "C:\".
    WriteSetting(FolderSetting(kind), path.substr(0, root ? slash + 1 : slash));
}

bool ChooseFile(CWnd* owner, OPENFILENAME& ofn, bool save)
{
    const BOOL chosen = save ? GetSaveFileName(ofn) : GetOpenFileName(ofn);
    if (!chosen) {
        if (CommDlgExtendedError() != 0)
            owner->MessageBox("Wystąpił błąd !!!", "Uwaga !!!", MB_OK | MB_ICONERROR);
        return false;
    }
    // Refused before RememberFolder, so a rejected name does not move the starting folder.
    if (ofn.Flags & OFN_EXTENSIONDIFFERENT) {
        owner->MessageBox("Nieprawidłowa nazwa pliku !", "I jak ?", MB_OK | MB_ICONERROR);
        return false;
    }
    // The next dialog for this kind of file opens here, in this run and the next.
    RememberFolder(ofn.defExt, *ofn.file);
    return true;
}

void ReportFileError(CWnd* owner, const Error& error)
{
    const WindowMessage message = FileMessageFor(error);
    owner->MessageBox(message.text, message.caption, MB_OK | MB_ICONERROR);
}

}  // namespace sylmor
