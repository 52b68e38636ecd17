// SPDX-License-Identifier: GPL-3.0-or-later
// A sequence: programmes one after another, each for a time, either held or
// glided into a second programme over its step.
//
// Steps name their programmes by index into one table, so a sequence of a
// million steps over a few programmes holds each programme once and a step is
// a few words.
#pragma once

#include <cstdint>
#include <vector>

#include "files/ProgrammeFile.h"

namespace sylmor {

struct SequenceStep {
    std::int64_t frames = 0;  // length at 44100 frames a second, 0 or more
    std::uint32_t from = 0;   // the settings at the step's start, in Sequence::programmes
    std::uint32_t to = 0;     // where a glide ends; the same as `from` for a held step
    bool glide = false;
    int line = 0;  // where the step stands in its file; 0 for a step made in code
};

struct Sequence {
    std::vector<ProgrammeRecord> programmes;  // as read from their files
    std::vector<SequenceStep> steps;

    const ProgrammeRecord& From(const SequenceStep& step) const { return programmes[step.from]; }
    const ProgrammeRecord& To(const SequenceStep& step) const
    {
        return programmes[step.glide ? step.to : step.from];
    }

    // For sequences made in code: the programmes go into the table as they
    // are, one entry each.
    void AddHeld(std::int64_t frames, const ProgrammeRecord& programme)
    {
        const auto at = Add(programme);
        steps.push_back({frames, at, at, false, 0});
    }
    void AddGlide(std::int64_t frames, const ProgrammeRecord& from, const ProgrammeRecord& to)
    {
        const auto a = Add(from);
        const auto b = Add(to);
        steps.push_back({frames, a, b, true, 0});
    }

    std::int64_t TotalFrames() const
    {
        std::int64_t total = 0;
        for (const auto& step : steps)
            total += step.frames;
        return total;
    }

private:
    std::uint32_t Add(const ProgrammeRecord& programme)
    {
        programmes.push_back(programme);
        return static_cast<std::uint32_t>(programmes.size() - 1);
    }
};

}  // namespace sylmor
