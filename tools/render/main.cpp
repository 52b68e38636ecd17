/*
 * Parses the command line, answers help and version requests, and otherwise returns Render's
 * result as the exit status; a bad command line exits with 2.
 */
#include <unistd.h>

#include <csignal>
#include <cstdio>

#include "Version.h"
#include "render/Arguments.h"
#include "render/Render.h"

namespace {

// Only sets a flag, because printing or file work is not allowed in a signal handler.
void OnSignal(int) { sylmor::render::g_interrupted = true; }

}  // namespace

int main(int argc, char** argv)
{
    sylmor::render::Arguments args;
    if (const auto error = sylmor::render::ParseArguments(argc, argv, args); !error.empty()) {
        std::fprintf(stderr, "sylmor-render: %s\n%s", error.c_str(), sylmor::render::kUsage);
        return 2;
    }
    if (args.help) {
        std::fputs(sylmor::render::kUsage, stdout);
        return 0;
    }
    if (args.version) {
        std::printf("sylmor-render %s\n", sylmor::kVersion);
        return 0;
    }
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    return sylmor::render::Render(args, stderr, ::isatty(STDERR_FILENO) != 0);
}
