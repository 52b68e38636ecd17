// An audio file written through libsndfile into a temporary file beside the
// target, which takes the target's name only once it is complete.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "render/Formats.h"
#include "render/FrameEncoder.h"
#include "render/RenderLoop.h"

struct sf_private_tag;

namespace sylmor::render {

class SoundFileSink : public FrameSink {
public:
    SoundFileSink() = default;
    ~SoundFileSink() override;  // an uncommitted file is removed
    SoundFileSink(const SoundFileSink&) = delete;
    SoundFileSink& operator=(const SoundFileSink&) = delete;

    // The mixer's 44100 Hz, 16-bit stereo in the encoding's format.
    // Empty on success, else why not.
    std::string Open(const std::string& output, std::int64_t frames, const Encoding& encoding);
    // Empty on success, else why not.
    std::string Write(const std::int16_t* frames, std::int64_t count) override;
    // Closes the file and moves it into place. Empty on success.
    std::string Commit() override;
    // Closes and removes the temporary file.
    void Abort() override;

private:
    sf_private_tag* m_file = nullptr;
    std::filesystem::path m_temporary;
    std::filesystem::path m_target;
    FrameEncoder m_encoder;
};

}  // namespace sylmor::render
