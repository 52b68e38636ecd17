// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CommandLine.h"

namespace sylmor {

// Sorts the arguments into flags, one file name and one error in a single pass without an early
// return. It prints nothing itself.
const char kCommandLineUsage[] =
    "usage: sylmor [PROGRAMME.syl | RANGES.rng | SEQUENCE.sylseq]\n"
    "       sylmor --help | --version\n"
    "Binaural tone generator. Opens PROGRAMME.syl at start, or default.syl from\n"
    "the current folder when no programme is named; RANGES.rng opens in the\n"
    "slider range settings, SEQUENCE.sylseq is loaded for PLAY to play.\n";

CommandLine ParseCommandLine(const std::vector<std::string>& args)
{
    CommandLine line;
    // The first mistake stays; a later one does not replace it.
    const auto fail = [&line](std::string error) {
        if (line.error.empty())
            line.error = std::move(error);
    };
    bool options = true;
    for (const std::string& arg : args) {
        if (options && arg == "--") {
            options = false;
        } else if (options && (arg == "-h" || arg == "--help")) {
            line.help = true;
        } else if (options && arg == "--version") {
            // A lone "-" has size 1, so it passes the next test and counts as a file name.
            line.version = true;
        } else if (options && arg.size() > 1 && arg[0] == '-') {
            fail("unknown option '" + arg + "'");
        } else if (line.programme.empty() && !arg.empty()) {
            line.programme = arg;
        } else {
            // An empty argument or a second name ends here: for "a.syl b.syl" programme stays
            // a.syl and error is set.
            fail(arg.empty() ? "an empty file name" : "only one programme file can be opened");
        }
    }
    return line;
}

}  // namespace sylmor
