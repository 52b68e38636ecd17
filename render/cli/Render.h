// SPDX-License-Identifier: GPL-3.0-or-later
// sylmor-render's work, apart from main so that tests can drive it.
#pragma once

#include <cstdio>

#include "render/cli/Arguments.h"

namespace sylmor::render {

// Renders as `args` say; messages go to `err`. Returns the exit status:
// 0 done, 1 failed, 141 when the reader of standard output went away. A
// signal ends the render through its own handler (render/Signals.h).
int Render(const Arguments& args, std::FILE* err, bool showProgress);

}  // namespace sylmor::render
