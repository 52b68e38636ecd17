// SPDX-License-Identifier: GPL-3.0-or-later
// The file sink that the renderer and the window's export write through, on
// every system. Over the file system's double: in every kind of format a
// disk that fills up, at the start, half-way or on the very last byte, fails
// the render and leaves the old file whole, also where libsndfile's encoder
// would swallow the failed write. On the disk: a name as the user spells it,
// and every format the build offers, read back.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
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

// A tone in each ear, far apart, at levels a lossy encoder keeps.
constexpr double kLeftHertz = 440.0;
constexpr double kRightHertz = 1500.0;
constexpr double kToneAmplitude = 8000.0;

std::vector<std::int16_t> TwoTones(std::int64_t frames)
{
    std::vector<std::int16_t> samples(static_cast<std::size_t>(2 * frames));
    for (std::int64_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / kRate;
        samples[static_cast<std::size_t>(2 * i)] = static_cast<std::int16_t>(
            std::lround(kToneAmplitude * std::sin(2.0 * std::numbers::pi * kLeftHertz * t)));
        samples[static_cast<std::size_t>(2 * i + 1)] = static_cast<std::int16_t>(
            std::lround(kToneAmplitude * std::sin(2.0 * std::numbers::pi * kRightHertz * t)));
    }
    return samples;
}

// The amplitude of a sine of `hertz` in one channel of interleaved stereo
// frames [first, first + count), Hann-windowed against the other tone.
double Amplitude(const std::vector<std::int16_t>& samples, int rate, int channel, double hertz,
                 std::int64_t first, std::int64_t count)
{
    double re = 0.0;
    double im = 0.0;
    double windowSum = 0.0;
    for (std::int64_t i = 0; i < count; ++i) {
        const double w = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / (count - 1));
        const double x = samples[static_cast<std::size_t>(2 * (first + i) + channel)] * w;
        const double phase = 2.0 * std::numbers::pi * hertz * static_cast<double>(first + i) / rate;
        re += x * std::cos(phase);
        im -= x * std::sin(phase);
        windowSum += w;
    }
    return 2.0 * std::sqrt(re * re + im * im) / windowSum;
}

class SinkEveryFormat : public ::testing::TestWithParam<std::size_t> {
protected:
    void SetUp() override
    {
        std::random_device random;
        folder = fs::temp_directory_path() /
                 ("sylmor-formats-" + std::to_string(random()) + std::to_string(random()));
        ASSERT_TRUE(fs::create_directory(folder));
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    fs::path folder;
};

TEST_P(SinkEveryFormat, ReadsBackAsWritten)
{
    const render::OutputFormat& format = render::WritableFormats()[GetParam()];
    const fs::path target = folder / ("sound." + format.extension);
    constexpr std::int64_t kFrames = 2 * kRate;
    const std::vector<std::int16_t> written = TwoTones(kFrames);
    {
        render::Encoding encoding;
        encoding.format = &format;
        render::SoundFileSink sink;
        ASSERT_TRUE(sink.Open(Utf8(target), kFrames, encoding).Ok());
        for (std::int64_t done = 0; done < kFrames; done += 4410)
            ASSERT_TRUE(sink.Write(written.data() + 2 * done, 4410).Ok());
        ASSERT_TRUE(sink.Commit().Ok());
    }

    SF_INFO info{};
    if (format.major == SF_FORMAT_RAW) {  // no header to tell
        info.samplerate = format.sampleRate;
        info.channels = 2;
        info.format = format.SoundFileFormat();
    }
    SNDFILE* file = sf_open(target.string().c_str(), SFM_READ, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    std::vector<std::int16_t> read(static_cast<std::size_t>(2 * info.frames + 2));
    const sf_count_t got = sf_readf_short(file, read.data(), info.frames + 1);
    sf_close(file);
    read.resize(static_cast<std::size_t>(2 * got));
    EXPECT_EQ(info.channels, 2);
    EXPECT_EQ(info.format & SF_FORMAT_TYPEMASK, format.major);
    // Opus takes 48 kHz only; the resampler keeps the length in time.
    const int rate = format.codec == SF_FORMAT_OPUS ? 48000 : kRate;
    EXPECT_EQ(info.samplerate, rate);
    EXPECT_EQ(got, kFrames * rate / kRate);
    if (!format.lossy) {
        EXPECT_TRUE(read == written) << "the samples changed";
        return;
    }
    // Away from the ends, where encoders ramp: each tone at its level, and
    // the other ear's tone far below it.
    ASSERT_GE(got, rate * 3 / 2);
    for (const int channel : {0, 1}) {
        SCOPED_TRACE(channel == 0 ? "left" : "right");
        const double hertz = channel == 0 ? kLeftHertz : kRightHertz;
        const double other = channel == 0 ? kRightHertz : kLeftHertz;
        const double level = Amplitude(read, rate, channel, hertz, rate / 2, rate);
        EXPECT_NEAR(level, kToneAmplitude, 0.05 * kToneAmplitude);
        EXPECT_LT(Amplitude(read, rate, channel, other, rate / 2, rate), level / 300)
            << "the ears are mixed";
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, SinkEveryFormat,
                         ::testing::Range<std::size_t>(0, render::WritableFormats().size()),
                         [](const auto& info) {
                             return render::WritableFormats()[info.param].name;
                         });

// The formats a user looks for, as each is known outside this program: the
// build must write them all, on every system.
TEST(SinkFormats, OffersTheCommonOnes)
{
    struct Known {
        const char* name;
        int major;
        int codec;
        int rate;
    };
    for (const Known& known : {Known{"wav", SF_FORMAT_WAV, SF_FORMAT_PCM_16, 44100},
                               Known{"flac", SF_FORMAT_FLAC, SF_FORMAT_PCM_16, 44100},
                               Known{"vorbis", SF_FORMAT_OGG, SF_FORMAT_VORBIS, 44100},
                               Known{"opus", SF_FORMAT_OGG, SF_FORMAT_OPUS, 48000},
                               Known{"mp3", SF_FORMAT_MPEG, SF_FORMAT_MPEG_LAYER_III, 44100},
                               Known{"aiff", SF_FORMAT_AIFF, SF_FORMAT_PCM_16, 44100},
                               Known{"w64", SF_FORMAT_W64, SF_FORMAT_PCM_16, 44100},
                               Known{"rf64", SF_FORMAT_RF64, SF_FORMAT_PCM_16, 44100}}) {
        SCOPED_TRACE(known.name);
        const render::OutputFormat* format = render::FindFormat(known.name);
        ASSERT_NE(format, nullptr) << "this build does not write " << known.name;
        EXPECT_EQ(format->major, known.major);
        EXPECT_EQ(format->codec, known.codec);
        EXPECT_EQ(format->sampleRate, known.rate);
    }
}

}  // namespace
}  // namespace sylmor::test
