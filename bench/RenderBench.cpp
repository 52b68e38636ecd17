// SPDX-License-Identifier: GPL-3.0-or-later
// An hour of one generator to a WAV file, against sox making the same two
// sines, in the same run on the same machine; and a minute of the same into
// every format this libsndfile writes, to tell how long an hour of each takes.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "files/ProgrammeFile.h"
#include "platform/files/StoredFiles.h"
#include "render/Formats.h"
#include "render/cli/Render.h"

namespace sylmor {
namespace {

namespace fs = std::filesystem;

// 200 Hz with a 10 Hz difference: 195 Hz left, 205 Hz right, like the sox line.
struct Scratch {
    Scratch()
    {
        folder = fs::temp_directory_path() / ("sylmor-bench-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        ToneState state;
        state.ApplyBuiltInDefaults();
        state.m_freq[0] = 200.0;
        state.m_diff[0] = 10.0;
        state.m_duration = 60;
        programme = (folder / "hour.syl").string();
        WriteProgramme(programme, CaptureProgramme(state));
    }
    ~Scratch()
    {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    fs::path folder;
    std::string programme;
};

Scratch& TheScratch()
{
    static Scratch scratch;
    return scratch;
}

void BM_RenderOneHourToWav(benchmark::State& state)
{
    render::Arguments args;
    args.programme = TheScratch().programme;
    args.output = (TheScratch().folder / "render.wav").string();
    for (auto _ : state) {
        if (render::Render(args, stderr, false) != 0)
            state.SkipWithError("render failed");
    }
    fs::remove(args.output);
}
BENCHMARK(BM_RenderOneHourToWav)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_SoxOneHourToWav(benchmark::State& state)
{
    const fs::path output = TheScratch().folder / "sox.wav";
    const std::string command = "sox -n -r 44100 -b 16 -c 2 '" + output.string() +
                                "' synth 3600 sine 195 sine 205 2>/dev/null";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("sox is not installed or failed");
    }
    fs::remove(output);
}
BENCHMARK(BM_SoxOneHourToWav)->Unit(benchmark::kMillisecond)->Iterations(1);

// The encoder's share: a minute is enough to tell, an hour would take most
// of a minute for the slowest.
void BM_RenderOneMinuteTo(benchmark::State& state, const render::OutputFormat* format)
{
    render::Arguments args;
    args.programme = TheScratch().programme;
    args.output = (TheScratch().folder / ("minute." + format->extension)).string();
    args.format = format;
    args.frames = std::int64_t{60} * kSampleRate;
    for (auto _ : state) {
        if (render::Render(args, stderr, false) != 0)
            state.SkipWithError("render failed");
    }
    fs::remove(args.output);
}

const bool kFormatsRegistered = [] {
    for (const auto& format : render::WritableFormats())
        benchmark::RegisterBenchmark(("BM_RenderOneMinuteTo/" + format.name).c_str(),
                                     BM_RenderOneMinuteTo, &format)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    return true;
}();

}  // namespace
}  // namespace sylmor
