// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Settings.h"

#include "platform/Services.h"

namespace sylmor::platform {

// Reads and writes settings through the current service; without one, writing returns false.
std::string ReadSetting(const std::string& key, const std::string& fallback)
{
    ISettingsService* settings = CurrentServices().settings;
    if (!settings)
        return fallback;
    // The fallback replaces only an absent value; a stored empty text is returned as it is.
    return settings->Read(key).value_or(fallback);
}

bool WriteSetting(const std::string& key, const std::string& value)
{
    ISettingsService* settings = CurrentServices().settings;
    return settings && settings->Write(key, value);
}

}  // namespace sylmor::platform
