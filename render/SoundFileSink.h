// SPDX-License-Identifier: GPL-3.0-or-later
// An audio file written through libsndfile into the safe file layer: a
// temporary beside the target, which takes the target's name only once it
// is complete and on the disk.
#pragma once

#include <cstdint>
#include <string>

#include "platform/files/SafeFile.h"
#include "render/Formats.h"
#include "render/FrameEncoder.h"
#include "render/RenderLoop.h"

struct sf_private_tag;
struct SF_INFO;

namespace sylmor::render {

class SoundFileSink : public FrameSink {
public:
    explicit SoundFileSink(fileio::IFileSystem& fs = fileio::SystemFileSystem()) : m_file(fs) {}
    ~SoundFileSink() override;  // an uncommitted file is removed
    SoundFileSink(const SoundFileSink&) = delete;
    SoundFileSink& operator=(const SoundFileSink&) = delete;

    // The mixer's 44100 Hz, 16-bit stereo in the encoding's format. Errors
    // name the output as given.
    Error Open(const std::string& output, std::int64_t frames, const Encoding& encoding);
    Error Write(const std::int16_t* frames, std::int64_t count) override;
    // Finishes the file and puts it in place.
    Error Commit() override;
    // Closes and removes the temporary file.
    void Abort() override;

private:
    // What went wrong: the file layer's own failure if it had one, since
    // libsndfile reports some of those only vaguely or not at all.
    Error Reason(Error fallback) const;

    fileio::SafeFile m_file;
    sf_private_tag* m_sound = nullptr;
    std::string m_output;
    FrameEncoder m_encoder;
};

// TooLongForFormat when `frames` frames of the mixer are more than the
// format's header can count.
Error CheckLength(const OutputFormat& format, std::int64_t frames);

// Fills `info` for stereo in `format` at the rate its encoder takes, for
// `frames` frames of the mixer. TooLongForFormat when the format cannot
// hold that; nothing is opened, so a refusal leaves nothing behind.
Error ChooseFormat(const OutputFormat& format, std::int64_t frames, SF_INFO& info);

}  // namespace sylmor::render
