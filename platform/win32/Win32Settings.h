// SPDX-License-Identifier: GPL-3.0-or-later
// The user's settings in the registry: "section/name" is the value name
// under HKEY_CURRENT_USER\<root>\section, as REG_SZ text; the root is
// Software\Sylmor unless a caller names another.
#pragma once

#include <string>

#include "platform/Settings.h"

namespace sylmor::platform::win32 {

class SettingsService : public ISettingsService {
public:
    SettingsService() = default;
    explicit SettingsService(std::wstring root) : m_root(std::move(root)) {}
    std::optional<std::string> Read(const std::string& key) override;
    bool Write(const std::string& key, const std::string& value) override;

private:
    std::wstring m_root = L"Software\\Sylmor";
};

}  // namespace sylmor::platform::win32
