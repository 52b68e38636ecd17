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

std::string ChooseFormat(const OutputFormat& format, std::int64_t frames, SF_INFO& info)
{
    info = SF_INFO{};
    info.samplerate = format.sampleRate;
    info.channels = 2;
    info.format = format.SoundFileFormat();
    if (HasFourGigabyteLimit(format.major) && frames * 4 > 0xFFFFFFFFLL - 4096)
        return "the output is too long for this format's 4 GiB limit (use .w64, .rf64 or .flac)";
    return {};
}

SoundFileSink::~SoundFileSink() { Abort(); }

std::string SoundFileSink::Open(const std::string& output, std::int64_t frames,
                                const Encoding& encoding)
{
    Abort();
    m_output = output;
    SF_INFO info{};
    if (auto error = ChooseFormat(*encoding.format, frames, info); !error.empty())
        return error;
    if (const fileio::FileResult opened = m_file.Open(output); !opened.Ok())
        return opened.message;

    SF_VIRTUAL_IO io{IoLength, IoSeek, IoRead, IoWrite, IoTell};
    m_sound = sf_open_virtual(&io, SFM_WRITE, &info, &m_file);
    if (!m_sound) {
        const std::string reason = Reason("cannot write '" + output + "': " + sf_strerror(nullptr));
        m_file.Abort();
        return reason;
    }
    if (auto error = ApplyEncoding(m_sound, encoding); !error.empty()) {
        Abort();
        return error;
    }
    if (auto error = m_encoder.Start(*encoding.format); !error.empty()) {
        Abort();
        return error;
    }
    return {};
}

std::string SoundFileSink::Write(const std::int16_t* frames, std::int64_t count)
{
    // An encoder may swallow a failed write; stopping at the first one saves
    // encoding the rest of an hour onto a full disk.
    if (auto error = m_encoder.Write(m_sound, frames, count); !error.empty() || m_file.Failed())
        return Reason("cannot write '" + m_output + "': " + error);
    return {};
}

std::string SoundFileSink::Commit()
{
    // The resampler's last frames, written before the file is closed.
    if (auto error = m_encoder.Finish(m_sound); !error.empty() || m_file.Failed()) {
        const std::string reason = Reason("cannot write '" + m_output + "': " + error);
        Abort();
        return reason;
    }
    const int closed = sf_close(m_sound);
    m_sound = nullptr;
    if (closed != 0) {
        const std::string reason =
            Reason("cannot finish '" + m_output + "': " + sf_error_number(closed));
        Abort();
        return reason;
    }
    // A failed write that libsndfile did not report is reported here.
    if (const fileio::FileResult committed = m_file.Commit(); !committed.Ok())
        return committed.message;
    return {};
}

void SoundFileSink::Abort()
{
    if (m_sound) {
        sf_close(m_sound);  // the file is thrown away; its close status does not matter
        m_sound = nullptr;
    }
    m_file.Abort();
}

std::string SoundFileSink::Reason(const std::string& fallback) const
{
    const std::string failure = m_file.FailureText();
    return failure.empty() ? fallback : failure;
}

}  // namespace sylmor::render
