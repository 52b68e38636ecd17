// SPDX-License-Identifier: GPL-3.0-or-later
// Every format the renderer offers, written by the program and read back
// through libsndfile: the lossless ones hold the very samples of the WAV
// render, the lossy ones the programme's tones at their frequencies and
// levels, each in its own ear, for the whole length.
#include <algorithm>
#include <cctype>
#include <set>

#include "RenderTestSupport.h"
#include "render/Formats.h"

namespace sylmor::test {
namespace {

using test::PrintTo;

namespace render = sylmor::render;

// Runs the renderer for each format in its table and checks the result from outside, with
// libsndfile as the reader. The first tests compare the table, its lookups by name and by
// extension, and the help text with values written out by hand. EveryFormat then walks the table
// by index, renders 2.5 seconds and checks container, rate and length before it compares samples
// or tones. The last tests turn to --quality, which is tried on four formats.
constexpr double kSeconds = 2.5;

// What people look for, as each format is known outside this program.
struct KnownFormat {
    // What --format takes; it also begins the format's line in the help.
    const char* name;
    // Without the dot, which the tests add themselves.
    const char* extension;
    int major;
    int codec;
    // The rate of the written file, which for Opus differs from the others.
    int rate;
};

const KnownFormat kCommonFormats[] = {
    {"wav", "wav", SF_FORMAT_WAV, SF_FORMAT_PCM_16, 44100},
    {"flac", "flac", SF_FORMAT_FLAC, SF_FORMAT_PCM_16, 44100},
    {"aiff", "aiff", SF_FORMAT_AIFF, SF_FORMAT_PCM_16, 44100},
    {"au", "au", SF_FORMAT_AU, SF_FORMAT_PCM_16, 44100},
    {"caf", "caf", SF_FORMAT_CAF, SF_FORMAT_PCM_16, 44100},
    {"w64", "w64", SF_FORMAT_W64, SF_FORMAT_PCM_16, 44100},
    {"rf64", "rf64", SF_FORMAT_RF64, SF_FORMAT_PCM_16, 44100},
    {"vorbis", "ogg", SF_FORMAT_OGG, SF_FORMAT_VORBIS, 44100},
    {"opus", "opus", SF_FORMAT_OGG, SF_FORMAT_OPUS, 48000},  // Opus has no 44100 Hz
    {"mp3", "mp3", SF_FORMAT_MPEG, SF_FORMAT_MPEG_LAYER_III, 44100},
};

std::string Upper(std::string text)
{
    // The lambda takes an unsigned char because std::toupper is undefined for negative values,
    // which a plain char can hold.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

class CommonFormat : public RenderTest, public ::testing::WithParamInterface<KnownFormat> {};

TEST_P(CommonFormat, IsOfferedByNameExtensionAndHelp)
{
    const KnownFormat& known = GetParam();
    const render::OutputFormat* byName = render::FindFormat(known.name);
    // Stops the test here on a null result, before the lines below read through the pointer.
    ASSERT_NE(byName, nullptr) << "this libsndfile should write " << known.name;
    EXPECT_EQ(byName->major, known.major);
    EXPECT_EQ(byName->codec, known.codec);
    EXPECT_EQ(byName->sampleRate, known.rate);
    // Compares pointers, so both lookups must lead to the same table entry and not merely to equal
    // ones. The upper-case extension, as in "/some/where/Sound.WAV", also shows that case does not
    // matter.
    EXPECT_EQ(render::FormatForFileName("/some/where/Sound." + Upper(known.extension)), byName);

    const Outcome help = Run({"--help"});
    ASSERT_EQ(help.code, 0) << help.err;
    // The outcome is used for its code and its standard error; the help itself goes to standard
    // output, which is read from the log folder.
    const std::string listed = ReadText(m_root / "log" / "stdout");
    // The space added to this in the loop ends the name, so a format whose name merely starts with
    // "wav" does not pass for "wav". The spaces around the extension do the same for ".au".
    const std::string line = std::string("  ") + known.name;
    bool found = false;
    for (const auto& text : Lines(listed))
        if (text.rfind(line + " ", 0) == 0)
            found = found || text.find(std::string(" .") + known.extension + " ") != text.npos;
    EXPECT_TRUE(found) << "--help has no line for " << known.name << ":\n" << listed;
}

INSTANTIATE_TEST_SUITE_P(Formats, CommonFormat, ::testing::ValuesIn(kCommonFormats),
                         [](const auto& info) { return std::string(info.param.name); });

struct LookupCase {
    const char* name;
    const char* text;
    const char* found;  // the format's --format name; null for none
};

class FormatLookup : public ::testing::TestWithParam<LookupCase> {};

TEST_P(FormatLookup, FindsByNameOrExtension)
{
    const render::OutputFormat* format = render::FindFormat(GetParam().text);
    // A null expectation means that the lookup must fail, and the return keeps the checks below
    // from a null format.
    if (!GetParam().found) {
        EXPECT_EQ(format, nullptr);
        return;
    }
    ASSERT_NE(format, nullptr);
    EXPECT_EQ(format->name, GetParam().found);
}

// One lookup serves names and extensions, so the cases also settle which format wins when a word
// could mean several: "ogg" must give vorbis, although Opus files are Ogg files too. The empty
// text must find nothing.
INSTANTIATE_TEST_SUITE_P(Cases, FormatLookup,
                         ::testing::Values(LookupCase{"ShortAiffExtension", "aif", "aiff"},
                                           LookupCase{"OggIsVorbis", "ogg", "vorbis"},
                                           LookupCase{"LibsndfilesOggExtension", "oga", "vorbis"},
                                           LookupCase{"LibsndfilesMpegExtension", "m1a", "mp3"},
                                           LookupCase{"AnyCase", "OpUs", "opus"},
                                           LookupCase{"SecondWavByItsMaker", "nist", "nist"},
                                           LookupCase{"WavExtensionIsMicrosofts", "wav", "wav"},
                                           LookupCase{"NotWritableInStereo", "xi", nullptr},
                                           LookupCase{"NeedsASecondFile", "sd2", nullptr},
                                           LookupCase{"Unknown", "xyz", nullptr},
                                           LookupCase{"Empty", "", nullptr}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FormatTable, EveryNameChoosesOneFormat)
{
    std::set<std::string> names;
    for (const auto& format : render::WritableFormats()) {
        EXPECT_FALSE(format.name.empty());
        // insert reports false in second when the name is already in the set, which would leave
        // --format with two candidates.
        EXPECT_TRUE(names.insert(format.name).second) << format.name << " names two formats";
    }
    EXPECT_EQ(render::FormatForFileName("no-extension"), nullptr);
    // The dot belongs to the folder, so the last part, "file", has no extension.
    EXPECT_EQ(render::FormatForFileName("folder.wav/file"), nullptr);
}

// --- every format, written and read back -------------------------------------

class EveryFormat : public RenderTest, public ::testing::WithParamInterface<std::size_t> {
protected:
    // Hands out a reference into the table, so WritableFormats must return the same lasting table
    // on each call and not a temporary.
    const render::OutputFormat& Format() const { return render::WritableFormats()[GetParam()]; }
};

TEST_P(EveryFormat, DecodesToTheProgrammesSound)
{
    const render::OutputFormat& format = Format();
    Put("p.syl", Image(TwoGenerators()));
    const std::string name = "sound." + format.extension;
    // The format is named as well as implied by the extension, because two formats may share an
    // extension. std::to_string turns 2.5 into "2.500000".
    const Outcome outcome = Run({In("p.syl").string(), Out(name).string(), "--seconds",
                                 std::to_string(kSeconds), "--format", format.name});
    ASSERT_TRUE(outcome.exited);
    ASSERT_EQ(outcome.code, 0) << outcome.err;
    EXPECT_EQ(outcome.err, "");
    // Has to come before the reference render below, which puts a second file into the folder.
    EXPECT_EQ(Listing(m_root / "out"), std::set<std::string>{name})
        << "a temporary file stayed behind";

    // A raw file has no header, so the reader must be told what it is about to read.
    const Sound sound = ReadSound(Out(name), format.major == SF_FORMAT_RAW);
    EXPECT_EQ(sound.info.channels, 2);
    // The mask leaves the container and drops the sample coding that libsndfile keeps in the same
    // number.
    EXPECT_EQ(sound.info.format & SF_FORMAT_TYPEMASK, format.major);
    // Opus knows no other rate; everything else keeps the mixer's.
    const int rate = format.codec == SF_FORMAT_OPUS ? 48000 : kRate;
    EXPECT_EQ(sound.info.samplerate, rate);
    // An exact count, for lossy formats too: 2.5 seconds are 110250 frames at 44100 Hz and 120000
    // at 48000 Hz.
    EXPECT_EQ(Frames(sound), std::llround(kSeconds * rate));

    if (!format.lossy) {
        // Rendered without --format, so the extension makes it a WAV. Its name differs from
        // "sound.wav", so the WAV case does not overwrite the file under test.
        ASSERT_EQ(Run({In("p.syl").string(), Out("reference.wav").string(), "--seconds",
                       std::to_string(kSeconds)})
                      .code,
                  0);
        const Sound reference = ReadSound(Out("reference.wav"));
        EXPECT_TRUE(sound.pcm == reference.pcm) << "the samples differ from the WAV render's";
        return;
    }
    // Away from the encoders' start and end, where they may ramp.
    ExpectTonesOfTwoGenerators(sound, rate / 2, rate * 3 / 2, 40.0);
}

// The end of the range is exclusive. The cases follow the table, so a format added there is tested
// without a change here.
INSTANTIATE_TEST_SUITE_P(Formats, EveryFormat,
                         ::testing::Range<std::size_t>(0, render::WritableFormats().size()),
                         [](const auto& info) {
                             // Table names go into test names as they are, so they too must keep
                             // to letters, digits and underscores.
                             return render::WritableFormats()[info.param].name;
                         });

// --quality reaches the encoder: the file grows with it.
class Quality : public RenderTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(Quality, HigherGivesALargerFile)
{
    Put("p.syl", Image(TwoGenerators()));
    std::uintmax_t sizes[2] = {};
    for (int i = 0; i < 2; ++i) {
        // The format's name serves as the extension, as in "low.vorbis"; --format is what chooses
        // the encoder.
        const std::string name = std::string(i == 0 ? "low." : "high.") + GetParam();
        const Outcome outcome = Run({In("p.syl").string(), Out(name).string(), "--seconds", "2",
                                     "--format", GetParam(), "--quality", i == 0 ? "0.1" : "0.9"});
        ASSERT_EQ(outcome.code, 0) << outcome.err;
        sizes[i] = fs::file_size(Out(name));
    }
    // Asks for more than a tenth on top, so a chance difference of a few bytes does not pass: if
    // the low file has 1000 bytes, the high one needs at least 1101.
    EXPECT_GT(sizes[1], sizes[0] + sizes[0] / 10) << "low " << sizes[0] << ", high " << sizes[1];
}

INSTANTIATE_TEST_SUITE_P(Formats, Quality, ::testing::Values("flac", "vorbis", "opus", "mp3"),
                         [](const auto& info) { return std::string(info.param); });

// The ends of the scale are qualities like any other.
class QualityScale : public RenderTest {};

TEST_F(QualityScale, BothEndsAreTaken)
{
    Put("p.syl", Image(TwoGenerators()));
    for (const char* format : {"flac", "vorbis", "opus", "mp3"}) {
        SCOPED_TRACE(format);
        for (const char* quality : {"0", "1"}) {
            // The runs share the output "x", so each one after the first replaces an earlier file.
            // The name has no extension and leaves the choice to --format.
            const Outcome outcome = Run({In("p.syl").string(), Out("x").string(), "--seconds", "1",
                                         "--format", format, "--quality", quality});
            EXPECT_EQ(outcome.code, 0) << outcome.err;
        }
    }
}

}  // namespace
}  // namespace sylmor::test
