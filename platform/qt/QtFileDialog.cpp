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
QString Filter(const FileFilter& filter)
{
    QString description = ToQString(filter.description);
    QString pattern = ToQString(filter.pattern);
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
    const std::vector<FileFilter> filters = FiltersOf(ofn);
    QStringList names;
    for (const FileFilter& filter : filters)
        names.push_back(Filter(filter));
    QFileDialog dialog(OwnerWindow(ofn.hwndOwner), ToQString(ofn.title));
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setNameFilters(names);
    // The chosen entry's extension is the one a typed name gets.
    const auto suffixFor = [&](qsizetype index) {
        const std::string& own = filters[static_cast<std::size_t>(index)].extension;
        return ToQString(own.empty() ? ofn.defExt : own);
    };
    const qsizetype offeredEntry = ofn.nFilterIndex >= 1 && ofn.nFilterIndex <= filters.size()
                                       ? static_cast<qsizetype>(ofn.nFilterIndex) - 1
                                       : 0;
    dialog.selectNameFilter(names[offeredEntry]);
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&](const QString& name) {
        if (const qsizetype index = names.indexOf(name); index >= 0)
            dialog.setDefaultSuffix(suffixFor(index));
    });
    static QuickIconProvider icons;
    dialog.setIconProvider(&icons);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(!save && (ofn.Flags & OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile
                                                                : QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !(ofn.Flags & OFN_OVERWRITEPROMPT));
    dialog.setDefaultSuffix(suffixFor(offeredEntry));
    const QString offered = ToQString(*ofn.file);
    if (!ofn.initialDir.empty() && !offered.contains('/'))
        dialog.setDirectory(ToQString(ofn.initialDir));
    if (!offered.isEmpty())
        dialog.selectFile(offered);
    ofn.Flags &= ~OFN_EXTENSIONDIFFERENT;
    if (dialog.exec() != QDialog::Accepted)
        return false;  // a cancel: error 0
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty())
        return false;
    const qsizetype chosen = names.indexOf(dialog.selectedNameFilter());
    ofn.nFilterIndex = static_cast<DWORD>(chosen >= 0 ? chosen + 1 : offeredEntry + 1);
    return detail::TakeChosenName(ofn, ToStdString(files.front()), m_error);
}

}  // namespace sylmor::platform::qt
