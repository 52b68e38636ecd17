/*
 * Writes audio through libsndfile into a temporary file and renames it to the target on commit, so
 * a partial render does not appear under the final name. Open must succeed before Write, and
 * Commit or Abort ends the sequence. m_file and m_temporary record what still needs cleaning up;
 * each is emptied once dealt with, so Abort can run repeatedly.
 */
#include "render/SoundFileSink.h"

#include <sndfile.h>

#include <system_error>

#include "files/FileAccess.h"
#include "state/ToneState.h"

namespace fs = std::filesystem;

namespace sylmor::render {

namespace {

// Formats whose headers count the data in 32 bits.
bool HasFourGigabyteLimit(int major)
{
    return major == SF_FORMAT_WAV || major == SF_FORMAT_WAVEX || major == SF_FORMAT_AIFF ||
           major == SF_FORMAT_AU;
}

}  // namespace

SoundFileSink::~SoundFileSink() { Abort(); }

std::string SoundFileSink::Open(const std::string& output, std::int64_t frames,
                                const Encoding& encoding)
{
    const OutputFormat& format = *encoding.format;
    SF_INFO info{};
    info.samplerate = format.sampleRate;
    info.channels = 2;
    info.format = format.SoundFileFormat();
    // At 4 bytes a frame, 1073740799 frames pass and one more is refused, before anything is
    // created on disk.
    if (HasFourGigabyteLimit(format.major) && frames * 4 > 0xFFFFFFFFLL - 4096)
        return "the output is too long for this format's 4 GiB limit (use .w64, .rf64 or .flac)";

    m_target = PathFromUtf8(output);
    std::error_code ec;
    if (fs::is_directory(m_target, ec))
        return "'" + output + "' is a folder";
    m_temporary = TemporaryBeside(m_target);
#ifdef _WIN32
    m_file = sf_wchar_open(m_temporary.c_str(), SFM_WRITE, &info);  // the path is UTF-16 there
#else
    m_file = sf_open(m_temporary.c_str(), SFM_WRITE, &info);
#endif
    if (!m_file) {
        // With no handle to ask, libsndfile reports the failed open through a null one.
        const std::string reason = sf_strerror(nullptr);
        m_temporary.clear();
        return "cannot write '" + output + "': " + reason;
    }
    // An error here leaves the file open and the temporary in place; Abort, at the latest from the
    // destructor, clears both.
    if (auto error = ApplyEncoding(m_file, encoding); !error.empty())
        return error;
    return m_encoder.Start(format);
}

std::string SoundFileSink::Write(const std::int16_t* frames, std::int64_t count)
{
    if (auto error = m_encoder.Write(m_file, frames, count); !error.empty())
        return "cannot write '" + m_target.string() + "': " + error;
    return {};
}

std::string SoundFileSink::Commit()
{
    // The encoder is handed the open file a last time, so this must precede sf_close.
    if (auto error = m_encoder.Finish(m_file); !error.empty()) {
        Abort();
        return "cannot write '" + m_target.string() + "': " + error;
    }
    const int closed = sf_close(m_file);
    // Cleared before the status is checked, since the Abort below would otherwise close the handle
    // twice.
    m_file = nullptr;
    if (closed != 0) {
        Abort();
        return "cannot finish '" + m_target.string() + "': " + sf_error_number(closed);
    }
    std::error_code ec;
    fs::rename(m_temporary, m_target, ec);
    if (ec) {
        Abort();
        return "cannot write '" + m_target.string() + "': " + ec.message();
    }
    // The temporary now bears the target's name, so nothing is left for the destructor to remove.
    m_temporary.clear();
    return {};
}

void SoundFileSink::Abort()
{
    if (m_file) {
        sf_close(m_file);  // the file is thrown away; its close status does not matter
        m_file = nullptr;
    }
    if (!m_temporary.empty()) {
        std::error_code ec;
        fs::remove(m_temporary, ec);
        m_temporary.clear();
    }
}

}  // namespace sylmor::render
