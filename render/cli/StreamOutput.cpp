// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/cli/StreamOutput.h"

#include <FLAC/stream_encoder.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <vector>

#include "render/SoundFileSink.h"
#include "state/ToneState.h"

namespace sylmor::render {

std::atomic<bool> g_outputClosed{false};

void OnOutputClosed(int) { g_outputClosed = true; }

namespace {

const char kClosed[] = "standard output was closed";

// libsndfile's default FLAC compression level, and its reading of a quality.
constexpr unsigned kFlacDefaultLevel = 5;

unsigned FlacLevel(const Encoding& encoding)
{
    if (!encoding.quality)
        return kFlacDefaultLevel;
    return static_cast<unsigned>(std::lround((1.0 - *encoding.quality) * 8.0));
}

// Whether libsndfile takes the format over a pipe, asked of a pipe of our
// own: refusing some formats, it has written part of their header first,
// which the reader of the real one would take for sound.
std::string RefusalOverAPipe(const OutputFormat& format)
{
    int ends[2];
    if (::pipe(ends) != 0)
        return std::string("no pipe to try the format on: ") + std::strerror(errno);
    SF_INFO info{};
    info.samplerate = format.sampleRate;
    info.channels = 2;
    info.format = format.SoundFileFormat();
    // A header is far smaller than what a pipe holds, so nothing waits for a reader.
    SNDFILE* file = sf_open_fd(ends[1], SFM_WRITE, &info, SF_FALSE);
    std::string refusal = file ? std::string() : sf_strerror(nullptr);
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
                flac->error = n < 0 ? std::strerror(errno) : "nothing written";
                return FLAC__STREAM_ENCODER_WRITE_STATUS_FATAL_ERROR;
            }
            buffer += n;
            bytes -= static_cast<size_t>(n);
        }
        return FLAC__STREAM_ENCODER_WRITE_STATUS_OK;
    }

    std::string Failure() const
    {
        if (!error.empty())
            return error;
        return FLAC__StreamEncoderStateString[FLAC__stream_encoder_get_state(encoder)];
    }

    int fd = -1;
    FLAC__StreamEncoder* encoder = nullptr;
    std::vector<FLAC__int32> samples;
    std::string error;
};

StreamOutput::StreamOutput(int fd) : m_fd(fd) {}

StreamOutput::~StreamOutput() { Abort(); }

bool StreamOutput::IsPipe(int fd)
{
    struct stat status {};
    return ::fstat(fd, &status) == 0 && (S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode));
}

std::string StreamOutput::Open(const Encoding& encoding, std::int64_t frames)
{
    const OutputFormat& format = *encoding.format;
    if (::isatty(m_fd))
        return "standard output is a terminal; send the sound to a pipe or a file";

    if (encoding.stream && format.major == SF_FORMAT_FLAC && format.sampleRate == kSampleRate) {
        auto flac = std::make_unique<Flac>();
        flac->fd = m_fd;
        flac->encoder = FLAC__stream_encoder_new();
        if (!flac->encoder)
            return "not enough memory for the FLAC encoder";
        FLAC__stream_encoder_set_channels(flac->encoder, 2);
        FLAC__stream_encoder_set_bits_per_sample(flac->encoder, 16);
        FLAC__stream_encoder_set_sample_rate(flac->encoder, kSampleRate);
        FLAC__stream_encoder_set_compression_level(flac->encoder, FlacLevel(encoding));
        FLAC__stream_encoder_set_total_samples_estimate(flac->encoder,
                                                        static_cast<FLAC__uint64>(frames));
        if (FLAC__stream_encoder_init_stream(flac->encoder, &Flac::Out, nullptr, nullptr, nullptr,
                                             flac.get()) != FLAC__STREAM_ENCODER_INIT_STATUS_OK)
            return "cannot write FLAC to standard output: " + flac->Failure();
        m_flac = std::move(flac);
        return {};
    }

    // A file behind standard output is rewritten at the end as any file is,
    // so it has the same size limit; a pipe gets no length in the header.
    if (!encoding.stream) {
        SF_INFO checked{};
        if (auto error = ChooseFormat(format, frames, checked); !error.empty())
            return error;
    }
    if (encoding.stream)
        if (const std::string refusal = RefusalOverAPipe(format); !refusal.empty())
            return format.description + " cannot go to standard output: " + refusal;
    SF_INFO info{};
    info.samplerate = format.sampleRate;
    info.channels = 2;
    info.format = format.SoundFileFormat();
    m_file = sf_open_fd(m_fd, SFM_WRITE, &info, SF_FALSE);
    if (!m_file)
        return format.description + " cannot go to standard output: " + sf_strerror(nullptr);
    if (auto error = ApplyEncoding(m_file, encoding); !error.empty())
        return error;
    return m_encoder.Start(format);
}

std::string StreamOutput::Write(const std::int16_t* frames, std::int64_t count)
{
    std::string error;
    if (m_flac) {
        auto& samples = m_flac->samples;
        samples.assign(frames, frames + count * 2);
        if (!FLAC__stream_encoder_process_interleaved(m_flac->encoder, samples.data(),
                                                      static_cast<uint32_t>(count)))
            error = m_flac->Failure();
    } else if (m_file) {
        error = m_encoder.Write(m_file, frames, count);
    }
    if (g_outputClosed)
        return kClosed;
    return error.empty() ? error : "cannot write to standard output: " + error;
}

std::string StreamOutput::Commit()
{
    std::string error;
    if (m_flac) {
        if (!FLAC__stream_encoder_finish(m_flac->encoder))
            error = m_flac->Failure();
        m_flac.reset();
    } else if (m_file) {
        error = m_encoder.Finish(m_file);
        const int closed = sf_close(m_file);
        m_file = nullptr;
        if (error.empty() && closed != 0)
            error = sf_error_number(closed);
    }
    if (g_outputClosed)
        return kClosed;
    return error.empty() ? error : "cannot finish standard output: " + error;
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
