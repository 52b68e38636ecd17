// SPDX-License-Identifier: GPL-3.0-or-later
// Sequence files (.sylseq): UTF-8 text, one step a line.
//
//     # alpha for five minutes, then twenty minutes down to delta
//     5:00     alpha.syl
//     0:20:00  alpha.syl -> "deep delta.syl"
//
// A duration (m:ss or h:mm:ss), a programme file name relative to the
// sequence file's folder (in quotes when it holds spaces), optionally "->" and
// a second name: a glide from the first to the second over the step. "#"
// starts a comment; blank lines are ignored. The programmes' own playing
// times are not used.
#pragma once

#include <functional>
#include <istream>
#include <string>

#include "errors/Error.h"
#include "files/ProgrammeFile.h"
#include "sequence/Sequence.h"

namespace sylmor {

// Reads one programme file, the way ReadProgramme does.
using ProgrammeReader = std::function<Error(const std::string& utf8Path, ProgrammeRecord& out)>;

// Reads the whole text of the sequence file `utf8Path`, open as `in`, and
// every programme it names, beside that file. On success `out` holds the
// steps; on any failure `out` is untouched and the error names the sequence
// file, its line (1-based) and, for a programme, the name as written.
// The file is opened by LoadSequence (platform/files/StoredFiles.h).
Error ReadSequence(std::istream& in, const std::string& utf8Path, const ProgrammeReader& read,
                   Sequence& out);

// The longest sequence accepted, in minutes: the longest playing time the
// window takes.
constexpr std::int64_t kMaxSequenceMinutes = kMaxDuration;

}  // namespace sylmor
