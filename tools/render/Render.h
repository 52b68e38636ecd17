// sylmor-render's work, apart from main so that tests can drive it.
#pragma once

#include <atomic>
#include <cstdio>

#include "render/Arguments.h"

namespace sylmor::render {

// Set from a signal handler; the render stops at the next block and removes
// its unfinished output.
extern std::atomic<bool> g_interrupted;

// Renders as `args` say; messages go to `err`. Returns the exit status:
// 0 done, 1 failed, 130 interrupted.
int Render(const Arguments& args, std::FILE* err, bool showProgress);

}  // namespace sylmor::render
