// SPDX-License-Identifier: GPL-3.0-or-later
// The audio formats this build can write, as the installed libsndfile
// reports them, and how a name, an extension or --quality picks and tunes one.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "errors/Error.h"

struct sf_private_tag;

namespace sylmor::render {

struct OutputFormat {
    int major = 0;           // libsndfile's container, SF_FORMAT_WAV ...
    int codec = 0;           // SF_FORMAT_PCM_16 for the lossless ones, else the lossy codec
    int sampleRate = 44100;  // what the encoder takes; other rates are resampled to it
    bool lossy = false;      // encoded from float frames
    bool takesQuality = false;
    std::optional<double> defaultQuality;      // without --quality; none: libsndfile's own
    std::string name;                          // for --format
    std::string extension;                     // without the dot
    std::vector<std::string> otherExtensions;  // also taken for it: "aif", "oga"
    std::string description;                   // libsndfile's own name of the format

    int SoundFileFormat() const { return major | codec; }
};

// Every format libsndfile opens for writing 44100 Hz (or, resampled, some
// other rate) 16-bit stereo, in libsndfile's own order. Built once.
const std::vector<OutputFormat>& WritableFormats();

// By --format name, or failing that by extension ("ogg", "aif"); null when
// nothing matches.
const OutputFormat* FindFormat(std::string_view nameOrExtension);
// By a file name's extension; null when it has none that a format claims.
const OutputFormat* FormatForFileName(const std::string& name);

// A format and its --quality, as one output is to be written.
struct Encoding {
    const OutputFormat* format = nullptr;
    std::optional<double> quality;  // 0..1; none: the format's default
    bool stream = false;            // to a pipe: nothing can be rewritten afterwards
};

// QualityNotTaken when the format takes no quality that was asked for.
Error CheckQuality(const Encoding& encoding);

// Sets an open file up for the encoding before anything is written: the
// quality, and for MP3 to a pipe a constant bit rate, so that the stream's
// length can be known without the header that a pipe cannot go back to.
// QualityRefused or NoConstantBitRate when libsndfile will not.
Error ApplyEncoding(sf_private_tag* file, const Encoding& encoding);

// "  flac   .flac  FLAC (Free Lossless Audio Codec)  --quality" ..., one line
// per format, for --help.
std::string DescribeFormats();

// The names of the formats that take --quality, for messages: "flac, vorbis".
std::string FormatsTakingQuality();

}  // namespace sylmor::render
