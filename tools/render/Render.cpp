#include "render/Render.h"

#include <unistd.h>

#include <sstream>
#include <string>

#include "engine/ToneEngine.h"
#include "files/ProgrammeFile.h"
#include "platform/files/SafeFile.h"
#include "render/Progress.h"
#include "render/RenderLoop.h"
#include "render/SoundFileSink.h"
#include "render/StreamOutput.h"

namespace sylmor::render {

namespace {

std::string DescribeLoadFailure(FileStatus status)
{
    switch (status) {
    case FileStatus::BadFile:
        return "not a Sylmor programme file (its magic does not match its length)";
    case FileStatus::ReadError:
        return "the programme file is cut short";
    default:
        return "cannot read the file";
    }
}

int Fail(std::FILE* err, const std::string& message)
{
    std::fprintf(err, "sylmor-render: %s\n", message.c_str());
    return 1;
}

// A programme from standard input reads as the same bytes from a file would.
// Nothing after the first 300 bytes counts, and only whether there are
// exactly 288 tells a legacy programme, so the rest is not waited for.
FileStatus LoadProgrammeFromStandardInput(ToneState& state)
{
    std::string bytes(static_cast<std::size_t>(kProgrammeBytes) + 1, '\0');
    const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), stdin);
    if (got < bytes.size() && std::ferror(stdin))
        return FileStatus::CannotOpen;
    bytes.resize(got);
    std::istringstream in(bytes);
    ProgrammeRecord record;
    const FileStatus status = ReadProgramme(in, record);
    if (status == FileStatus::Ok)
        ApplyProgramme(record, state);
    return status;
}

}  // namespace

int Render(const Arguments& args, std::FILE* err, bool showProgress)
{
    // As the window starts: the built-in setting and 30 minutes, then the
    // file, so a legacy programme keeps that duration and gets sides +1.
    ToneEngine engine;
    engine.ApplyBuiltInDefaults();
    engine.m_duration = 30;
    const bool fromStdin = args.programme == kStandardStream;
    if (fromStdin) {
        if (const FileStatus status = LoadProgrammeFromStandardInput(engine);
            status != FileStatus::Ok)
            return Fail(err, "standard input: " + DescribeLoadFailure(status));
    } else {
        // Only a regular file: opening a FIFO or a device could wait forever.
        fileio::InputFile in;
        if (const fileio::FileResult opened = in.Open(args.programme); !opened.Ok())
            return Fail(err, opened.message);
        ProgrammeRecord record;
        if (const FileStatus status = ReadProgramme(in.Stream(), record); status != FileStatus::Ok)
            return Fail(err, args.programme + ": " + DescribeLoadFailure(status));
        ApplyProgramme(record, engine);
    }

    const std::int64_t total =
        args.frames ? *args.frames : std::int64_t{engine.m_duration} * 60 * kSampleRate;

    const bool toStdout = args.output == kStandardStream;
    Encoding encoding;
    encoding.format = args.format ? args.format : FormatForFileName(args.output);
    if (!encoding.format)
        return Fail(err, "cannot tell the audio format from the name '" + args.output +
                             "' (use .wav, .flac, .ogg, .opus, .mp3, ... or --format)");
    encoding.quality = args.quality;
    encoding.stream = toStdout && StreamOutput::IsPipe(STDOUT_FILENO);
    if (const auto error = CheckQuality(encoding); !error.empty())
        return Fail(err, error);

    SoundFileSink file;
    StreamOutput stream(STDOUT_FILENO);
    FrameSink& sink = toStdout ? static_cast<FrameSink&>(stream) : file;
    if (const auto error =
            toStdout ? stream.Open(encoding, total) : file.Open(args.output, total, encoding);
        !error.empty())
        return Fail(err, error);

    Progress progress(total, showProgress, err);
    const RenderOutcome outcome = RenderProgramme(engine, total, sink, [&](std::int64_t done) {
        progress.Update(done);
        return !g_outputClosed;
    });
    if (outcome.end == RenderOutcome::Done) {
        progress.Finish();
        return 0;
    }
    progress.Abandon();
    // The reader has all it wanted; a message would only be noise.
    if (g_outputClosed)
        return kOutputClosedStatus;
    return Fail(err, outcome.error);
}

}  // namespace sylmor::render
