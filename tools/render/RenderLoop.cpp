/*
 * Pulls blocks from the engine and pushes them into the sink until the requested frame count is
 * reached, asking the callback before each block whether to go on. The sink is committed only
 * after the last block; every other way out aborts it.
 */
#include "render/RenderLoop.h"

#include <algorithm>

#include "engine/BlockStream.h"
#include "engine/ToneEngine.h"

namespace sylmor::render {

RenderOutcome RenderProgramme(ToneEngine& engine, std::int64_t frames, FrameSink& sink,
                              const std::function<bool(std::int64_t done)>& proceed)
{
    const auto fail = [&sink](std::string error) {
        sink.Abort();
        return RenderOutcome{RenderOutcome::Failed, std::move(error)};
    };
    BlockStream stream(engine);
    if (!stream.Start())
        return fail("not enough memory for the wavetables");
    for (std::int64_t done = 0; done < frames;) {
        if (!proceed(done)) {
            sink.Abort();
            return {RenderOutcome::Stopped, {}};
        }
        const std::int16_t* block = stream.Next();
        // The last write is cut to what remains: if kBlockFrames were 1024, 2500 frames would go
        // out as 1024, 1024 and 452.
        const std::int64_t count = std::min<std::int64_t>(kBlockFrames, frames - done);
        if (auto error = sink.Write(block, count); !error.empty())
            return fail(std::move(error));
        done += count;
    }
    // Asked once more so that a stop arriving during the last block still prevents the commit.
    if (!proceed(frames)) {
        sink.Abort();
        return {RenderOutcome::Stopped, {}};
    }
    if (auto error = sink.Commit(); !error.empty())
        return fail(std::move(error));
    return {};
}

}  // namespace sylmor::render
