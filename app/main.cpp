// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdio>
#include <string>
#include <vector>

#include "Version.h"
#include "app/CommandLine.h"
#include "app/ToneApp.h"
#include "platform/Resources.h"
#include "res/Resources.h"

namespace {

sylmor::CToneApp theApp;

}  // namespace

int main(int argc, char** argv)
{
    // Answered before the window system is asked for anything, so that they
    // work without a display. The rest of the line waits until the backend
    // has taken its own options from it.
    const sylmor::CommandLine line =
        sylmor::ParseCommandLine(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
    if (line.help) {
        std::fputs(sylmor::kCommandLineUsage, stdout);
        return 0;
    }
    if (line.version) {
        std::printf("sylmor %s\n", sylmor::kVersion);
        return 0;
    }
    sylmor::platform::SetResources(&sylmor::res::Resources());
    return sylmor::platform::RunApplication(theApp, argc, argv);
}
