// SPDX-License-Identifier: GPL-3.0-or-later
// Sound to standard output ("-" as the output), with no temporary file.
//
// A pipe cannot go back, so a format whose header needs what only the end
// knows goes to one only where the header can be right from the start:
// libsndfile itself refuses WAV, AIFF, CAF and the like over a pipe; MP3
// goes at a constant bit rate, whose length needs no header; FLAC, whose
// libsndfile writer would append the header it cannot rewrite, is written by
// libFLAC with the length known in advance and no checksum. Standard output
// redirected to a file is a file, and gets every format complete.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "render/Formats.h"
#include "render/FrameEncoder.h"
#include "render/RenderLoop.h"

namespace sylmor::render {

// Set by OnOutputClosed: the reader of standard output has gone.
extern std::atomic<bool> g_outputClosed;
// The SIGPIPE handler while writing to standard output.
void OnOutputClosed(int signal);
// The exit status then, as for a program the signal would have ended.
constexpr int kOutputClosedStatus = 141;

class StreamOutput : public FrameSink {
public:
    explicit StreamOutput(int fd);
    ~StreamOutput() override;
    StreamOutput(const StreamOutput&) = delete;
    StreamOutput& operator=(const StreamOutput&) = delete;

    // True for a pipe or socket, as libsndfile tells them.
    static bool IsPipe(int fd);

    // `frames` is the whole length, known before the first frame.
    Error Open(const Encoding& encoding, std::int64_t frames);
    Error Write(const std::int16_t* frames, std::int64_t count) override;
    Error Commit() override;
    // Stops writing; what has gone out already belongs to the reader.
    void Abort() override;

private:
    struct Flac;
    int m_fd;
    const OutputFormat* m_format = nullptr;
    sf_private_tag* m_file = nullptr;
    std::unique_ptr<Flac> m_flac;
    FrameEncoder m_encoder;
};

}  // namespace sylmor::render
