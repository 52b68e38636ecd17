// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/cli/StreamOutput.h"

#include <FLAC/stream_encoder.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <system_error>
#include <vector>

#include "render/SoundFileSink.h"
#include "state/ToneState.h"

namespace sylmor::render {

std::atomic<bool> g_outputClosed{false};

void OnOutputClosed(int) { g_outputClosed = true; }

namespace {

// libsndfile's default FLAC compression level, and its reading of a quality.
constexpr unsigned kFlacDefaultLevel = 5;

unsigned FlacLevel(const Encoding& encoding)
{
    if (!encoding.quality)
        return kFlacDefaultLevel;
    return static_cast<unsigned>(std::lround((1.0 - *encoding.quality) * 8.0));
}

Error Described(ErrorCode code, const OutputFormat& format, std::string detail = {})
{
    Error error = Error::Of(code);
    error.text = format.description;
    error.detail = std::move(detail);
    return error;
}

// Whether libsndfile takes the format over a pipe, asked of a pipe of our
// own: refusing some formats, it has written part of their header first,
// which the reader of the real one would take for sound.
Error RefusalOverAPipe(const OutputFormat& format)
{
    int ends[2];
    if (::pipe(ends) != 0) {
        Error error = Described(ErrorCode::NoPipeToTry, format);
        error.system = std::error_code(errno, std::generic_category());
        return error;
    }
    SF_INFO info{};
    info.samplerate = format.sampleRate;
    info.channels = 2;
    info.format = format.SoundFileFormat();
    // A header is far smaller than what a pipe holds, so nothing waits for a reader.
    SNDFILE* file = sf_open_fd(ends[1], SFM_WRITE, &info, SF_FALSE);
    Error refusal =
        file ? Error{} : Described(ErrorCode::OutputRefused, format, sf_strerror(nullptr));
    if (file)
        sf_close(file);
    ::close(ends[1]);
    ::close(ends[0]);
    return refusal;
}

}  // namespace

// A FLAC stream written front to back: the length is in its header from the
// start, the checksum that only the end knows is left unset.
struct StreamOutput::Flac {
    ~Flac()
    {
        if (encoder)
            FLAC__stream_encoder_delete(encoder);
    }

    static FLAC__StreamEncoderWriteStatus Out(const FLAC__StreamEncoder*, const FLAC__byte buffer[],
                                              size_t bytes, uint32_t, uint32_t, void* self)
    {
        auto* flac = static_cast<Flac*>(self);
        while (bytes > 0) {
            const ssize_t n = ::write(flac->fd, buffer, bytes);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                flac->error = std::error_code(n < 0 ? errno : EIO, std::generic_category());
                return FLAC__STREAM_ENCODER_WRITE_STATUS_FATAL_ERROR;
            }
            buffer += n;
            bytes -= static_cast<size_t>(n);
        }
        return FLAC__STREAM_ENCODER_WRITE_STATUS_OK;
    }

    // The system's reason when writing failed, else the encoder's state.
    Error Failure(ErrorCode code, const OutputFormat& format) const
    {
        Error failure = Described(code, format);
        failure.system = error;
        if (!error)
            failure.detail =
                FLAC__StreamEncoderStateString[FLAC__stream_encoder_get_state(encoder)];
        return failure;
    }

    int fd = -1;
    FLAC__StreamEncoder* encoder = nullptr;
    std::vector<FLAC__int32> samples;
    std::error_code error;
};

StreamOutput::StreamOutput(int fd) : m_fd(fd) {}

StreamOutput::~StreamOutput() { Abort(); }

bool StreamOutput::IsPipe(int fd)
{
    struct stat status {};
    return ::fstat(fd, &status) == 0 && (S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode));
}

Error StreamOutput::Open(const Encoding& encoding, std::int64_t frames)
{
    const OutputFormat& format = *encoding.format;
    m_format = &format;
    if (::isatty(m_fd))
        return Error::Of(ErrorCode::OutputIsTerminal);

    if (encoding.stream && format.major == SF_FORMAT_FLAC && format.sampleRate == kSampleRate) {
        auto flac = std::make_unique<Flac>();
        flac->fd = m_fd;
        flac->encoder = FLAC__stream_encoder_new();
        if (!flac->encoder) {
            Error error = Error::Of(ErrorCode::NoMemoryForEncoder);
            error.text = "FLAC";
            return error;
        }
        FLAC__stream_encoder_set_channels(flac->encoder, 2);
        FLAC__stream_encoder_set_bits_per_sample(flac->encoder, 16);
        FLAC__stream_encoder_set_sample_rate(flac->encoder, kSampleRate);
        FLAC__stream_encoder_set_compression_level(flac->encoder, FlacLevel(encoding));
        FLAC__stream_encoder_set_total_samples_estimate(flac->encoder,
                                                        static_cast<FLAC__uint64>(frames));
        if (FLAC__stream_encoder_init_stream(flac->encoder, &Flac::Out, nullptr, nullptr, nullptr,
                                             flac.get()) != FLAC__STREAM_ENCODER_INIT_STATUS_OK) {
            Error error = flac->Failure(ErrorCode::EncoderNotStarted, format);
            error.text = "FLAC";
            return error;
        }
        m_flac = std::move(flac);
        return {};
    }

    // A file behind standard output is rewritten at the end as any file is,
    // so it has the same size limit; a pipe gets no length in the header.
    if (!encoding.stream) {
        SF_INFO checked{};
        if (Error error = ChooseFormat(format, frames, checked); !error.Ok())
            return error;
    }
    if (encoding.stream)
        if (Error refusal = RefusalOverAPipe(format); !refusal.Ok())
            return refusal;
    SF_INFO info{};
    info.samplerate = format.sampleRate;
    info.channels = 2;
    info.format = format.SoundFileFormat();
    m_file = sf_open_fd(m_fd, SFM_WRITE, &info, SF_FALSE);
    if (!m_file)
        return Described(ErrorCode::OutputRefused, format, sf_strerror(nullptr));
    if (Error error = ApplyEncoding(m_file, encoding); !error.Ok())
        return error;
    return m_encoder.Start(format);
}

Error StreamOutput::Write(const std::int16_t* frames, std::int64_t count)
{
    Error error;
    if (m_flac) {
        auto& samples = m_flac->samples;
        samples.assign(frames, frames + count * 2);
        if (!FLAC__stream_encoder_process_interleaved(m_flac->encoder, samples.data(),
                                                      static_cast<uint32_t>(count)))
            error = m_flac->Failure(ErrorCode::CannotWriteOutput, *m_format);
    } else if (m_file) {
        if (!m_encoder.Write(m_file, frames, count).Ok())
            error = Described(ErrorCode::CannotWriteOutput, *m_format);
    }
    if (g_outputClosed)
        return Error::Of(ErrorCode::OutputClosed);
    return error;
}

Error StreamOutput::Commit()
{
    Error error;
    if (m_flac) {
        if (!FLAC__stream_encoder_finish(m_flac->encoder))
            error = m_flac->Failure(ErrorCode::CannotFinishOutput, *m_format);
        m_flac.reset();
    } else if (m_file) {
        const bool finished = m_encoder.Finish(m_file).Ok();
        const int closed = sf_close(m_file);
        m_file = nullptr;
        if (!finished || closed != 0)
            error = Described(ErrorCode::CannotFinishOutput, *m_format);
    }
    if (g_outputClosed)
        return Error::Of(ErrorCode::OutputClosed);
    return error;
}

void StreamOutput::Abort()
{
    m_flac.reset();  // deleting an unfinished encoder writes nothing more
    if (m_file) {
        sf_close(m_file);  // what is out is out; the close has nothing to add
        m_file = nullptr;
    }
}

}  // namespace sylmor::render
