// SPDX-License-Identifier: GPL-3.0-or-later
// The user's settings in QSettings: by default the user scope of
// organisation "Sylmor", application "sylmor" (~/.config/Sylmor/sylmor.ini),
// or a file of the caller's choosing.
#pragma once

#include <QString>

#include "platform/Settings.h"

namespace sylmor::platform::qt {

class SettingsService : public ISettingsService {
public:
    SettingsService() = default;
    explicit SettingsService(QString file) : m_file(std::move(file)) {}
    std::optional<std::string> Read(const std::string& key) override;
    bool Write(const std::string& key, const std::string& value) override;

private:
    QString m_file;
};

}  // namespace sylmor::platform::qt
