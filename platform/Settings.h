// SPDX-License-Identifier: GPL-3.0-or-later
// The user's own settings, kept between runs of the program (the folders the
// file dialogs were last in, playback preferences). Each backend keeps them
// where its system keeps a user's program settings: QSettings's user scope on
// Linux, the registry under HKEY_CURRENT_USER\Software\Sylmor on Windows.
#pragma once

#include <optional>
#include <string>

namespace sylmor::platform {

class ISettingsService {
public:
    virtual ~ISettingsService() = default;
    // key is "section/name" in ASCII letters, digits and '_'; values are
    // UTF-8 text. Nothing when the key was never written.
    virtual std::optional<std::string> Read(const std::string& key) = 0;
    // False when the system would not keep it; the old value stays then.
    virtual bool Write(const std::string& key, const std::string& value) = 0;
};

// Through the current services; without a settings service nothing is kept
// and every read gives the fallback.
std::string ReadSetting(const std::string& key, const std::string& fallback = {});
bool WriteSetting(const std::string& key, const std::string& value);

}  // namespace sylmor::platform
