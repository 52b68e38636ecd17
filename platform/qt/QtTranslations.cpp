// SPDX-License-Identifier: GPL-3.0-or-later
#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "platform/qt/QtSupport.h"

namespace sylmor::platform::qt {

bool InstallPolishTranslations()
{
    // Set only on success, so a failed attempt is tried again by the next call, while a successful
    // one is not repeated.
    static QTranslator* installed = nullptr;
    if (!qApp)
        return false;
    if (installed)
        return true;
    // Set before the translations are loaded, so Polish numbers and dates stay even when the load
    // fails and this returns false.
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    auto* translator = new QTranslator(qApp);
    if (!translator->load(QStringLiteral("qtbase_pl"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return false;
    }
    installed = translator;
    return true;
}

}  // namespace sylmor::platform::qt
