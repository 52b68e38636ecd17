// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/RenderLoop.h"

#include <algorithm>

#include "engine/BlockStream.h"
#include "engine/ToneEngine.h"
#include "sequence/SequenceStream.h"

namespace sylmor::render {

namespace {

// `next` gives the next block and how many of its frames count, or nullptr
// when the source has no more.
template <typename NextBlock>
RenderOutcome Run(bool started, std::int64_t frames, FrameSink& sink,
                  const std::function<bool(std::int64_t done)>& proceed, NextBlock next)
{
    // Takes every failure, so the sink is always aborted before the caller sees the outcome.
    const auto fail = [&sink](Error error) {
        sink.Abort();
        return RenderOutcome{RenderOutcome::Failed, std::move(error)};
    };
    // Checked here rather than by the callers, so that a stream that could not start also aborts
    // the sink, which is already open.
    if (!started)
        return fail(Error::Of(ErrorCode::NoMemoryForTables));
    // With frames at 0 or below the loop is skipped and an empty output is still committed.
    for (std::int64_t done = 0; done < frames;) {
        if (!proceed(done)) {
            sink.Abort();
            return {RenderOutcome::Stopped, {}};
        }
        std::int64_t count = 0;
        const std::int16_t* block = next(count);
        // Running dry before the requested length is an error that reports how far it got, and the
        // partial output is dropped.
        if (!block) {
            Error ended = Error::Of(ErrorCode::SoundEndedEarly);
            ended.number = done;
            ended.total = frames;
            return fail(std::move(ended));
        }
        // Trims the last block: with 100 frames left and a block of 512, only 100 are written.
        count = std::min(count, frames - done);
        if (Error error = sink.Write(block, count); !error.Ok())
            return fail(std::move(error));
        done += count;
    }
    // The last chance to stop, asked with the full length once all frames are written but before
    // Commit makes them final.
    if (!proceed(frames)) {
        sink.Abort();
        return {RenderOutcome::Stopped, {}};
    }
    if (Error error = sink.Commit(); !error.Ok())
        return fail(std::move(error));
    return {};
}

}  // namespace

RenderOutcome RenderProgramme(ToneEngine& engine, std::int64_t frames, FrameSink& sink,
                              const std::function<bool(std::int64_t done)>& proceed)
{
    BlockStream stream(engine);
    const bool started = stream.Start();
    return Run(started, frames, sink, proceed, [&stream](std::int64_t& count) {
        count = kBlockFrames;
        return stream.Next();
    });
}

RenderOutcome RenderSequence(ToneEngine& engine, const Sequence& sequence, std::int64_t frames,
                             FrameSink& sink, const std::function<bool(std::int64_t done)>& proceed)
{
    SequenceStream stream(engine, sequence);
    const bool started = stream.Start();
    // Capping at the sequence's length lets a longer request finish normally instead of failing
    // with SoundEndedEarly.
    return Run(started, std::min(frames, sequence.TotalFrames()), sink, proceed,
               [&stream](std::int64_t& count) {
                   const std::int16_t* block = stream.Next();
                   // Read after Next, so that the count belongs to the block just fetched.
                   count = stream.Frames();
                   return block;
               });
}

}  // namespace sylmor::render
