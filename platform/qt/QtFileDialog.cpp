#include "platform/qt/QtFileDialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>

#include "platform/Wnd.h"
#include "platform/detail/ChosenFileName.h"
#include "platform/detail/Peers.h"
#include "platform/qt/QtControls.h"
#include "platform/qt/QtSupport.h"

namespace sylmor::platform::qt {
namespace {

// Qt takes the patterns from the brackets of the description, apart by
// spaces, where the system's dialogs have them apart by semicolons.
QString Filter(const OPENFILENAME& ofn)
{
    QString description = ToQString(ofn.filterDescription);
    QString pattern = ToQString(ofn.filterPattern);
    if (pattern.isEmpty())
        return description;
    if (const qsizetype bracket = description.indexOf('('); bracket >= 0)
        description = description.left(bracket).trimmed();
    return description + " (" + pattern.replace(';', ' ') + ")";
}

}  // namespace

bool FileDialogService::Run(OPENFILENAME& ofn, bool save)
{
    m_error = CDERR_GENERALCODES;
    if (!ofn.file || !qApp) {
        m_error = CDERR_INITIALIZATION;
        return false;
    }
    QFileDialog dialog(OwnerWindow(ofn.hwndOwner), ToQString(ofn.title), QString(), Filter(ofn));
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(!save && (ofn.Flags & OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile
                                                                : QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !(ofn.Flags & OFN_OVERWRITEPROMPT));
    dialog.setDefaultSuffix(ToQString(ofn.defExt));
    if (!ofn.file->empty())
        dialog.selectFile(ToQString(*ofn.file));
    ofn.Flags &= ~OFN_EXTENSIONDIFFERENT;
    if (dialog.exec() != QDialog::Accepted)
        return false;  // a cancel: error 0
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty())
        return false;
    return detail::TakeChosenName(ofn, ToStdString(chosen.front()), m_error);
}

}  // namespace sylmor::platform::qt
