// SPDX-License-Identifier: GPL-3.0-or-later
// Numbers as the edit boxes show and read them. Doubles use "%.15g"; the
// decimal separator is a full stop until the Polish locale is selected, then a
// comma. Independent of the process's C locale and of installed locales.
#pragma once

#include <string>
#include <string_view>

#include "platform/Types.h"

namespace sylmor::platform {

void SelectPolishLocale();   // decimal comma from now on
void SelectClassicLocale();  // decimal full stop (the state at start)
char DecimalSeparator();

std::string FormatDouble(double value);
// Leading blanks are skipped; the rest must be a whole decimal number with the
// current separator and an optional exponent. False leaves value unchanged.
bool ParseDouble(std::string_view text, double& value);

std::string FormatUInt(UINT value);
// Digits, optionally surrounded by blanks, that fit into 32 bits.
bool ParseUInt(std::string_view text, UINT& value);

}  // namespace sylmor::platform
