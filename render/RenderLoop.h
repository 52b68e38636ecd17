// SPDX-License-Identifier: GPL-3.0-or-later
// The one loop that turns a programme or a sequence into sound for a file, a
// pipe or the window's export: PLAY's block stream into a sink, block after
// block.
#pragma once

#include <cstdint>
#include <functional>

#include "errors/Error.h"

namespace sylmor {
class ToneEngine;
struct Sequence;
}  // namespace sylmor

namespace sylmor::render {

// Where the frames go: a file that appears only when complete, or a stream.
class FrameSink {
public:
    virtual ~FrameSink() = default;
    virtual Error Write(const std::int16_t* frames, std::int64_t count) = 0;
    // Ends the output.
    virtual Error Commit() = 0;
    // Throws away what has been written, as far as the output allows.
    virtual void Abort() = 0;
};

struct RenderOutcome {
    enum End { Done, Failed, Stopped } end = Done;
    Error error;  // for Failed
};

// Renders `frames` frames of what the engine holds, as PLAY would play it,
// into an open sink and commits it. `proceed` is asked before every block,
// with the frames written so far; false stops the render and aborts the sink.
RenderOutcome RenderProgramme(ToneEngine& engine, std::int64_t frames, FrameSink& sink,
                              const std::function<bool(std::int64_t done)>& proceed);

// The same for a sequence, as PLAY plays it once it is loaded: its first
// `frames` frames, at most its whole length, over whatever the engine held.
RenderOutcome RenderSequence(ToneEngine& engine, const Sequence& sequence, std::int64_t frames,
                             FrameSink& sink,
                             const std::function<bool(std::int64_t done)>& proceed);

}  // namespace sylmor::render
