// SPDX-License-Identifier: GPL-3.0-or-later
// The file sink that the renderer and the window's export write through, on
// every system. Over the file system's double: in every kind of format a
// disk that fills up, at the start, half-way or on the very last byte, fails
// the render and leaves the old file whole, also where libsndfile's encoder
// would swallow the failed write. On the disk: a name as the user spells it.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "platform/testing/FakeFileSystem.h"
#include "render/Formats.h"
#include "render/SoundFileSink.h"

namespace sylmor::test {
namespace {

namespace fs = std::filesystem;
using platform::testing::FakeFileSystem;

constexpr int kRate = 44100;

const std::vector<unsigned char> kOld = {'o', 'l', 'd'};

// Two seconds of a sweep with a little noise, in the renderer's blocks:
// enough for every encoder to write many frames.
Error Render(FakeFileSystem& fs, const std::string& target)
{
    render::SoundFileSink sink(fs);
    constexpr std::int64_t kFrames = 2 * kRate;
    render::Encoding encoding;
    encoding.format = render::FormatForFileName(target);
    if (!encoding.format)
        return Error::Of(ErrorCode::UnknownFormat, target);
    if (Error error = sink.Open(target, kFrames, encoding); !error.Ok())
        return error;
    std::vector<std::int16_t> block(2 * 22050);
    std::uint32_t noise = 1;
    for (std::int64_t done = 0; done < kFrames; done += 22050) {
        for (std::size_t i = 0; i < block.size(); ++i) {
            noise = noise * 1664525u + 1013904223u;
            const double t = static_cast<double>(done + static_cast<std::int64_t>(i / 2)) / kRate;
            block[i] = static_cast<std::int16_t>(8000.0 * std::sin(2000.0 * t * t) +
                                                 static_cast<int>(noise >> 24));
        }
        if (Error error = sink.Write(block.data(), 22050); !error.Ok())
            return error;
    }
    return sink.Commit();
}

struct FormatCase {
    const char* name;
    const char* extension;
    std::string magic;  // the file's first bytes
    friend void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }
};

class SinkOnAFullDisk : public ::testing::TestWithParam<FormatCase> {
protected:
    SinkOnAFullDisk()
    {
        fs.AddFolder("/out");
        fs.AddFile(Target(), kOld);
    }
    void SetUp() override
    {
        // The Windows build's libsndfile has no external codecs.
        if (!render::FormatForFileName(Target()))
            GTEST_SKIP() << "this libsndfile writes no ." << GetParam().extension;
    }
    std::string Target() const { return std::string("/out/old.") + GetParam().extension; }

    // The file layer's own failure, not libsndfile's vaguer word for it.
    void ExpectFailedOverTheOldFile(const Error& error)
    {
        EXPECT_EQ(error.code, ErrorCode::CannotWrite);
        EXPECT_EQ(error.path, Target());
        EXPECT_EQ(error.system, std::errc::no_space_on_device);
        EXPECT_EQ(fs.nodes.at(Target()).bytes, kOld);
        EXPECT_EQ(fs.Listing("/out").size(), 1u) << "a temporary is left";
    }

    FakeFileSystem fs;
};

TEST_P(SinkOnAFullDisk, FailsWhereverTheSpaceEnds)
{
    ASSERT_TRUE(Render(fs, Target()).Ok());
    const auto& whole = fs.nodes.at(Target()).bytes;
    ASSERT_GE(whole.size(), GetParam().magic.size());
    EXPECT_EQ(std::string(whole.begin(), whole.begin() + GetParam().magic.size()),
              GetParam().magic);
    const auto size = static_cast<std::int64_t>(whole.size());

    for (const std::int64_t space : {std::int64_t{0}, size / 2, size - 1}) {
        SCOPED_TRACE("room for " + std::to_string(space) + " of " + std::to_string(size) +
                     " bytes");
        fs.AddFile(Target(), kOld);
        fs.spaceLeft = space;
        ExpectFailedOverTheOldFile(Render(fs, Target()));
        fs.spaceLeft = -1;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, SinkOnAFullDisk,
    ::testing::Values(FormatCase{"Wav", "wav", "RIFF"}, FormatCase{"Flac", "flac", "fLaC"},
                      FormatCase{"Aiff", "aiff", "FORM"}, FormatCase{"W64", "w64", "riff"},
                      FormatCase{"Rf64", "rf64", "RF64"}, FormatCase{"Caf", "caf", "caff"},
                      // The lossy ones through their encoders, Opus through the resampler
                      // too, whose last frames are written only as the file is finished.
                      // (Not Ogg Vorbis: libsndfile 1.2 leaks its encoder when the header
                      // cannot be written, which the sanitizer build takes for a failure.)
                      FormatCase{"Opus", "opus", "OggS"},
                      // An MPEG-1 Layer III frame's sync word, no tag before it.
                      FormatCase{"Mp3", "mp3", "\xFF\xFB"}),
    [](const auto& info) { return std::string(info.param.name); });

std::string Utf8(const fs::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// Names travel as UTF-8 and must reach the system as the user spelt them,
// which on Windows means UTF-16.
TEST(SinkOnTheDisk, WritesUnderANameWithPolishLetters)
{
    std::random_device random;
    const fs::path folder = fs::temp_directory_path() / ("sylmor-sink-" + std::to_string(random()));
    ASSERT_TRUE(fs::create_directory(folder));
    const fs::path target = folder / fs::path(u8"ćwiczenie źródła.wav");

    render::Encoding encoding;
    encoding.format = render::FindFormat("wav");
    ASSERT_NE(encoding.format, nullptr);
    constexpr std::int64_t kFrames = 1000;
    const std::vector<std::int16_t> frames(2 * kFrames, 1234);
    {
        render::SoundFileSink sink;
        ASSERT_TRUE(sink.Open(Utf8(target), kFrames, encoding).Ok());
        ASSERT_TRUE(sink.Write(frames.data(), kFrames).Ok());
        ASSERT_TRUE(sink.Commit().Ok());
    }

    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(Utf8(entry.path().filename()));
    EXPECT_EQ(names, std::vector<std::string>{"ćwiczenie źródła.wav"});
    std::ifstream in(target, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // A canonical PCM WAV file: a 44-byte header, then four bytes a frame.
    EXPECT_EQ(bytes.size(), 44u + 4 * kFrames);
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(bytes.substr(8, 4), "WAVE");
    std::error_code ec;
    fs::remove_all(folder, ec);
}

}  // namespace
}  // namespace sylmor::test
