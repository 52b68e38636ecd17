// What the renderer's tests share: programmes laid out byte by byte, the
// program run as a child process, and a fixture with folders of its own.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sndfile.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <bit>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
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

// --- running the program ----------------------------------------------------

struct Outcome {
    bool exited = false;
    int code = -1;
    bool hung = false;  // killed after the time limit
    std::string err;
};

// The child starts with every signal at its default action and none
// blocked, whatever the test runner was started with, except `ignored`.
inline pid_t Spawn(const std::vector<std::string>& args, const fs::path& errFile,
                   const std::vector<int>& ignored = {})
{
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(SYLMOR_RENDER_EXE));
    for (const auto& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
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
    const int rc =
        posix_spawn(&pid, SYLMOR_RENDER_EXE, &actions, &attributes, argv.data(), environ);
    for (std::size_t i = 0; i < ignored.size(); ++i)
        sigaction(ignored[i], &saved[i], nullptr);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

// A render that hangs is killed after `limit` and reported as hung.
inline Outcome Wait(pid_t pid, const fs::path& errFile,
                    std::chrono::seconds limit = std::chrono::seconds(120))
{
    Outcome outcome;
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    pid_t done = 0;
    while ((done = waitpid(pid, &status, WNOHANG)) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            done = waitpid(pid, &status, 0);
            outcome.hung = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (done == pid && WIFEXITED(status)) {
        outcome.exited = true;
        outcome.code = WEXITSTATUS(status);
    }
    std::ifstream in(errFile);
    std::ostringstream text;
    text << in.rdbuf();
    outcome.err = text.str();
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

struct Sound {
    SF_INFO info{};
    Samples samples;
};

inline Sound ReadSound(const fs::path& path)
{
    Sound sound;
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &sound.info);
    if (!file) {
        ADD_FAILURE() << "libsndfile cannot read " << path << ": " << sf_strerror(nullptr);
        return sound;
    }
    sound.samples.resize(static_cast<std::size_t>(sound.info.frames) * 2);
    const sf_count_t got = sf_readf_short(file, sound.samples.data(), sound.info.frames);
    EXPECT_EQ(got, sound.info.frames);
    sf_close(file);
    return sound;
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

inline std::set<std::string> Listing(const fs::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// Inputs, outputs and the captured error stream in separate folders, so the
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
    fs::path ErrFile() const { return m_root / "log" / "stderr"; }

    void Put(const std::string& name, const Bytes& bytes) const
    {
        std::ofstream out(In(name), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        ASSERT_TRUE(out.good());
    }

    Outcome Run(const std::vector<std::string>& args) const
    {
        const pid_t pid = Spawn(args, ErrFile());
        EXPECT_GT(pid, 0) << "cannot start " << SYLMOR_RENDER_EXE;
        return pid > 0 ? Wait(pid, ErrFile()) : Outcome{};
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
        return sound;
    }

    fs::path m_root;
};

}  // namespace sylmor::test
