// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/Formats.h"

#include <sndfile.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>

#include "state/ToneState.h"

namespace sylmor::render {

namespace {

// The lossy codecs, by the names people use for them; libsndfile calls their
// files .oga and .m1a, which it also accepts. Their default qualities keep
// each ear's tones 50 dB above the other ear's at the least; libsndfile's
// Opus is far below that at low bit rates, where it mixes both ears into one.
struct LossyCodec {
    int codec;
    const char* name;
    const char* extension;
    double defaultQuality;
};
constexpr LossyCodec kLossyCodecs[] = {
    {SF_FORMAT_VORBIS, "vorbis", "ogg", 0.6},       // about 60 kb/s for pure tones
    {SF_FORMAT_OPUS, "opus", "opus", 0.2},          // 112 kb/s: libsndfile's scale is linear
    {SF_FORMAT_MPEG_LAYER_III, "mp3", "mp3", 0.6},  // LAME's VBR level 4
};

// LAME's VBR levels run from 0 to just under 10, so libsndfile refuses the
// bottom of its scale for MP3; the lowest level it takes is as good as that.
constexpr double kLowestMp3Quality = 0.0001;

// What the mixer's stream can be turned into: its own rate, and the one rate
// that encoders refusing 44100 Hz (Opus) take, when the build can resample.
constexpr int kOtherRate = 48000;
#ifdef SYLMOR_HAVE_RESAMPLER
constexpr bool kCanResample = true;
#else
constexpr bool kCanResample = false;
#endif

std::string Lower(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

// A write-only file in memory that keeps nothing, to ask libsndfile what it
// would do with a real one.
struct Discard {
    sf_count_t position = 0;
    sf_count_t length = 0;
};

SF_VIRTUAL_IO DiscardIo()
{
    SF_VIRTUAL_IO io{};
    io.get_filelen = [](void* user) { return static_cast<Discard*>(user)->length; };
    io.seek = [](sf_count_t offset, int whence, void* user) {
        auto* d = static_cast<Discard*>(user);
        const sf_count_t base = whence == SEEK_CUR   ? d->position
                                : whence == SEEK_END ? d->length
                                                     : 0;
        d->position = std::max<sf_count_t>(0, base + offset);
        return d->position;
    };
    io.read = [](void*, sf_count_t, void*) { return sf_count_t{0}; };
    io.write = [](const void*, sf_count_t count, void* user) {
        auto* d = static_cast<Discard*>(user);
        d->position += count;
        d->length = std::max(d->length, d->position);
        return count;
    };
    io.tell = [](void* user) { return static_cast<Discard*>(user)->position; };
    return io;
}

struct Probe {
    bool writable = false;
    bool takesQuality = false;
};

// Opens the format for writing into nothing: whether libsndfile can write
// it, and whether it takes a quality.
Probe ProbeFormat(int format, int rate)
{
    // SD2 keeps its header in a resource fork, a second file beside the
    // sound, which neither a temporary file renamed into place nor a pipe
    // carries; libsndfile would even make one beside whatever it was given.
    if ((format & SF_FORMAT_TYPEMASK) == SF_FORMAT_SD2)
        return {};
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 2;
    info.format = format;
    if (!sf_format_check(&info))
        return {};
    Discard sink;
    SF_VIRTUAL_IO io = DiscardIo();
    SNDFILE* file = sf_open_virtual(&io, SFM_WRITE, &info, &sink);
    if (!file)
        return {};
    double quality = 0.5;
    Probe probe;
    probe.writable = true;
    probe.takesQuality =
        sf_command(file, SFC_SET_VBR_ENCODING_QUALITY, &quality, sizeof quality) == SF_TRUE;
    sf_close(file);
    return probe;
}

const LossyCodec* LossyFor(int codec)
{
    for (const auto& lossy : kLossyCodecs)
        if (lossy.codec == codec)
            return &lossy;
    return nullptr;
}

std::string CodecName(int codec)
{
    int count = 0;
    sf_command(nullptr, SFC_GET_FORMAT_SUBTYPE_COUNT, &count, sizeof count);
    for (int i = 0; i < count; ++i) {
        SF_FORMAT_INFO info{};
        info.format = i;
        if (sf_command(nullptr, SFC_GET_FORMAT_SUBTYPE, &info, sizeof info) == 0 &&
            info.format == codec && info.name)
            return info.name;
    }
    return {};
}

// A lossless format is named by the first word of libsndfile's name for it
// ("WAV (Microsoft)": wav), or when that is taken, by the first word of what
// its name says in brackets ("WAV (NIST Sphere)": nist).
std::string NameFor(const std::string& description, const std::vector<OutputFormat>& taken)
{
    const auto isTaken = [&](const std::string& name) {
        return name.empty() || std::any_of(taken.begin(), taken.end(),
                                           [&](const OutputFormat& f) { return f.name == name; });
    };
    std::string name = Lower(description.substr(0, description.find(' ')));
    if (!isTaken(name))
        return name;
    const auto open = description.find('(');
    if (open != std::string::npos) {
        const std::string inside = description.substr(open + 1);
        name = Lower(inside.substr(0, inside.find_first_of(" /)")));
    }
    return name;
}

// Rates the encoder of `format` takes, the mixer's own first.
std::optional<std::pair<int, Probe>> RateFor(int format)
{
    for (const int rate : {kSampleRate, kOtherRate}) {
        if (rate != kSampleRate && !kCanResample)
            break;
        if (const Probe probe = ProbeFormat(format, rate); probe.writable)
            return std::make_pair(rate, probe);
    }
    return std::nullopt;
}

std::vector<OutputFormat> BuildTable()
{
    std::vector<OutputFormat> table;
    int majors = 0;
    sf_command(nullptr, SFC_GET_FORMAT_MAJOR_COUNT, &majors, sizeof majors);
    int subtypes = 0;
    sf_command(nullptr, SFC_GET_FORMAT_SUBTYPE_COUNT, &subtypes, sizeof subtypes);
    for (int m = 0; m < majors; ++m) {
        SF_FORMAT_INFO major{};
        major.format = m;
        if (sf_command(nullptr, SFC_GET_FORMAT_MAJOR, &major, sizeof major) != 0 || !major.name)
            continue;
        const int container = major.format & SF_FORMAT_TYPEMASK;
        const std::string description = major.name;
        const std::string extension = major.extension ? Lower(major.extension) : std::string();

        // The mixer's samples as they are wherever the container takes them.
        if (const auto rate = RateFor(container | SF_FORMAT_PCM_16)) {
            OutputFormat f;
            f.major = container;
            f.codec = SF_FORMAT_PCM_16;
            f.sampleRate = rate->first;
            f.takesQuality = rate->second.takesQuality;
            f.name = NameFor(description, table);
            f.extension = extension;
            if (container == SF_FORMAT_AIFF)
                f.otherExtensions = {"aif"};
            f.description = description;
            table.push_back(f);
            continue;
        }
        // Otherwise every lossy codec the container has.
        for (int s = 0; s < subtypes; ++s) {
            SF_FORMAT_INFO subtype{};
            subtype.format = s;
            if (sf_command(nullptr, SFC_GET_FORMAT_SUBTYPE, &subtype, sizeof subtype) != 0)
                continue;
            const LossyCodec* lossy = LossyFor(subtype.format);
            if (!lossy)
                continue;
            const auto rate = RateFor(container | lossy->codec);
            if (!rate)
                continue;
            OutputFormat f;
            f.major = container;
            f.codec = lossy->codec;
            f.sampleRate = rate->first;
            f.lossy = true;
            f.takesQuality = rate->second.takesQuality;
            if (f.takesQuality)
                f.defaultQuality = lossy->defaultQuality;
            f.name = lossy->name;
            f.extension = lossy->extension;
            if (!extension.empty() && extension != f.extension)
                f.otherExtensions = {extension};
            f.description = description + ", " + CodecName(lossy->codec);
            table.push_back(f);
        }
    }
    return table;
}

}  // namespace

const std::vector<OutputFormat>& WritableFormats()
{
    static const std::vector<OutputFormat> table = BuildTable();
    return table;
}

namespace {

const OutputFormat* ByExtension(const std::string& extension)
{
    const auto& table = WritableFormats();
    for (const auto& f : table)
        if (f.extension == extension)
            return &f;
    for (const auto& f : table)
        if (std::find(f.otherExtensions.begin(), f.otherExtensions.end(), extension) !=
            f.otherExtensions.end())
            return &f;
    return nullptr;
}

}  // namespace

const OutputFormat* FindFormat(std::string_view nameOrExtension)
{
    const std::string wanted = Lower(nameOrExtension);
    for (const auto& f : WritableFormats())
        if (f.name == wanted)
            return &f;
    return ByExtension(wanted);
}

const OutputFormat* FormatForFileName(const std::string& name)
{
    const std::string extension = Lower(std::filesystem::path(name).extension().string());
    if (extension.size() < 2)
        return nullptr;
    return ByExtension(extension.substr(1));
}

std::string FormatsTakingQuality()
{
    std::string names;
    for (const auto& f : WritableFormats())
        if (f.takesQuality)
            names += (names.empty() ? "" : ", ") + f.name;
    return names;
}

Error CheckQuality(const Encoding& encoding)
{
    if (!encoding.quality || encoding.format->takesQuality)
        return {};
    Error error = Error::Of(ErrorCode::QualityNotTaken);
    error.text = encoding.format->name;
    error.detail = FormatsTakingQuality();
    return error;
}

Error ApplyEncoding(SNDFILE* file, const Encoding& encoding)
{
    const OutputFormat& format = *encoding.format;
    std::optional<double> quality = encoding.quality ? encoding.quality : format.defaultQuality;
    const bool constantRate = encoding.stream && format.codec == SF_FORMAT_MPEG_LAYER_III;
    if (quality && format.codec == SF_FORMAT_MPEG_LAYER_III)
        quality = std::max(*quality, kLowestMp3Quality);
    if (quality && format.takesQuality &&
        sf_command(file, SFC_SET_VBR_ENCODING_QUALITY, &*quality, sizeof *quality) != SF_TRUE) {
        Error error = Error::Of(ErrorCode::QualityRefused);
        error.text = format.name;
        error.detail = std::to_string(*quality);
        return error;
    }
    if (constantRate) {
        int mode = SF_BITRATE_MODE_CONSTANT;
        if (sf_command(file, SFC_SET_BITRATE_MODE, &mode, sizeof mode) != SF_TRUE) {
            Error error = Error::Of(ErrorCode::NoConstantBitRate);
            error.text = format.name;
            return error;
        }
    }
    return {};
}

std::string DescribeFormats()
{
    std::string text;
    for (const auto& f : WritableFormats()) {
        std::string notes;
        if (f.takesQuality && f.defaultQuality) {
            char quality[40];
            std::snprintf(quality, sizeof quality, "  --quality (%g)", *f.defaultQuality);
            notes += quality;
        } else if (f.takesQuality) {
            notes += "  --quality";
        }
        if (f.sampleRate != kSampleRate)
            notes += "  at " + std::to_string(f.sampleRate) + " Hz";
        char line[160];
        std::snprintf(line, sizeof line, "  %-7s .%-6s %s%s\n", f.name.c_str(), f.extension.c_str(),
                      f.description.c_str(), notes.c_str());
        text += line;
    }
    return text;
}

}  // namespace sylmor::render
