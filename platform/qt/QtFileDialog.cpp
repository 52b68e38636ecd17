// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/QtFileDialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHash>
#include <QMimeDatabase>
#include <QMutex>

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

// Qt's own provider asks the MIME database for every file's icon and type,
// and the database reads a file whose name does not tell: in a folder of a
// few thousand, the user-interface thread is held for a third of a second on
// every opening. Icons by kind and types by name cost next to nothing; even
// by name the database matches patterns slowly, so a type is looked up once
// per extension.
class QuickIconProvider : public QFileIconProvider {
public:
    QIcon icon(IconType type) const override { return QFileIconProvider::icon(type); }
    QIcon icon(const QFileInfo& info) const override
    {
        return QFileIconProvider::icon(info.isDir() ? Folder : File);
    }
    QString type(const QFileInfo& info) const override
    {
        if (info.isDir())
            return m_types.mimeTypeForName(QStringLiteral("inode/directory")).comment();
        const QString extension = info.completeSuffix().toLower();
        if (extension.isEmpty())
            return m_types.mimeTypeForFile(info, QMimeDatabase::MatchExtension).comment();
        const QMutexLocker lock(&m_lock);
        auto known = m_byExtension.constFind(extension);
        if (known == m_byExtension.constEnd())
            known = m_byExtension.insert(
                extension, m_types.mimeTypeForFile(info, QMimeDatabase::MatchExtension).comment());
        return *known;
    }

private:
    QMimeDatabase m_types;
    // Asked from the model's reading thread too.
    mutable QMutex m_lock;
    mutable QHash<QString, QString> m_byExtension;
};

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
    static QuickIconProvider icons;
    dialog.setIconProvider(&icons);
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
