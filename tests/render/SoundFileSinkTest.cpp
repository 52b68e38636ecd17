// The renderer's sink over the file system's double: in every format a disk
// that fills up, at the start, half-way or on the very last byte, fails the
// render and leaves the old file whole, also where libsndfile's encoder
// would swallow the failed write.
#include <cmath>
#include <string>
#include <system_error>

#include "RenderTestSupport.h"
#include "platform/testing/FakeFileSystem.h"
#include "render/SoundFileSink.h"

namespace sylmor::test {
namespace {

using test::PrintTo;  // found by the case structs in here

using platform::testing::FakeFileSystem;

const std::vector<unsigned char> kOld = {'o', 'l', 'd'};

// Two seconds of a sweep with a little noise, in the renderer's blocks:
// enough for every encoder to write many frames.
std::string Render(FakeFileSystem& fs, const std::string& target)
{
    render::SoundFileSink sink(fs);
    constexpr std::int64_t kFrames = 2 * kRate;
    if (auto error = sink.Open(target, kFrames); !error.empty())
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
        if (auto error = sink.Write(block.data(), 22050); !error.empty())
            return error;
    }
    return sink.Commit();
}

struct FormatCase {
    const char* name;
    const char* extension;
    std::string magic;  // the file's first bytes
};

class SinkOnAFullDisk : public ::testing::TestWithParam<FormatCase> {
protected:
    SinkOnAFullDisk()
    {
        fs.AddFolder("/out");
        fs.AddFile(Target(), kOld);
    }
    std::string Target() const { return std::string("/out/old.") + GetParam().extension; }

    void ExpectFailedOverTheOldFile(const std::string& error)
    {
        EXPECT_EQ(error, "cannot write '" + Target() +
                             "': " + std::make_error_code(std::errc::no_space_on_device).message());
        EXPECT_EQ(fs.nodes.at(Target()).bytes, kOld);
        EXPECT_EQ(fs.Listing("/out").size(), 1u) << "a temporary is left";
    }

    FakeFileSystem fs;
};

TEST_P(SinkOnAFullDisk, FailsWhereverTheSpaceEnds)
{
    ASSERT_EQ(Render(fs, Target()), "");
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
                      FormatCase{"Rf64", "rf64", "RF64"}, FormatCase{"Caf", "caf", "caff"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sylmor::test
