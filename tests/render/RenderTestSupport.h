// SPDX-License-Identifier: GPL-3.0-or-later
// What the renderer's tests share: programmes laid out byte by byte, the
// program run as a child process with its standard streams wired as a test
// needs, the sound read back through libsndfile and the strength of a tone
// in it, and a fixture with folders of its own.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sndfile.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace sylmor::test {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;
using Samples = std::vector<std::int16_t>;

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
    std::uint32_t duration = 30;
};

class ByteImage {
public:
    ByteImage& Text(const char* text, std::size_t n)
    {
        bytes.insert(bytes.end(), text, text + n);
        return *this;
    }
    ByteImage& Le(std::uint64_t v, int size)
    {
        for (int i = 0; i < size; ++i)
            bytes.push_back(static_cast<unsigned char>(v >> (8 * i)));
        return *this;
    }
    Bytes bytes;
};

// The file as the window would save it; `legacy` leaves the sides and the
// duration out, as the older 288-byte files do.
inline Bytes Image(const Programme& p, bool legacy = false)
{
    ByteImage image;
    image.Text(legacy ? "Sylmor\0\0" : "Sylmor1\0", 8);
    for (int g = 0; g < 8; ++g) {
        image.Le(1000, 4).Le(5000, 4);  // frequency limits
        image.Le(0, 4).Le(5000, 4);     // difference limits
    }
    for (const auto& gen : p.gen)
        image.Le(std::bit_cast<std::uint64_t>(gen.freq), 8)
            .Le(std::bit_cast<std::uint64_t>(gen.diff), 8)
            .Le(gen.volume, 2);
    for (const auto& gen : p.gen)
        image.Le(gen.on, 1);
    if (!legacy) {
        for (const auto& gen : p.gen)
            image.Le(static_cast<std::uint8_t>(gen.side), 1);
        image.Le(p.duration, 4);
    }
    return image.bytes;
}

// Seven generators on, among them frequencies whose loop point is unusual:
// near a quarter of the rate every rise exceeds 1.0, and below 1 Hz there is
// no rising crossing in the second at all.
inline Programme Varied()
{
    Programme p;
    p.gen[0] = {200.0, 10.0, 100, 1, 1};
    p.gen[1] = {440.0, 3.5, 70, 2, -1};
    p.gen[2] = {1000.0, 0.0, 100, 0, 1};   // off: must not be heard
    p.gen[3] = {10945.0, 12.0, 40, 1, 1};  // 10939 and 10951 Hz: loops of 641 and 149
    p.gen[4] = {0.5, 0.2, 100, 1, 1};
    p.gen[5] = {6000.0, 123.4, 100, 1, -1};
    p.gen[6] = {17.0, 0.01, 100, 1, 1};
    p.gen[7] = {3333.3, 7.77, 1, 1, 1};
    p.duration = 1;
    return p;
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
    p.duration = 1;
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
    int signal = 0;     // the one that ended the child, if one did
    bool hung = false;  // killed after the time limit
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

// A running renderer, and the read end of its standard output when that is
// a pipe (else -1).
struct Child {
    pid_t pid = -1;
    int out = -1;
    std::optional<std::size_t> closeAfter;
};

// The renderer under test; the unprivileged run names a copy it may execute.
inline const char* RendererPath()
{
    const char* copy = std::getenv("SYLMOR_RENDER_EXE");
    return copy && *copy ? copy : SYLMOR_RENDER_EXE;
}

// The child starts with every signal at its default action and none
// blocked, whatever the test runner was started with, except `ignored`.
inline Child Spawn(const std::vector<std::string>& args, const Streams& streams,
                   const fs::path& errFile, const std::vector<int>& ignored = {})
{
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(RendererPath()));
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
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults, none;
    sigfillset(&defaults);
    sigemptyset(&none);
    // An ignored signal is inherited as ignored; posix_spawn cannot set one.
    std::vector<struct sigaction> saved(ignored.size());
    for (std::size_t i = 0; i < ignored.size(); ++i) {
        sigdelset(&defaults, ignored[i]);
        struct sigaction ignore = {};
        ignore.sa_handler = SIG_IGN;
        sigaction(ignored[i], &ignore, &saved[i]);
    }
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, RendererPath(), &actions, &attributes, argv.data(), environ);
    for (std::size_t i = 0; i < ignored.size(); ++i)
        sigaction(ignored[i], &saved[i], nullptr);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);

    Child child;
    if (!streams.out) {
        ::close(pipeEnds[1]);
        child.out = pipeEnds[0];
    }
    if (rc != 0) {
        ADD_FAILURE() << "cannot start " << RendererPath();
        if (child.out >= 0)
            ::close(child.out);
        return {};
    }
    child.pid = pid;
    child.closeAfter = streams.closeAfter;
    return child;
}

// Reads what the child sends through its pipe, as far as the test wants it,
// and waits for the child to end. A render that hangs is killed after
// `limit` and reported as hung.
inline Outcome Wait(const Child& child, const fs::path& errFile,
                    std::chrono::seconds limit = std::chrono::seconds(120))
{
    Outcome outcome;
    if (child.pid <= 0)
        return outcome;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    const auto late = [&] { return std::chrono::steady_clock::now() > deadline; };
    if (child.out >= 0) {
        unsigned char buffer[65536];
        for (;;) {
            std::size_t want = sizeof buffer;
            if (child.closeAfter)
                want = std::min(want, *child.closeAfter - outcome.out.size());
            if (want == 0 || late())
                break;
            pollfd ready = {child.out, POLLIN, 0};
            if (::poll(&ready, 1, 20) <= 0)
                continue;
            const ssize_t n = ::read(child.out, buffer, want);
            if (n <= 0)
                break;
            outcome.out.insert(outcome.out.end(), buffer, buffer + n);
        }
        ::close(child.out);
    }
    int status = 0;
    pid_t done = 0;
    while ((done = waitpid(child.pid, &status, WNOHANG)) == 0) {
        if (late()) {
            kill(child.pid, SIGKILL);
            done = waitpid(child.pid, &status, 0);
            outcome.hung = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (done == child.pid) {
        outcome.exited = WIFEXITED(status);
        outcome.code = outcome.exited ? WEXITSTATUS(status) : -1;
        outcome.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    }
    outcome.err = ReadText(errFile);
    return outcome;
}

inline std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

inline std::set<std::string> Listing(const fs::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// --- sound --------------------------------------------------------------------

struct Sound {
    SF_INFO info{};
    std::vector<float> samples;  // interleaved, full scale 1
    Samples pcm;                 // the same as 16-bit samples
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
    Samples pcm(8192 * 2);
    for (sf_count_t n; (n = sf_readf_short(file, pcm.data(), 8192)) > 0;)
        sound.pcm.insert(sound.pcm.end(), pcm.begin(), pcm.begin() + n * 2);
    sf_close(file);
    return sound;
}

inline std::int64_t Frames(const Sound& sound)
{
    return static_cast<std::int64_t>(sound.samples.size() / 2);
}

// Index of the first differing sample, or -1; a mismatch report of a few
// million samples would be useless.
inline std::int64_t FirstDifference(const Samples& a, const Samples& b)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i)
        if (a[i] != b[i])
            return static_cast<std::int64_t>(i);
    return a.size() == b.size() ? -1 : static_cast<std::int64_t>(n);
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

// Inputs, outputs and the captured streams in separate folders, so the
// output folder can be checked for leftovers.
class RenderTest : public ::testing::Test {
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
    // An argument with "@in" or "@out" in front names a place in that folder.
    std::string Expand(const std::string& arg) const
    {
        for (const char* folder : {"in", "out"}) {
            const std::string token = std::string("@") + folder;
            if (arg.rfind(token, 0) == 0)
                return (m_root / folder).string() + arg.substr(token.size());
        }
        return arg;
    }
    fs::path ErrFile() const { return m_root / "log" / "stderr"; }
    fs::path OutFile() const { return m_root / "log" / "stdout"; }

    void Put(const std::string& name, const Bytes& bytes) const
    {
        std::ofstream out(In(name), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        ASSERT_TRUE(out.good());
    }

    // Standard output into OutFile(), unless the streams say otherwise.
    Streams ToLog() const
    {
        Streams streams;
        streams.out = OutFile();
        return streams;
    }
    Child Start(const std::vector<std::string>& args, const std::vector<int>& ignored = {}) const
    {
        return Spawn(args, ToLog(), ErrFile(), ignored);
    }
    Outcome Run(const std::vector<std::string>& args) const { return Run(args, ToLog()); }
    Outcome Run(const std::vector<std::string>& args, const Streams& streams) const
    {
        return Wait(Spawn(args, streams, ErrFile()), ErrFile());
    }

    // Renders and checks the file's format; the samples are the caller's.
    Sound RenderOk(const std::vector<std::string>& args, const std::string& output, int major)
    {
        const Outcome outcome = Run(args);
        EXPECT_TRUE(outcome.exited);
        EXPECT_EQ(outcome.code, 0) << outcome.err;
        EXPECT_EQ(Listing(m_root / "out"), std::set<std::string>{output});
        Sound sound = ReadSound(Out(output));
        EXPECT_EQ(sound.info.samplerate, kRate);
        EXPECT_EQ(sound.info.channels, 2);
        EXPECT_EQ(sound.info.format & SF_FORMAT_TYPEMASK, major);
        EXPECT_EQ(sound.info.format & SF_FORMAT_SUBMASK, SF_FORMAT_PCM_16);
        EXPECT_EQ(Frames(sound), sound.info.frames) << "the header's length is not the sound's";
        return sound;
    }

    fs::path m_root;
};

}  // namespace sylmor::test
