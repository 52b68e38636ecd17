/*
 * Turns the command line into an Arguments value. ParseArguments walks argv once and passes each
 * --seconds value to ParseSeconds, which converts it to a frame count. Both return an empty string
 * on success and otherwise the error text, and the caller's out is written only when the whole
 * line has parsed.
 */
#include "render/Arguments.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "state/ToneState.h"

namespace sylmor::render {

const char kUsage[] =
    "usage: sylmor-render PROGRAMME.syl OUTPUT [--seconds S]\n"
    "       sylmor-render --help | --version\n"
    "Renders a programme to an audio file (44100 Hz, 16-bit stereo), exactly as\n"
    "PLAY plays it. The format follows OUTPUT's extension (.wav, .flac, .w64,\n"
    ".rf64, .aiff, ...). Without --seconds the programme's playing time is used.\n";

namespace {

// Long enough for any playing time the window accepts, with room to spare.
constexpr double kMaxSeconds = 1e9;

std::string ParseSeconds(std::string_view text, std::int64_t& frames)
{
    const std::string copy(text);
    char* end = nullptr;
    // strtod leaves errno alone on success, so an old ERANGE would refuse a good number.
    errno = 0;
    const double seconds = std::strtod(copy.c_str(), &end);
    // An end short of the terminator means trailing characters, as in "5s". NaN would pass both
    // range comparisons, hence isfinite.
    if (copy.empty() || end != copy.c_str() + copy.size() || errno == ERANGE ||
        !std::isfinite(seconds) || seconds < 0.0 || seconds > kMaxSeconds)
        return "--seconds needs a number of seconds from 0 to 1e9, not '" + copy + "'";
    // At 44100 Hz, 0.5 seconds gives 22050 frames; the upper limit gives 4.41e13, well within 64
    // bits.
    frames = std::llround(seconds * kSampleRate);
    return {};
}

}  // namespace

std::string ParseArguments(int argc, const char* const* argv, Arguments& out)
{
    Arguments args;
    int positional = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "-h" || arg == "--help") {
            args.help = true;
        } else if (arg == "--version") {
            args.version = true;
        } else if (arg == "--seconds" || arg.starts_with("--seconds=")) {
            std::string_view value;
            if (arg == "--seconds") {
                if (i + 1 >= argc)
                    return "--seconds needs a value";
                // Taking the next argument whole sends "-5" to ParseSeconds, which refuses it as
                // negative.
                value = argv[++i];
            } else {
                // Skips the ten characters of "--seconds="; an empty rest is refused by
                // ParseSeconds.
                value = arg.substr(10);
            }
            std::int64_t frames = 0;
            if (auto error = ParseSeconds(value, frames); !error.empty())
                return error;
            args.frames = frames;
        } else if (arg.size() > 1 && arg[0] == '-') {
            // A lone "-" does not get here and counts as a file name.
            return "unknown option '" + std::string(arg) + "'";
        } else if (positional == 0) {
            args.programme = arg;
            ++positional;
        } else if (positional == 1) {
            args.output = arg;
            ++positional;
        } else {
            return "too many arguments";
        }
    }
    if (!args.help && !args.version && positional < 2)
        return positional == 0 ? "a programme file and an output file are needed"
                               : "an output file is needed";
    out = args;
    return {};
}

}  // namespace sylmor::render
