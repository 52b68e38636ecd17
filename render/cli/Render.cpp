// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/cli/Render.h"

#include <unistd.h>

#include <algorithm>
#include <optional>
#include <sstream>
#include <string>

#include "engine/ToneEngine.h"
#include "files/FileKinds.h"
#include "files/ProgrammeFile.h"
#include "platform/files/SafeFile.h"
#include "platform/files/StoredFiles.h"
#include "render/RenderLoop.h"
#include "render/SoundFileSink.h"
#include "render/cli/ErrorText.h"
#include "render/cli/Progress.h"
#include "render/cli/StreamOutput.h"

namespace sylmor::render {

namespace {

constexpr char kStandardInput[] = "standard input";

int Fail(std::FILE* err, const std::string& message)
{
    std::fprintf(err, "sylmor-render: %s\n", message.c_str());
    return 1;
}

int Fail(std::FILE* err, const Error& error) { return Fail(err, EnglishText(error)); }

// A programme from standard input reads as the same bytes from a file would.
// Nothing after the first 300 bytes counts, and only whether there are
// exactly 288 tells a legacy programme, so the rest is not waited for.
Error LoadProgrammeFromStandardInput(ToneState& state)
{
    std::string bytes(static_cast<std::size_t>(kProgrammeBytes) + 1, '\0');
    const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), stdin);
    if (got < bytes.size() && std::ferror(stdin))
        return Error::Of(ErrorCode::CannotRead, kStandardInput);
    bytes.resize(got);
    std::istringstream in(bytes);
    ProgrammeRecord record;
    Error error = ReadProgramme(in, record).Naming(kStandardInput);
    if (error.Ok())
        ApplyProgramme(record, state);
    return error;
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
        if (const Error error = LoadProgrammeFromStandardInput(engine); !error.Ok())
            return Fail(err, EnglishText(error) +
                                 (error.code == ErrorCode::BadFile
                                      ? " (a sequence cannot come from standard input: name its "
                                        "file)"
                                      : ""));
    } else if (NamesSequenceFile(args.programme)) {
        // A sequence names its programmes beside its own file, so it is told
        // by its name, as the window tells it.
        if (const Error error = LoadSequence(args.programme, sequence.emplace()); !error.Ok())
            return Fail(err, error);
    } else {
        // Only a regular file: opening a FIFO or a device could wait forever.
        if (const Error error = LoadProgrammeFile(args.programme, engine); !error.Ok())
            return Fail(err, error);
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
        return Fail(err, Error::Of(ErrorCode::UnknownFormat, args.output));
    encoding.quality = args.quality;
    encoding.stream = toStdout && StreamOutput::IsPipe(STDOUT_FILENO);
    if (const Error error = CheckQuality(encoding); !error.Ok())
        return Fail(err, error);

    SoundFileSink file;
    StreamOutput stream(STDOUT_FILENO);
    FrameSink& sink = toStdout ? static_cast<FrameSink&>(stream) : file;
    if (const Error error =
            toStdout ? stream.Open(encoding, total) : file.Open(args.output, total, encoding);
        !error.Ok())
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
