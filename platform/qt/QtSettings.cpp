// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/QtSettings.h"

#include <QSettings>
#include <memory>

namespace sylmor::platform::qt {
namespace {

// An empty path picks the per-user INI store, and any other path is opened as the INI file itself.
// Read and Write each open their own object, so nothing is cached here between calls.
std::unique_ptr<QSettings> Open(const QString& file)
{
    if (file.isEmpty())
        return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                           QStringLiteral("Sylmor"), QStringLiteral("sylmor"));
    return std::make_unique<QSettings>(file, QSettings::IniFormat);
}

}  // namespace

std::optional<std::string> SettingsService::Read(const std::string& key)
{
    const auto settings = Open(m_file);
    const QVariant value = settings->value(QString::fromStdString(key));
    // A missing key gives an invalid QVariant, which keeps it apart from a key that holds empty
    // text.
    if (!value.isValid())
        return std::nullopt;
    return value.toString().toStdString();
}

bool SettingsService::Write(const std::string& key, const std::string& value)
{
    // Written through at once: a program that is killed keeps what it set.
    const auto settings = Open(m_file);
    settings->setValue(QString::fromStdString(key), QString::fromStdString(value));
    // sync() has to come before status(), since setValue alone need not have reached the file yet.
    settings->sync();
    return settings->status() == QSettings::NoError;
}

}  // namespace sylmor::platform::qt
