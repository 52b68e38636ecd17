// SPDX-License-Identifier: GPL-3.0-or-later
// The memory a million-step sequence costs while it is read and once it is
// kept for playing: the process's peak and its resident size, against the
// targets of 1 s and 100 MB.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "MillionSteps.h"
#include "sequence/SequencePlayer.h"

namespace {

double PeakMB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

double ResidentMB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    }
    return 0.0;
}

}  // namespace

int main()
{
    const sylmor::bench::MillionSteps file;
    const double before = PeakMB();
    const auto start = std::chrono::steady_clock::now();
    sylmor::Sequence sequence;
    if (const sylmor::Error error = sylmor::LoadSequence(file.path, sequence); !error.Ok()) {
        std::fprintf(stderr, "the sequence was refused (code %d, line %d)\n",
                     static_cast<int>(error.code), error.line);
        return 2;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double peak = PeakMB();
    // What the window keeps: the player made of it.
    const auto player = std::make_unique<sylmor::SequencePlayer>(std::move(sequence));
    const double kept = ResidentMB();

    std::printf("%d steps, %.1f MB of text, %d programmes\n", player->StepCount(),
                static_cast<double>(file.bytes) / 1e6,
                static_cast<int>(player->GetSequence().programmes.size()));
    std::printf("before reading: peak %.1f MB\n", before);
    const bool fast = seconds <= 1.0;
    const bool small = peak <= 100.0;
    std::printf("%-4s read in %.3f s (target <= 1 s)\n", fast ? "ok" : "MISS", seconds);
    std::printf("%-4s peak while reading %.1f MB (target <= 100 MB)\n", small ? "ok" : "MISS",
                peak);
    std::printf("     resident with the player kept %.1f MB\n", kept);
    return fast && small ? 0 : 1;
}
