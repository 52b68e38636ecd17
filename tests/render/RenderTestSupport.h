// What the renderer's format and stream tests share: programme files made
// here, the program run with its standard streams wired as a test needs, the
// sound read back through libsndfile, and the strength of a tone in it.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sndfile.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace sylmor::rendertest {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

constexpr int kRate = 44100;

// Table cases show as their names in test listings.
template <typename Case>
requires requires(const Case& c) { c.name; }
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// --- programmes ---------------------------------------------------------------

struct Generator {
    double freq = 500.0;
    double diff = 0.0;
    std::uint16_t volume = 50;
    std::uint8_t on = 0;
    std::int8_t side = 1;
};

struct Programme {
    Generator gen[8];
    std::uint32_t duration = 1;
};

inline void PutLe(Bytes& bytes, std::uint64_t v, int size)
{
    for (int i = 0; i < size; ++i)
        bytes.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

// The file as the window would save it; `legacy` leaves the sides and the
// duration out, as the older 288-byte files do.
inline Bytes Image(const Programme& p, bool legacy = false)
{
    const auto* magic = reinterpret_cast<const unsigned char*>(legacy ? "Sylmor\0\0" : "Sylmor1\0");
    Bytes bytes(magic, magic + 8);
    for (int g = 0; g < 8; ++g) {
        PutLe(bytes, 1000, 4);  // frequency limits, tenths of a hertz
        PutLe(bytes, 50000, 4);
        PutLe(bytes, 0, 4);  // difference limits, hundredths
        PutLe(bytes, 5000, 4);
    }
    for (const auto& gen : p.gen) {
        PutLe(bytes, std::bit_cast<std::uint64_t>(gen.freq), 8);
        PutLe(bytes, std::bit_cast<std::uint64_t>(gen.diff), 8);
        PutLe(bytes, gen.volume, 2);
    }
    for (const auto& gen : p.gen)
        PutLe(bytes, gen.on, 1);
    if (!legacy) {
        for (const auto& gen : p.gen)
            PutLe(bytes, static_cast<std::uint8_t>(gen.side), 1);
        PutLe(bytes, p.duration, 4);
    }
    return bytes;
}

// One tone for each ear in each of two generators, the second with its
// higher tone on the left: 195 and 1002 Hz left, 205 and 998 Hz right.
struct Tone {
    int channel;  // 0 left, 1 right
    double hertz;
    double amplitude;  // full scale 1
    double otherEar;   // the same generator's tone for the other ear
};

inline Programme TwoGenerators()
{
    Programme p;
    p.gen[0] = {200.0, 10.0, 80, 1, 1};
    p.gen[3] = {1000.0, 4.0, 60, 1, -1};
    return p;
}

// A generator at volume v peaks at v / 100 of full scale, divided by the
// mixer's eight.
inline std::vector<Tone> TonesOfTwoGenerators()
{
    const double a = 0.80 * 32767.0 / 8 / 32768.0;
    const double b = 0.60 * 32767.0 / 8 / 32768.0;
    return {
        {0, 195.0, a, 205.0}, {1, 205.0, a, 195.0}, {0, 1002.0, b, 998.0}, {1, 998.0, b, 1002.0}};
}

// --- running the program ------------------------------------------------------

struct Outcome {
    bool exited = false;
    int code = -1;
    int signal = 0;
    std::string err;
    Bytes out;  // what came through a pipe on standard output
};

struct Streams {
    std::optional<fs::path> in;   // standard input from this file; else /dev/null
    std::optional<fs::path> out;  // standard output into this file; else a pipe
    // With a pipe: the bytes read before the test closes it; none reads to the end.
    std::optional<std::size_t> closeAfter;
};

inline Streams ToPipe(std::optional<std::size_t> closeAfter = std::nullopt)
{
    Streams streams;
    streams.closeAfter = closeAfter;
    return streams;
}

inline std::string ReadText(const fs::path& path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline Outcome RunRenderer(const std::vector<std::string>& args, const Streams& streams,
                           const fs::path& errFile)
{
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(SYLMOR_RENDER_EXE));
    for (const auto& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    int pipeEnds[2] = {-1, -1};
    if (!streams.out && ::pipe(pipeEnds) != 0) {
        ADD_FAILURE() << "no pipe";
        return {};
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string in = streams.in ? streams.in->string() : "/dev/null";
    posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
    if (streams.out) {
        posix_spawn_file_actions_addopen(&actions, 1, streams.out->c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
    } else {
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
        posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
        posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
    }
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, SYLMOR_RENDER_EXE, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);

    Outcome outcome;
    if (!streams.out) {
        ::close(pipeEnds[1]);
        unsigned char buffer[65536];
        for (;;) {
            std::size_t want = sizeof buffer;
            if (streams.closeAfter)
                want = std::min(want, *streams.closeAfter - outcome.out.size());
            if (want == 0)
                break;
            const ssize_t n = ::read(pipeEnds[0], buffer, want);
            if (n <= 0)
                break;
            outcome.out.insert(outcome.out.end(), buffer, buffer + n);
        }
        ::close(pipeEnds[0]);
    }
    if (rc != 0) {
        ADD_FAILURE() << "cannot start " << SYLMOR_RENDER_EXE;
        return outcome;
    }
    int status = 0;
    if (waitpid(pid, &status, 0) == pid) {
        outcome.exited = WIFEXITED(status);
        outcome.code = outcome.exited ? WEXITSTATUS(status) : -1;
        outcome.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    }
    outcome.err = ReadText(errFile);
    return outcome;
}

// --- sound --------------------------------------------------------------------

struct Sound {
    SF_INFO info{};
    std::vector<float> samples;  // interleaved, full scale 1
    std::vector<std::int16_t> pcm;
};

// `raw`: the file has no header; it is read as the renderer writes one.
inline Sound ReadSound(const fs::path& path, bool raw = false)
{
    Sound sound;
    if (raw) {
        sound.info.samplerate = kRate;
        sound.info.channels = 2;
        sound.info.format = SF_FORMAT_RAW | SF_FORMAT_PCM_16;
    }
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &sound.info);
    if (!file) {
        ADD_FAILURE() << "libsndfile cannot read " << path << ": " << sf_strerror(nullptr);
        return sound;
    }
    // Lossy files may only know their length roughly; read to the end.
    std::vector<float> block(8192 * 2);
    for (sf_count_t n; (n = sf_readf_float(file, block.data(), 8192)) > 0;)
        sound.samples.insert(sound.samples.end(), block.begin(), block.begin() + n * 2);
    sf_seek(file, 0, SEEK_SET);
    std::vector<std::int16_t> pcm(8192 * 2);
    for (sf_count_t n; (n = sf_readf_short(file, pcm.data(), 8192)) > 0;)
        sound.pcm.insert(sound.pcm.end(), pcm.begin(), pcm.begin() + n * 2);
    sf_close(file);
    return sound;
}

inline std::int64_t Frames(const Sound& sound)
{
    return static_cast<std::int64_t>(sound.samples.size() / 2);
}

// The amplitude of a sine of `hertz` in one channel over frames [first,
// first + count), Hann-windowed so that neighbouring tones do not leak in.
inline double Amplitude(const Sound& sound, int channel, double hertz, std::int64_t first,
                        std::int64_t count)
{
    const double rate = sound.info.samplerate;
    double re = 0.0;
    double im = 0.0;
    double windowSum = 0.0;
    for (std::int64_t i = 0; i < count; ++i) {
        const double w = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / (count - 1));
        const double x = sound.samples[static_cast<std::size_t>(2 * (first + i) + channel)] * w;
        const double phase = 2.0 * std::numbers::pi * hertz * static_cast<double>(first + i) / rate;
        re += x * std::cos(phase);
        im -= x * std::sin(phase);
        windowSum += w;
    }
    return 2.0 * std::sqrt(re * re + im * im) / windowSum;
}

// Where in [hertz - span, hertz + span] the channel is strongest.
inline double Peak(const Sound& sound, int channel, double hertz, double span, std::int64_t first,
                   std::int64_t count)
{
    double best = -1.0;
    double at = hertz;
    for (double f = hertz - span; f <= hertz + span + 1e-9; f += span / 25) {
        const double a = Amplitude(sound, channel, f, first, count);
        if (a > best) {
            best = a;
            at = f;
        }
    }
    return at;
}

// Checks every tone of TwoGenerators in frames [first, first + count): at its
// frequency, at its level, and well above the other ear's tone.
inline void ExpectTonesOfTwoGenerators(const Sound& sound, std::int64_t first, std::int64_t count,
                                       double separationDb)
{
    ASSERT_GE(Frames(sound), first + count) << "the sound is too short to look at";
    for (const Tone& tone : TonesOfTwoGenerators()) {
        SCOPED_TRACE(std::string(tone.channel == 0 ? "left " : "right ") +
                     std::to_string(tone.hertz) + " Hz");
        EXPECT_NEAR(Peak(sound, tone.channel, tone.hertz, 0.5, first, count), tone.hertz, 0.05);
        const double level = Amplitude(sound, tone.channel, tone.hertz, first, count);
        EXPECT_NEAR(level, tone.amplitude, 0.05 * tone.amplitude);
        const double leak = Amplitude(sound, tone.channel, tone.otherEar, first, count);
        EXPECT_LT(20.0 * std::log10(leak / level), -separationDb);
    }
}

// --- the folders of a test ----------------------------------------------------

class RenderFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::random_device random;
        m_root = fs::temp_directory_path() /
                 ("sylmor-render-" + std::to_string(random()) + std::to_string(random()));
        for (const char* sub : {"in", "out", "log"})
            ASSERT_TRUE(fs::create_directories(m_root / sub));
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(m_root, ec);
    }

    fs::path In(const std::string& name) const { return m_root / "in" / name; }
    fs::path Out(const std::string& name) const { return m_root / "out" / name; }
    fs::path ErrFile() const { return m_root / "log" / "stderr"; }

    void Put(const std::string& name, const Bytes& bytes) const
    {
        std::ofstream out(In(name), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        ASSERT_TRUE(out.good());
    }

    // Standard output into a log file, unless the streams say otherwise.
    Outcome Render(const std::vector<std::string>& args) const
    {
        Streams streams;
        streams.out = m_root / "log" / "stdout";
        return RunRenderer(args, streams, ErrFile());
    }
    Outcome Render(const std::vector<std::string>& args, const Streams& streams) const
    {
        return RunRenderer(args, streams, ErrFile());
    }

    std::vector<std::string> Listing() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_root / "out"))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path m_root;
};

// The lines of a text.
inline std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

}  // namespace sylmor::rendertest
