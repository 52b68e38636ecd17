// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win32/Win32Settings.h"

#include <cwchar>

#include "platform/win32/Win32Api.h"
#include "platform/win32/Win32Support.h"

namespace sylmor::platform::win32 {
namespace {

// The key's section becomes a subkey of the root, its name the value's name.
struct Place {
    std::wstring subkey;
    std::wstring value;
};

// Cuts at the last slash: with the root Software\Sylmor, "a/b/c" gives the subkey
// Software\Sylmor\a\b and the value c. A key without a slash is a value of the root itself.
Place Split(const std::wstring& root, const std::string& key)
{
    const std::size_t slash = key.rfind('/');
    if (slash == std::string::npos)
        return {root, Widen(key)};
    std::wstring section = Widen(key.substr(0, slash));
    // The registry separates levels by backslashes and takes a slash as an ordinary character.
    for (wchar_t& c : section)
        if (c == L'/')
            c = L'\\';
    return {root + L"\\" + section, Widen(key.substr(slash + 1))};
}

}  // namespace

std::optional<std::string> SettingsService::Read(const std::string& key)
{
    const Place place = Split(m_root, key);
    ::DWORD bytes = 0;
    // Asks for the size only. A missing value and one that is not REG_SZ both end here as no
    // setting.
    if (::RegGetValueW(HKEY_CURRENT_USER, place.subkey.c_str(), place.value.c_str(), RRF_RT_REG_SZ,
                       nullptr, nullptr, &bytes) != ERROR_SUCCESS)
        return std::nullopt;
    // One character more than reported: 10 bytes give room for 6 characters, or 12 bytes.
    std::wstring text(bytes / sizeof(wchar_t) + 1, L'\0');
    bytes = static_cast<::DWORD>(text.size() * sizeof(wchar_t));
    if (::RegGetValueW(HKEY_CURRENT_USER, place.subkey.c_str(), place.value.c_str(), RRF_RT_REG_SZ,
                       nullptr, text.data(), &bytes) != ERROR_SUCCESS)
        return std::nullopt;
    // Drops the terminator and the spare room.
    text.resize(wcsnlen(text.c_str(), text.size()));
    return Narrow(text);
}

bool SettingsService::Write(const std::string& key, const std::string& value)
{
    const Place place = Split(m_root, key);
    ::HKEY handle = nullptr;
    // Opens the subkey, or creates it with any missing levels above it.
    if (::RegCreateKeyExW(HKEY_CURRENT_USER, place.subkey.c_str(), 0, nullptr, 0, KEY_SET_VALUE,
                          nullptr, &handle, nullptr) != ERROR_SUCCESS)
        return false;
    // The size stored below is in bytes and includes the terminator: "abc" takes 8.
    const std::wstring text = Widen(value);
    const ::LSTATUS status = ::RegSetValueExW(
        handle, place.value.c_str(), 0, REG_SZ, reinterpret_cast<const ::BYTE*>(text.c_str()),
        static_cast<::DWORD>((text.size() + 1) * sizeof(wchar_t)));
    ::RegCloseKey(handle);
    return status == ERROR_SUCCESS;
}

}  // namespace sylmor::platform::win32
