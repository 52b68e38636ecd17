// SPDX-License-Identifier: GPL-3.0-or-later
// Command line of sylmor-render.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "render/Formats.h"

namespace sylmor::render {

// Standard input as the programme, standard output as the output.
constexpr char kStandardStream[] = "-";

struct Arguments {
    std::string programme;
    std::string output;
    std::optional<std::int64_t> frames;    // from --seconds; else the programme's duration
    const OutputFormat* format = nullptr;  // from --format; else the output's extension
    std::optional<double> quality;         // from --quality
    bool help = false;
    bool version = false;
};

extern const char kUsage[];

// The usage, every format this libsndfile writes, and the exit statuses.
std::string HelpText();
// "sylmor-render 1.0.0.1", the project's version.
std::string VersionText();

// Empty on success, else what is wrong with the command line.
std::string ParseArguments(int argc, const char* const* argv, Arguments& out);

}  // namespace sylmor::render
