// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/cli/Render.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "engine/ToneEngine.h"
#include "files/ProgrammeFile.h"
#include "platform/files/SafeFile.h"
#include "platform/files/StoredFiles.h"
#include "render/RenderLoop.h"
#include "render/SoundFileSink.h"
#include "render/cli/Progress.h"
#include "render/cli/StreamOutput.h"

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

// A sequence names its programmes beside its own file, so it is told by its
// name, as the window tells it.
bool NamesSequence(const std::string& name)
{
    constexpr std::string_view kExtension = ".sylseq";
    if (name.size() < kExtension.size())
        return false;
    std::string end = name.substr(name.size() - kExtension.size());
    for (char& c : end)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return end == kExtension;
}

}  // namespace

int Render(const Arguments& args, std::FILE* err, bool showProgress)
{
    // As the window starts: the built-in setting and 30 minutes, then the
    // file, so a legacy programme keeps that duration and gets sides +1.
    ToneEngine engine;
    engine.ApplyBuiltInDefaults();
    engine.m_duration = 30;
    std::optional<Sequence> sequence;
    const bool fromStdin = args.programme == kStandardStream;
    if (fromStdin) {
        if (const FileStatus status = LoadProgrammeFromStandardInput(engine);
            status != FileStatus::Ok)
            return Fail(err, "standard input: " + DescribeLoadFailure(status) +
                                 (status == FileStatus::BadFile
                                      ? " (a sequence cannot come from standard input: name its "
                                        "file)"
                                      : ""));
    } else if (NamesSequence(args.programme)) {
        SequenceError error;
        if (!LoadSequence(args.programme, sequence.emplace(), error))
            return Fail(err, error.Text());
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

    // A sequence is as long as its steps; --seconds can only cut it.
    const std::int64_t length =
        sequence ? sequence->TotalFrames() : std::int64_t{engine.m_duration} * 60 * kSampleRate;
    // The window plays no programme longer than its duration box takes, and
    // the sequence reader refuses a longer sequence, --seconds or not.
    if (!sequence && engine.m_duration > kMaxDuration)
        return Fail(err, "the programme's playing time of " + std::to_string(engine.m_duration) +
                             " minutes is longer than the " + std::to_string(kMaxDuration) +
                             " minutes a programme may last");
    const std::int64_t total =
        args.frames ? (sequence ? std::min(*args.frames, length) : *args.frames) : length;
    // FLAC and MP3 would leave an empty file and Opus a truncated one that no
    // player opens; one rule for every format is easier to know.
    if (total == 0)
        return Fail(err, std::string("nothing to render: ") +
                             (args.frames ? "--seconds gives no frame of sound"
                                          : "the programme's playing time is 0 minutes"));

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
    const auto proceed = [&](std::int64_t done) {
        progress.Update(done);
        return !g_outputClosed;
    };
    const RenderOutcome outcome = sequence ? RenderSequence(engine, *sequence, total, sink, proceed)
                                           : RenderProgramme(engine, total, sink, proceed);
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
