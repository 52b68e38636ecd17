// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/cli/Arguments.h"

#include <sndfile.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "Version.h"
#include "render/cli/StreamOutput.h"
#include "state/ToneState.h"

namespace sylmor::render {

// Turns the command line of sylmor-render into an Arguments record and builds the help and version
// texts. ParseArguments walks argv once, with options and file names in any order, and sends
// numbers through ParseNumber, directly for --quality and by way of ParseSeconds for --seconds.
// Problems travel as plain strings, an empty one meaning success, and the first problem found ends
// the walk. The caller's record is assigned only at the very end, so a refused command line leaves
// it as it was.
const char kUsage[] =
    "usage: sylmor-render PROGRAMME.syl OUTPUT [--seconds S] [--format NAME] [--quality Q]\n"
    "       sylmor-render SEQUENCE.sylseq OUTPUT [--seconds S] [--format NAME] [--quality Q]\n"
    "       sylmor-render --help | --version\n"
    "Renders a programme or a sequence to an audio file (44100 Hz, 16-bit stereo),\n"
    "exactly as PLAY plays it. The format follows OUTPUT's extension (.wav, .flac,\n"
    ".ogg, .opus, .mp3, ...) unless --format names it. Without --seconds the\n"
    "programme's playing time is used, or the whole length of the sequence, which\n"
    "--seconds can shorten but not extend. '-' as PROGRAMME reads a programme from\n"
    "standard input (a sequence names its programmes beside its own file, so it is\n"
    "always named); '-' as OUTPUT writes standard output and needs --format.\n";

namespace {

// Long enough for any playing time the window accepts, with room to spare.
constexpr double kMaxSeconds = 1e9;

// A whole string as a finite number, or nothing.
std::optional<double> ParseNumber(std::string_view text)
{
    // strtod needs a terminated string, which a string_view does not promise.
    const std::string copy(text);
    char* end = nullptr;
    // strtod does not clear errno on success, so an old ERANGE would otherwise refuse a good
    // number.
    errno = 0;
    const double value = std::strtod(copy.c_str(), &end);
    // Text left over, as in "10s", stops `end` short of the copy's end. An empty string would pass
    // that test, so it has its own; "inf" and "nan" do parse and are caught by isfinite.
    if (copy.empty() || end != copy.c_str() + copy.size() || errno == ERANGE ||
        !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Sets `frames` only on success; the returned message quotes the text as it was typed.
std::string ParseSeconds(std::string_view text, std::int64_t& frames)
{
    const auto seconds = ParseNumber(text);
    if (!seconds || *seconds < 0.0 || *seconds > kMaxSeconds)
        return "--seconds needs a number of seconds from 0 to 1e9, not '" + std::string(text) + "'";
    // Rounds to the nearest frame: at 44100 Hz, 0.5 s gives 22050 and 0.00001 s gives 0. The upper
    // limit gives 4.41e13, well inside 64 bits.
    frames = std::llround(*seconds * kSampleRate);
    return {};
}

}  // namespace

std::string HelpText()
{
    const char quality[] =
        "\n--quality Q, from 0 to 1, is libsndfile's encoding quality: higher gives a\n"
        "larger file, better sound from the lossy formats and faster FLAC. Each\n"
        "format's default is in brackets; FLAC's is libsndfile's compression level 5.\n";
    // snprintf cuts the text at this size instead of overrunning it, so a longer text needs a
    // larger buffer.
    char statuses[400];
    std::snprintf(statuses, sizeof statuses,
                  "\nExit status: 0 written, 1 failed, 2 bad command line, %d standard output\n"
                  "closed by its reader, 128+N stopped by signal N (130: Ctrl+C). A failed or\n"
                  "stopped render leaves no file, and an earlier file of its name as it was.\n",
                  kOutputClosedStatus);
    return std::string(kUsage) + quality + "\nFormats " + sf_version_string() +
           " writes (name for --format, extension):\n" + DescribeFormats() + statuses;
}

std::string VersionText() { return std::string("sylmor-render ") + kVersion; }

std::string ParseArguments(int argc, const char* const* argv, Arguments& out)
{
    Arguments args;
    int positional = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // "--name value" or "--name=value".
        std::string_view value;
        // True means that `arg` is this option, even if its value is missing, so each caller looks
        // at `error` before using `value`.
        const auto option = [&](std::string_view name, std::string& error) {
            if (arg == name) {
                if (i + 1 >= argc) {
                    error = std::string(name) + " needs a value";
                    return true;
                }
                // The next word is taken whatever it looks like, so "--seconds -5" reaches the
                // range check. Moving `i` keeps the loop from reading that word again.
                value = argv[++i];
                return true;
            }
            // Requiring '=' right after the name keeps "--secondsX" an unknown option.
            // "--seconds=" matches with an empty value, which ParseNumber refuses.
            if (arg.size() > name.size() && arg.starts_with(name) && arg[name.size()] == '=') {
                value = arg.substr(name.size() + 1);
                return true;
            }
            return false;
        };
        std::string error;
        // Only noted here: the remaining arguments are still checked, so "--help --bogus" is an
        // error.
        if (arg == "-h" || arg == "--help") {
            args.help = true;
        } else if (arg == "--version") {
            args.version = true;
        } else if (option("--seconds", error)) {
            if (!error.empty())
                return error;
            std::int64_t frames = 0;
            if (auto bad = ParseSeconds(value, frames); !bad.empty())
                return bad;
            args.frames = frames;
        } else if (option("--format", error)) {
            if (!error.empty())
                return error;
            args.format = FindFormat(value);
            if (!args.format)
                return "no format is called '" + std::string(value) +
                       "' (sylmor-render --help lists them)";
        } else if (option("--quality", error)) {
            if (!error.empty())
                return error;
            const auto quality = ParseNumber(value);
            if (!quality || *quality < 0.0 || *quality > 1.0)
                return "--quality needs a number from 0 to 1, not '" + std::string(value) + "'";
            args.quality = quality;
        } else if (arg.size() > 1 && arg[0] == '-') {
            // A lone "-" is too short for this branch and goes on to be a file name, the standard
            // stream.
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
    // Help and version need no files, so these checks are skipped for them.
    if (!args.help && !args.version) {
        if (positional < 2)
            return positional == 0 ? "a programme or sequence file and an output file are needed"
                                   : "an output file is needed";
        // Standard output has no extension from which the format could be told.
        if (args.output == kStandardStream && !args.format)
            return "writing to standard output needs --format";
    }
    out = args;
    return {};
}

}  // namespace sylmor::render
