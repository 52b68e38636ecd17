// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop program's command line: an optional file to open at start (a
// programme instead of the default one, a range file or a sequence), --help
// and --version.
#pragma once

#include <string>
#include <vector>

#include "files/FileKinds.h"

namespace sylmor {

struct CommandLine {
    std::string programme;  // empty: the default programme of the current folder
    bool help = false;
    bool version = false;
    std::string error;  // the first thing wrong with the arguments; empty when none
};

extern const char kCommandLineUsage[];

// args without the program's name. --help and --version are found even after
// a mistake, so that they answer whatever else is on the line; "--" ends the
// options.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

}  // namespace sylmor
