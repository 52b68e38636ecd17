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

}  // namespace sylmor
