// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/SoundFileSink.h"

#include <sndfile.h>

#include <cstdio>

#include "state/ToneState.h"

namespace sylmor::render {

namespace {

// Formats whose headers count the data in 32 bits.
bool HasFourGigabyteLimit(int major)
{
    return major == SF_FORMAT_WAV || major == SF_FORMAT_WAVEX || major == SF_FORMAT_AIFF ||
           major == SF_FORMAT_AU;
}

// libsndfile's I/O, all of it through the safe file, so that every failed
// write is seen, also one inside an encoder that does not pass it on.
fileio::SafeFile& FileOf(void* user) { return *static_cast<fileio::SafeFile*>(user); }

sf_count_t IoLength(void* user) { return FileOf(user).Size(); }

sf_count_t IoSeek(sf_count_t offset, int whence, void* user)
{
    const fileio::Whence from = whence == SEEK_SET   ? fileio::Whence::Begin
                                : whence == SEEK_END ? fileio::Whence::End
                                                     : fileio::Whence::Current;
    return FileOf(user).Seek(offset, from);
}

sf_count_t IoRead(void* data, sf_count_t count, void* user)
{
    const std::int64_t got = FileOf(user).Read(data, static_cast<std::size_t>(count));
    return got < 0 ? 0 : got;
}

sf_count_t IoWrite(const void* data, sf_count_t count, void* user)
{
    return FileOf(user).Write(data, static_cast<std::size_t>(count)) ? count : 0;
}

sf_count_t IoTell(void* user) { return FileOf(user).Tell(); }

}  // namespace

Error CheckLength(const OutputFormat& format, std::int64_t frames)
{
    constexpr std::int64_t kLimit = 0xFFFFFFFFLL;
    if (HasFourGigabyteLimit(format.major) && frames * 4 > kLimit - 4096) {
        Error error = Error::Of(ErrorCode::TooLongForFormat);
        error.text = format.name;
        error.number = kLimit;
        return error;
    }
    return {};
}

Error ChooseFormat(const OutputFormat& format, std::int64_t frames, SF_INFO& info)
{
    info = SF_INFO{};
    info.samplerate = format.sampleRate;
    info.channels = 2;
    info.format = format.SoundFileFormat();
    return CheckLength(format, frames);
}

SoundFileSink::~SoundFileSink() { Abort(); }

Error SoundFileSink::Open(const std::string& output, std::int64_t frames, const Encoding& encoding)
{
    Abort();
    m_output = output;
    SF_INFO info{};
    if (Error error = ChooseFormat(*encoding.format, frames, info); !error.Ok())
        return error;
    if (Error opened = m_file.Open(output); !opened.Ok())
        return opened;

    SF_VIRTUAL_IO io{IoLength, IoSeek, IoRead, IoWrite, IoTell};
    m_sound = sf_open_virtual(&io, SFM_WRITE, &info, &m_file);
    if (!m_sound) {
        Error refused = Error::Of(ErrorCode::FormatRefused, output);
        refused.text = encoding.format->name;
        refused.detail = sf_strerror(nullptr);
        Error reason = Reason(std::move(refused));
        m_file.Abort();
        return reason;
    }
    if (Error error = ApplyEncoding(m_sound, encoding); !error.Ok()) {
        Abort();
        return error;
    }
    if (Error error = m_encoder.Start(*encoding.format); !error.Ok()) {
        Abort();
        return error;
    }
    return {};
}

Error SoundFileSink::Write(const std::int16_t* frames, std::int64_t count)
{
    // An encoder may swallow a failed write; stopping at the first one saves
    // encoding the rest of an hour onto a full disk.
    if (Error error = m_encoder.Write(m_sound, frames, count); !error.Ok() || m_file.Failed())
        return Reason(std::move(error).Naming(m_output));
    return {};
}

Error SoundFileSink::Commit()
{
    // The resampler's last frames, written before the file is closed.
    if (Error error = m_encoder.Finish(m_sound); !error.Ok() || m_file.Failed()) {
        Error reason = Reason(std::move(error).Naming(m_output));
        Abort();
        return reason;
    }
    const int closed = sf_close(m_sound);
    m_sound = nullptr;
    if (closed != 0) {
        Error unfinished = Error::Of(ErrorCode::CannotFinish, m_output);
        unfinished.detail = sf_error_number(closed);
        Error reason = Reason(std::move(unfinished));
        Abort();
        return reason;
    }
    // A failed write that libsndfile did not report is reported here.
    return m_file.Commit();
}

void SoundFileSink::Abort()
{
    if (m_sound) {
        sf_close(m_sound);  // the file is thrown away; its close status does not matter
        m_sound = nullptr;
    }
    m_file.Abort();
}

Error SoundFileSink::Reason(Error fallback) const
{
    Error failure = m_file.Failure();
    return failure.Ok() ? fallback : failure;
}

}  // namespace sylmor::render
