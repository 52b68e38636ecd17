// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/StoredFiles.h"

namespace sylmor {

FileStatus ReadProgramme(const std::string& utf8Path, ProgrammeRecord& out)
{
    fileio::InputFile in;
    if (const fileio::FileResult opened = in.Open(utf8Path); !opened.Ok())
        return opened.status;
    return ReadProgramme(in.Stream(), out);
}

FileStatus ReadRanges(const std::string& utf8Path, RangeRecord& out)
{
    fileio::InputFile in;
    if (const fileio::FileResult opened = in.Open(utf8Path); !opened.Ok())
        return opened.status;
    return ReadRanges(in.Stream(), out);
}

FileStatus LoadProgrammeFile(const std::string& utf8Path, ToneState& state)
{
    ProgrammeRecord record;
    const FileStatus status = ReadProgramme(utf8Path, record);
    if (status == FileStatus::Ok)
        ApplyProgramme(record, state);
    return status;
}

FileStatus WriteReplacing(const std::string& utf8Path,
                          const std::function<bool(std::ostream&)>& write)
{
    return fileio::SaveFile(utf8Path, write).status;
}

FileStatus WriteProgramme(const std::string& utf8Path, const ProgrammeRecord& record)
{
    return WriteReplacing(utf8Path,
                          [&record](std::ostream& out) { return WriteProgramme(out, record); });
}

FileStatus WriteRanges(const std::string& utf8Path, const RangeRecord& record)
{
    return WriteReplacing(utf8Path,
                          [&record](std::ostream& out) { return WriteRanges(out, record); });
}

bool LoadSequence(const std::string& utf8Path, const ProgrammeReader& read, Sequence& out,
                  SequenceError& error)
{
    fileio::InputFile in;
    if (!in.Open(utf8Path).Ok()) {
        error = {utf8Path, 0, "nie mogę otworzyć pliku sekwencji"};
        return false;
    }
    return ReadSequence(in.Stream(), utf8Path, read, out, error);
}

bool LoadSequence(const std::string& utf8Path, Sequence& out, SequenceError& error)
{
    return LoadSequence(
        utf8Path,
        [](const std::string& path, ProgrammeRecord& record) {
            return ReadProgramme(path, record);
        },
        out, error);
}

}  // namespace sylmor
