// SPDX-License-Identifier: GPL-3.0-or-later
// How the mixer's 16-bit frames reach an open libsndfile file. Lossless
// formats take them as they are. Lossy encoders get them as float, each
// sample x as x / 32768 exactly (libsndfile 1.2.0 writes broken MP3 from
// 16-bit frames); an encoder that takes another rate than the mixer's
// (Opus: 48000 Hz) gets them resampled by libsoxr.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "errors/Error.h"
#include "render/Formats.h"

namespace sylmor::render {

class FrameEncoder {
public:
    FrameEncoder();
    ~FrameEncoder();
    FrameEncoder(const FrameEncoder&) = delete;
    FrameEncoder& operator=(const FrameEncoder&) = delete;

    // CannotResample or NoResampler when the frames cannot be prepared.
    Error Start(const OutputFormat& format);
    // Frames at the mixer's rate; EncoderFailed with libsndfile's complaint,
    // or ResamplingFailed; no file is named.
    Error Write(sf_private_tag* file, const std::int16_t* frames, std::int64_t count);
    // What the resampler still holds, at the end of the sound.
    Error Finish(sf_private_tag* file);

private:
    Error WriteFloat(sf_private_tag* file, const float* frames, std::int64_t count);

    struct Resampler;
    const OutputFormat* m_format = nullptr;
    std::unique_ptr<Resampler> m_resampler;
    std::vector<float> m_float;
};

}  // namespace sylmor::render
