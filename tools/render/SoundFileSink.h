// An audio file written through libsndfile into a temporary file beside the
// target, which takes the target's name only once it is complete.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

struct sf_private_tag;

namespace sylmor::render {

class SoundFileSink {
public:
    SoundFileSink() = default;
    ~SoundFileSink();  // an uncommitted file is removed
    SoundFileSink(const SoundFileSink&) = delete;
    SoundFileSink& operator=(const SoundFileSink&) = delete;

    // 44100 Hz, 16-bit stereo in the format OUTPUT's extension names.
    // Empty on success, else why not.
    std::string Open(const std::string& output, std::int64_t frames);
    // Empty on success, else why not.
    std::string Write(const std::int16_t* frames, std::int64_t count);
    // Closes the file and moves it into place. Empty on success.
    std::string Commit();
    // Closes and removes the temporary file.
    void Abort();

private:
    sf_private_tag* m_file = nullptr;
    std::filesystem::path m_temporary;
    std::filesystem::path m_target;
};

// The libsndfile major format for a file name's extension, or 0.
int MajorFormatForName(const std::string& name);

}  // namespace sylmor::render
