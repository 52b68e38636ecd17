#include "render/SoundFileSink.h"

#include <sndfile.h>

#include <algorithm>
#include <cctype>
#include <system_error>

#include "files/FileAccess.h"
#include "state/ToneState.h"

namespace fs = std::filesystem;

namespace sylmor::render {

namespace {

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Formats whose headers count the data in 32 bits.
bool HasFourGigabyteLimit(int major)
{
    return major == SF_FORMAT_WAV || major == SF_FORMAT_WAVEX || major == SF_FORMAT_AIFF ||
           major == SF_FORMAT_AU;
}

}  // namespace

int MajorFormatForName(const std::string& name)
{
    const std::string extension = Lower(fs::path(name).extension().string());
    if (extension.size() < 2)
        return 0;
    const std::string wanted = extension.substr(1);
    if (wanted == "aif")
        return SF_FORMAT_AIFF;
    // libsndfile knows its own formats' usual extensions; asking it keeps the
    // list in step with the library that is installed.
    int count = 0;
    sf_command(nullptr, SFC_GET_FORMAT_MAJOR_COUNT, &count, sizeof count);
    for (int i = 0; i < count; ++i) {
        SF_FORMAT_INFO info{};
        info.format = i;
        if (sf_command(nullptr, SFC_GET_FORMAT_MAJOR, &info, sizeof info) != 0)
            continue;
        if (info.extension && Lower(info.extension) == wanted)
            return info.format & SF_FORMAT_TYPEMASK;
    }
    return 0;
}

SoundFileSink::~SoundFileSink() { Abort(); }

std::string SoundFileSink::Open(const std::string& output, std::int64_t frames)
{
    const int major = MajorFormatForName(output);
    if (major == 0)
        return "cannot tell the audio format from the name '" + output +
               "' (use .wav, .flac, .w64, .rf64, .aiff, ...)";
    SF_INFO info{};
    info.samplerate = kSampleRate;
    info.channels = 2;
    info.format = major | SF_FORMAT_PCM_16;
    if (!sf_format_check(&info))
        return "the format of '" + output + "' cannot hold 16-bit PCM";
    if (HasFourGigabyteLimit(major) && frames * 4 > 0xFFFFFFFFLL - 4096)
        return "the output is too long for this format's 4 GiB limit (use .w64, .rf64 or .flac)";

    m_target = PathFromUtf8(output);
    std::error_code ec;
    if (fs::is_directory(m_target, ec))
        return "'" + output + "' is a folder";
    m_temporary = TemporaryBeside(m_target);
    m_file = sf_open(m_temporary.c_str(), SFM_WRITE, &info);
    if (!m_file) {
        const std::string reason = sf_strerror(nullptr);
        m_temporary.clear();
        return "cannot write '" + output + "': " + reason;
    }
    return {};
}

std::string SoundFileSink::Write(const std::int16_t* frames, std::int64_t count)
{
    if (sf_writef_short(m_file, frames, count) != count)
        return "cannot write '" + m_target.string() + "': " + sf_strerror(m_file);
    return {};
}

std::string SoundFileSink::Commit()
{
    const int closed = sf_close(m_file);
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
