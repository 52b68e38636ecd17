// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/StoredFiles.h"

namespace sylmor {

// Joins the stream-based programme, range and sequence formats to files named by UTF-8 paths. The
// readers open an InputFile, pass its stream to the overload that parses streams and attach the
// path to the result; the writers wrap the stream overload in a callback that ends up in
// fileio::SaveFile. Nothing is kept between calls.
Error ReadProgramme(const std::string& utf8Path, ProgrammeRecord& out)
{
    fileio::InputFile in;
    if (Error opened = in.Open(utf8Path); !opened.Ok())
        return opened;
    return ReadProgramme(in.Stream(), out).Naming(utf8Path);
}

Error ReadRanges(const std::string& utf8Path, RangeRecord& out)
{
    fileio::InputFile in;
    if (Error opened = in.Open(utf8Path); !opened.Ok())
        return opened;
    return ReadRanges(in.Stream(), out).Naming(utf8Path);
}

Error LoadProgrammeFile(const std::string& utf8Path, ToneState& state)
{
    // Parsing into a local record keeps a half-read file away from the state, which is touched
    // only after the whole read succeeded.
    ProgrammeRecord record;
    Error error = ReadProgramme(utf8Path, record);
    if (error.Ok())
        ApplyProgramme(record, state);
    return error;
}

Error WriteReplacing(const std::string& utf8Path, const std::function<bool(std::ostream&)>& write)
{
    return fileio::SaveFile(utf8Path, write);
}

Error WriteProgramme(const std::string& utf8Path, const ProgrammeRecord& record)
{
    return WriteReplacing(utf8Path,
                          [&record](std::ostream& out) { return WriteProgramme(out, record); });
}

Error WriteRanges(const std::string& utf8Path, const RangeRecord& record)
{
    return WriteReplacing(utf8Path,
                          [&record](std::ostream& out) { return WriteRanges(out, record); });
}

Error LoadSequence(const std::string& utf8Path, const ProgrammeReader& read, Sequence& out)
{
    fileio::InputFile in;
    if (!in.Open(utf8Path).Ok())
        return Error::Of(ErrorCode::SequenceCannotOpen, utf8Path);
    return ReadSequence(in.Stream(), utf8Path, read, out);
}

Error LoadSequence(const std::string& utf8Path, Sequence& out)
{
    // ReadProgramme is overloaded, so its bare name cannot be passed as a callable; the lambda's
    // parameter types pick the overload that takes a path.
    return LoadSequence(
        utf8Path,
        [](const std::string& path, ProgrammeRecord& record) {
            return ReadProgramme(path, record);
        },
        out);
}

}  // namespace sylmor
