// An audio file written through libsndfile into the safe file layer: a
// temporary beside the target, which takes the target's name only once it
// is complete and on the disk.
#pragma once

#include <cstdint>
#include <string>

#include "platform/files/SafeFile.h"

struct sf_private_tag;
struct SF_INFO;

namespace sylmor::render {

class SoundFileSink {
public:
    explicit SoundFileSink(fileio::IFileSystem& fs = fileio::SystemFileSystem()) : m_file(fs) {}
    ~SoundFileSink();  // an uncommitted file is removed
    SoundFileSink(const SoundFileSink&) = delete;
    SoundFileSink& operator=(const SoundFileSink&) = delete;

    // 44100 Hz, 16-bit stereo in the format OUTPUT's extension names.
    // Empty on success, else why not.
    std::string Open(const std::string& output, std::int64_t frames);
    // Empty on success, else why not.
    std::string Write(const std::int16_t* frames, std::int64_t count);
    // Finishes the file and puts it in place. Empty on success.
    std::string Commit();
    // Closes and removes the temporary file.
    void Abort();

private:
    // What went wrong: the file layer's own failure if it had one, since
    // libsndfile reports some of those only vaguely or not at all.
    std::string Reason(const std::string& fallback) const;

    fileio::SafeFile m_file;
    sf_private_tag* m_sound = nullptr;
    std::string m_output;
};

// The libsndfile major format for a file name's extension, or 0.
int MajorFormatForName(const std::string& name);

// Fills `info` for 44100 Hz 16-bit stereo in the format the name's extension
// gives, for `frames` frames. Empty when the format can hold that, else why not.
std::string ChooseFormat(const std::string& output, std::int64_t frames, SF_INFO& info);

}  // namespace sylmor::render
