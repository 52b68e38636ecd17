// SPDX-License-Identifier: GPL-3.0-or-later
// A sequence: programmes one after another, each for a time, either held or
// glided into a second programme over its step.
#pragma once

#include <cstdint>
#include <vector>

#include "files/ProgrammeFile.h"

namespace sylmor {

struct SequenceStep {
    std::int64_t frames = 0;  // length at 44100 frames a second, 0 or more
    ProgrammeRecord from;     // the settings at the step's start, as read from the file
    ProgrammeRecord to;       // where a glide ends; unused by a held step
    bool glide = false;
    int line = 0;  // where the step stands in its file; 0 for a step made in code
};

struct Sequence {
    std::vector<SequenceStep> steps;

    std::int64_t TotalFrames() const
    {
        std::int64_t total = 0;
        for (const auto& step : steps)
            total += step.frames;
        return total;
    }
};

}  // namespace sylmor
