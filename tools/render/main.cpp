#include <unistd.h>

#include <csignal>
#include <cstdio>

#include "render/Arguments.h"
#include "render/Render.h"
#include "render/StreamOutput.h"

namespace {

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
        std::fputs(sylmor::render::HelpText().c_str(), stdout);
        return 0;
    }
    if (args.version) {
        std::puts(sylmor::render::VersionText().c_str());
        return 0;
    }
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    // A reader of standard output that has seen enough ends the render
    // quietly; the write it broke off returns EPIPE.
    if (args.output == sylmor::render::kStandardStream)
        std::signal(SIGPIPE, sylmor::render::OnOutputClosed);
    return sylmor::render::Render(args, stderr, ::isatty(STDERR_FILENO) != 0);
}
