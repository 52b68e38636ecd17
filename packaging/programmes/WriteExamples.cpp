// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the example programmes the packages install, one for each of the
// common brainwave bands, with the program's own programme writer and its
// safe save, and the example sequences made from them, which name them
// relative to their own folder:
//
//   sylmor-examples FOLDER
//
// Each sequence is read back with the program's reader before it counts as
// written.
#include <cstdio>
#include <initializer_list>
#include <string>

#include "files/ProgrammeFile.h"
#include "platform/files/StoredFiles.h"
#include "sequence/SequenceFile.h"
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

struct Step {
    const char* length;  // m:ss or h:mm:ss
    const char* from;    // a programme of the table above
    const char* to;      // the one it glides into; null for a held step
};

struct Sequence {
    const char* name;   // the file is name.sylseq
    const char* about;  // its first line, a comment
    std::initializer_list<Step> steps;
};

const Sequence kSequences[] = {
    {"wyciszenie",
     "Wyciszenie przed snem: z fal alfa przez theta do delta, w pół godziny.",
     {{"5:00", "alpha", nullptr},
      {"10:00", "alpha", "theta"},
      {"10:00", "theta", "delta"},
      {"5:00", "delta", nullptr}}},
    {"skupienie",
     "Krótka sesja skupienia: z alfa do beta, dziesięć minut beta, powrót do alfa.",
     {{"2:00", "alpha", "beta"}, {"10:00", "beta", nullptr}, {"3:00", "beta", "alpha"}}},
    {"drzemka",
     "Drzemka: z alfa w theta, kwadrans theta, przebudzenie przez alfa do beta.",
     {{"3:00", "alpha", "theta"},
      {"15:00", "theta", nullptr},
      {"2:00", "theta", "alpha"},
      {"2:00", "alpha", "beta"}}},
};

bool WriteSequence(const std::string& folder, const Sequence& sequence)
{
    std::string text = std::string("# ") + sequence.about + "\n";
    for (const Step& step : sequence.steps) {
        text += std::string(step.length) + "\t" + step.from + ".syl";
        if (step.to)
            text += std::string(" -> ") + step.to + ".syl";
        text += "\n";
    }
    const std::string path = folder + "/" + sequence.name + ".sylseq";
    const sylmor::Error written = sylmor::WriteReplacing(path, [&](std::ostream& out) {
        out << text;
        return static_cast<bool>(out);
    });
    if (!written.Ok()) {
        std::fprintf(stderr, "sylmor-examples: cannot write %s\n", path.c_str());
        return false;
    }
    // A table entry the reader refuses is a fault here, not in a user's hands.
    sylmor::Sequence read;
    if (const sylmor::Error error = LoadSequence(path, read); !error.Ok()) {
        // A build step's words for the project's own developer: the code will do.
        std::fprintf(stderr, "sylmor-examples: %s:%d: refused (error %d) at %s\n", path.c_str(),
                     error.line, static_cast<int>(error.code), error.text.c_str());
        return false;
    }
    return true;
}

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
        if (!WriteProgramme(path, CaptureProgramme(state)).Ok()) {
            std::fprintf(stderr, "sylmor-examples: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    for (const Sequence& sequence : kSequences)
        if (!WriteSequence(argv[1], sequence))
            return 1;
    return 0;
}
