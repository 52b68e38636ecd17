// SPDX-License-Identifier: GPL-3.0-or-later
// A framework dialog template as the dialog manager reads it: an extended
// dialog template (DLGTEMPLATEEX with its items) built in memory, so that the
// dialogs in res/ are the only description of the windows.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/DialogTemplate.h"

namespace sylmor::platform::win32 {

// Styles the template's flags stand for.
std::uint32_t DialogWindowStyle(const DialogTemplate& tmpl);
std::uint32_t ControlWindowStyle(const ControlTemplate& control);

// Polish letters need the Central European character set of the dialog font.
constexpr std::uint8_t kDialogCharset = 238;  // EASTEUROPE_CHARSET
constexpr wchar_t kTrackbarClass[] = L"msctls_trackbar32";
constexpr wchar_t kProgressClass[] = L"msctls_progress32";

// DWORD-aligned, as the dialog manager requires.
std::vector<std::uint32_t> BuildDialogTemplate(const DialogTemplate& tmpl);

}  // namespace sylmor::platform::win32
