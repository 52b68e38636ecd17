// SPDX-License-Identifier: GPL-3.0-or-later
// sylmor-render's words for an error: one line of English, without the
// program's name.
#pragma once

#include <string>

#include "errors/Error.h"

namespace sylmor::render {

std::string EnglishText(const Error& error);

}  // namespace sylmor::render
