// SPDX-License-Identifier: GPL-3.0-or-later
// Programme (.syl), range (.rng) and sequence (.sylseq) files on the disk:
// the core's formats read and written through the safe file layer.
#pragma once

#include <functional>
#include <ostream>
#include <string>

#include "files/ProgrammeFile.h"
#include "files/RangeFile.h"
#include "platform/files/SafeFile.h"
#include "sequence/SequenceFile.h"
#include "state/ToneState.h"

namespace sylmor {

using fileio::PathFromUtf8;

// CannotOpen, IsFolder or NotRegularFile for a file that is missing, a
// folder or no regular file; the formats' own errors otherwise, naming the
// file. `out` is written only on success.
Error ReadProgramme(const std::string& utf8Path, ProgrammeRecord& out);
Error ReadRanges(const std::string& utf8Path, RangeRecord& out);

// ReadProgramme, then ApplyProgramme when it succeeded; a failure changes
// nothing in the state.
Error LoadProgrammeFile(const std::string& utf8Path, ToneState& state);

// SafeFile's errors (platform/files/SafeFile.h): the target refused, or the
// writing failed; either way the file that was there is as it was.
Error WriteProgramme(const std::string& utf8Path, const ProgrammeRecord& record);
Error WriteRanges(const std::string& utf8Path, const RangeRecord& record);

// The same for any writer: the target is replaced only when `write`
// returns true with its stream intact.
Error WriteReplacing(const std::string& utf8Path, const std::function<bool(std::ostream&)>& write);

// The sequence file and every programme it names, read by `read`; a
// sequence file that cannot be opened (missing, a folder, no regular file)
// is SequenceCannotOpen, without a line. On any failure `out` is untouched.
Error LoadSequence(const std::string& utf8Path, const ProgrammeReader& read, Sequence& out);
// The same with ReadProgramme above (legacy programmes included).
Error LoadSequence(const std::string& utf8Path, Sequence& out);

}  // namespace sylmor
