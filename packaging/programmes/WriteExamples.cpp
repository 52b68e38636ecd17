// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the example programmes the packages install, one for each of the
// common brainwave bands, with the program's own programme writer and its
// safe save:
//
//   sylmor-examples FOLDER
#include <cstdio>
#include <string>

#include "platform/files/StoredFiles.h"
#include "state/ToneState.h"

namespace {

struct Example {
    const char* name;   // the file is name.syl
    double carrier;     // Hz; low carriers, where a beat is heard best
    double difference;  // Hz, the beat
    sylmor::UINT minutes;
};

constexpr Example kExamples[] = {
    {"delta", 150.0, 2.5, 60}, {"theta", 200.0, 6.0, 30},  {"alpha", 250.0, 10.0, 20},
    {"beta", 300.0, 18.0, 20}, {"gamma", 400.0, 40.0, 15},
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: sylmor-examples FOLDER\n");
        return 2;
    }
    for (const Example& example : kExamples) {
        // Generator 1 alone, within the sliders' built-in ranges, so that
        // the window shows each value as stored.
        sylmor::ToneState state;
        state.ApplyBuiltInDefaults();
        state.m_freq[0] = example.carrier;
        state.m_diff[0] = example.difference;
        state.m_duration = example.minutes;
        const std::string path = std::string(argv[1]) + "/" + example.name + ".syl";
        if (WriteProgramme(path, CaptureProgramme(state)) != sylmor::FileStatus::Ok) {
            std::fprintf(stderr, "sylmor-examples: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
