// Command line of sylmor-render.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace sylmor::render {

struct Arguments {
    std::string programme;
    std::string output;
    std::optional<std::int64_t> frames;  // from --seconds; else the programme's duration
    bool help = false;
    bool version = false;
};

extern const char kUsage[];

// Empty on success, else what is wrong with the command line.
std::string ParseArguments(int argc, const char* const* argv, Arguments& out);

}  // namespace sylmor::render
