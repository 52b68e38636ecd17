// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/FrameEncoder.h"

#include <sndfile.h>

#ifdef SYLMOR_HAVE_RESAMPLER
#include <soxr.h>
#endif

#include "state/ToneState.h"

namespace sylmor::render {

namespace {

// Reads the message from the file itself, so it has to be called straight after the failing call,
// while that error is still the file's current one. The output's name is left for the caller to
// add.
Error Complaint(SNDFILE* file)
{
    const char* text = sf_strerror(file);
    Error error = Error::Of(ErrorCode::EncoderFailed);
    error.detail = text ? text : "libsndfile failed";
    return error;
}

#ifdef SYLMOR_HAVE_RESAMPLER
Error ResamplingFailed(const char* why)
{
    Error error = Error::Of(ErrorCode::ResamplingFailed);
    error.detail = why;
    return error;
}
#endif

}  // namespace

#ifdef SYLMOR_HAVE_RESAMPLER
// Owns the soxr handle together with its output buffer, which Write and Finish share and resize
// for their own needs.
struct FrameEncoder::Resampler {
    ~Resampler() { soxr_delete(soxr); }
    soxr_t soxr = nullptr;
    std::vector<float> out;
};
#else
struct FrameEncoder::Resampler {};
#endif

// Defaulted here rather than in the header because destroying the unique_ptr needs the complete
// Resampler.
FrameEncoder::FrameEncoder() = default;
FrameEncoder::~FrameEncoder() = default;

Error FrameEncoder::Start(const OutputFormat& format)
{
    // Only the address is kept, so the format must outlive every later Write; entries of
    // WritableFormats() do.
    m_format = &format;
    // A null resampler is how Write and Finish know the rates match, so one left from an earlier
    // Start must go first.
    m_resampler.reset();
    if (format.sampleRate == kSampleRate)
        return {};
#ifdef SYLMOR_HAVE_RESAMPLER
    auto resampler = std::make_unique<Resampler>();
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    soxr_error_t error = nullptr;
    resampler->soxr =
        soxr_create(kSampleRate, format.sampleRate, 2, &error, &io, &quality, nullptr);
    // Returning here destroys the local resampler and leaves m_resampler null.
    if (error) {
        Error refused = Error::Of(ErrorCode::CannotResample);
        refused.number = format.sampleRate;
        refused.detail = error;
        return refused;
    }
    m_resampler = std::move(resampler);
    return {};
#else
    Error refused = Error::Of(ErrorCode::NoResampler);
    refused.number = format.sampleRate;
    return refused;
#endif
}

Error FrameEncoder::Write(SNDFILE* file, const std::int16_t* frames, std::int64_t count)
{
    if (count <= 0)
        return {};
    if (!m_format->lossy) {
        // A short count and a pending error on the file both count as failure.
        if (sf_writef_short(file, frames, count) != count || sf_error(file) != SF_ERR_NO_ERROR)
            return Complaint(file);
        return {};
    }
    m_float.resize(static_cast<std::size_t>(count) * 2);
    // Dividing by a power of two loses nothing in a float: -32768 becomes -1.0 and 16384 becomes
    // 0.5.
    for (std::size_t i = 0; i < m_float.size(); ++i)
        m_float[i] = static_cast<float>(frames[i]) / 32768.0f;
#ifdef SYLMOR_HAVE_RESAMPLER
    if (m_resampler) {
        // Room for everything the input can give, and the filter's backlog.
        auto& out = m_resampler->out;
        // Multiplies before dividing to keep the ratio: 4410 frames at 44100 Hz give 4800 at 48000
        // Hz, so room is 5824 frames.
        const std::size_t room =
            static_cast<std::size_t>(count * m_format->sampleRate / kSampleRate) + 1024;
        out.resize(room * 2);
        std::size_t used = 0;
        std::size_t made = 0;
        if (soxr_error_t error =
                soxr_process(m_resampler->soxr, m_float.data(), static_cast<std::size_t>(count),
                             &used, out.data(), room, &made))
            return ResamplingFailed(error);
        // While the filter fills, made can be 0, which WriteFloat accepts as nothing to do.
        return WriteFloat(file, out.data(), static_cast<std::int64_t>(made));
    }
#endif
    return WriteFloat(file, m_float.data(), count);
}

Error FrameEncoder::Finish(SNDFILE* file)
{
#ifdef SYLMOR_HAVE_RESAMPLER
    if (!m_resampler)
        return {};
    auto& out = m_resampler->out;
    // Limits one pass, not the total, since the loop runs until soxr returns no frames.
    constexpr std::size_t kRoom = 4096;
    out.resize(kRoom * 2);
    // Without more input, soxr hands out the rest of what it holds.
    for (;;) {
        std::size_t made = 0;
        // The null input tells soxr that the sound has ended, so no Write may follow until Start
        // makes a new resampler.
        if (soxr_error_t error =
                soxr_process(m_resampler->soxr, nullptr, 0, nullptr, out.data(), kRoom, &made))
            return ResamplingFailed(error);
        if (made == 0)
            return {};
        if (Error error = WriteFloat(file, out.data(), static_cast<std::int64_t>(made));
            !error.Ok())
            return error;
    }
#else
    (void)file;
    return {};
#endif
}

Error FrameEncoder::WriteFloat(SNDFILE* file, const float* frames, std::int64_t count)
{
    if (count <= 0)
        return {};
    if (sf_writef_float(file, frames, count) != count || sf_error(file) != SF_ERR_NO_ERROR)
        return Complaint(file);
    return {};
}

}  // namespace sylmor::render
