// SPDX-License-Identifier: GPL-3.0-or-later
// Small conversions between the framework's plain data and Qt's types.
#pragma once

#include <QFont>
#include <QIcon>
#include <QImage>
#include <QMetaObject>
#include <QString>
#include <QtGlobal>
#include <string>

#include "platform/DialogTemplate.h"
#include "platform/DialogUnits.h"
#include "platform/Resources.h"

class QWidget;

namespace sylmor::platform {
class CWnd;
}

namespace sylmor::platform::qt {

inline QString ToQString(const std::string& utf8)
{
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}
inline std::string ToStdString(const QString& text) { return text.toUtf8().toStdString(); }

// The template's font, or the closest sans serif face installed.
QFont DialogFont(const DialogTemplate& tmpl);
BaseUnits BaseUnitsOf(const QFont& font);

QImage ToImage(const IconImage& image);

// Connections are made once, at creation; a failed one is a programming
// error worth a warning, not a reason to stop.
inline bool Connected(const QMetaObject::Connection& connection, const char* what)
{
    if (!connection)
        qWarning("sylmor: could not connect %s", what);
    return static_cast<bool>(connection);
}

// A static's text with '&' mnemonics removed ("&&" stays one '&').
QString WithoutMnemonics(const QString& text);

// Qt's own texts (file dialogs, standard buttons, an edit's menu) in Polish
// like the rest of the program, whatever the system's language; numbers and
// dates in Qt's dialogs the Polish way too. False when Qt's Polish
// translations are not installed: those texts then stay in English.
bool InstallPolishTranslations();
// Standard icons looked up once, not for every dialog.
void InstallIconCache();

// The top-level window of a dialog or of a control's dialog, as the parent
// of a box or file dialog it owns; null for none.
QWidget* OwnerWindow(CWnd* owner);

}  // namespace sylmor::platform::qt
