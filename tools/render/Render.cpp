#include "render/Render.h"

#include <algorithm>
#include <string>

#include "engine/BlockStream.h"
#include "engine/ToneEngine.h"
#include "files/ProgrammeFile.h"
#include "platform/files/SafeFile.h"
#include "render/Progress.h"
#include "render/SoundFileSink.h"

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

}  // namespace

int Render(const Arguments& args, std::FILE* err, bool showProgress)
{
    // As the window starts: the built-in setting and 30 minutes, then the
    // file, so a legacy programme keeps that duration and gets sides +1.
    ToneEngine engine;
    engine.ApplyBuiltInDefaults();
    engine.m_duration = 30;
    {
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

    SoundFileSink sink;
    if (const auto error = sink.Open(args.output, total); !error.empty())
        return Fail(err, error);

    BlockStream stream(engine);
    if (!stream.Start())
        return Fail(err, "not enough memory for the wavetables");

    Progress progress(total, showProgress, err);
    for (std::int64_t done = 0; done < total;) {
        const std::int16_t* block = stream.Next();
        const std::int64_t count = std::min<std::int64_t>(kBlockFrames, total - done);
        if (const auto error = sink.Write(block, count); !error.empty()) {
            progress.Abandon();
            return Fail(err, error);
        }
        done += count;
        progress.Update(done);
    }
    progress.Finish();
    if (const auto error = sink.Commit(); !error.empty())
        return Fail(err, error);
    return 0;
}

}  // namespace sylmor::render
