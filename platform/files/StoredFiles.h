// SPDX-License-Identifier: GPL-3.0-or-later
// Programme (.syl), range (.rng) and sequence (.sylseq) files on the disk:
// the core's formats read and written through the safe file layer.
#pragma once

#include <functional>
#include <ostream>
#include <string>

#include "files/FileStatus.h"
#include "files/ProgrammeFile.h"
#include "files/RangeFile.h"
#include "platform/files/SafeFile.h"
#include "sequence/SequenceFile.h"
#include "state/ToneState.h"

namespace sylmor {

using fileio::PathFromUtf8;

// CannotOpen for a file that is missing, a folder or no regular file; the
// formats' own outcomes otherwise. `out` is written only on success.
FileStatus ReadProgramme(const std::string& utf8Path, ProgrammeRecord& out);
FileStatus ReadRanges(const std::string& utf8Path, RangeRecord& out);

// ReadProgramme, then ApplyProgramme when it succeeded; a failure changes
// nothing in the state.
FileStatus LoadProgrammeFile(const std::string& utf8Path, ToneState& state);

// CannotOpen when the target cannot be written at all, WriteError when the
// writing failed; either way the file that was there is as it was.
FileStatus WriteProgramme(const std::string& utf8Path, const ProgrammeRecord& record);
FileStatus WriteRanges(const std::string& utf8Path, const RangeRecord& record);

// The same for any writer: the target is replaced only when `write`
// returns true with its stream intact.
FileStatus WriteReplacing(const std::string& utf8Path,
                          const std::function<bool(std::ostream&)>& write);

// The sequence file and every programme it names, read by `read`; a
// sequence file that cannot be opened (missing, a folder, no regular file)
// is an error without a line. On any failure `out` is untouched.
bool LoadSequence(const std::string& utf8Path, const ProgrammeReader& read, Sequence& out,
                  SequenceError& error);
// The same with ReadProgramme above (legacy programmes included).
bool LoadSequence(const std::string& utf8Path, Sequence& out, SequenceError& error);

}  // namespace sylmor
