// SPDX-License-Identifier: GPL-3.0-or-later
#include <unistd.h>

#include <cstdio>

#include "render/cli/Arguments.h"
#include "render/cli/Render.h"
#include "render/cli/Signals.h"

// Turns the command line into one run of the renderer and passes its result on as the exit status.
// Arguments that do not parse, told by a non-empty error text, end with the usage on stderr and
// status 2, before help or version is looked at. The signal handling must stand before Render
// starts, and its kind follows whether the output is the standard stream.
int main(int argc, char** argv)
{
    sylmor::render::Arguments args;
    if (const auto error = sylmor::render::ParseArguments(argc, argv, args); !error.empty()) {
        std::fprintf(stderr, "sylmor-render: %s\n%s", error.c_str(), sylmor::render::kUsage);
        return 2;
    }
    if (args.help) {
        std::fputs(sylmor::render::HelpText().c_str(), stdout);
        return 0;
    }
    if (args.version) {
        std::puts(sylmor::render::VersionText().c_str());
        return 0;
    }
    sylmor::render::EndCleanlyOnSignals(args.output == sylmor::render::kStandardStream
                                            ? sylmor::render::OutputKind::StandardOutput
                                            : sylmor::render::OutputKind::File);
    return sylmor::render::Render(args, stderr, ::isatty(STDERR_FILENO) != 0);
}
