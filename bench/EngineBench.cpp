// SPDX-License-Identifier: GPL-3.0-or-later
// Costs on the audio path: building tables, mixing blocks, rendering.
#include <benchmark/benchmark.h>

#include "engine/BlockStream.h"
#include "engine/ToneEngine.h"
#include "files/ProgrammeFile.h"
#include "sequence/SequenceStream.h"

namespace sylmor {
namespace {

// Eight generators spread over the default ranges, all with a difference.
void SetUpAllGenerators(ToneEngine& engine, int on)
{
    engine.ApplyBuiltInDefaults();
    for (int g = 0; g < kGenerators; ++g) {
        engine.m_genOn[g] = g < on ? 1 : 0;
        engine.m_freq[g] = 123.4 + 47.1 * g;
        engine.m_diff[g] = 1.5 + 3.25 * g;
        engine.m_volume[g] = 100;
    }
}

void BM_BuildWavetable(benchmark::State& state)
{
    ToneEngine engine;
    engine.AllocateTables();
    engine.m_volume[0] = 80;
    double freq = 200.0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(engine.BuildWavetable(0, freq));
        freq += 0.1;
    }
}
BENCHMARK(BM_BuildWavetable)->Unit(benchmark::kMillisecond);

// What a programme load or an accepted range setting costs while playing.
void BM_RebuildAllVoices(benchmark::State& state)
{
    ToneEngine engine;
    engine.AllocateTables();
    SetUpAllGenerators(engine, kGenerators);
    for (auto _ : state) {
        engine.MarkAllDirty();
        engine.RebuildVoices(0);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RebuildAllVoices)->Unit(benchmark::kMillisecond);

void BM_MixBlock(benchmark::State& state)
{
    ToneEngine engine;
    SetUpAllGenerators(engine, static_cast<int>(state.range(0)));
    BlockStream stream(engine);
    if (!stream.Start()) {
        state.SkipWithError("no memory");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(stream.Next());
}
BENCHMARK(BM_MixBlock)->Arg(1)->Arg(8)->Unit(benchmark::kMicrosecond);

// Mixing an hour of one generator, without the file: the renderer's own part.
void BM_MixOneHour(benchmark::State& state)
{
    ToneEngine engine;
    SetUpAllGenerators(engine, 1);
    BlockStream stream(engine);
    if (!stream.Start()) {
        state.SkipWithError("no memory");
        return;
    }
    constexpr int kBlocksPerHour = 3600 * 2;
    for (auto _ : state) {
        for (int b = 0; b < kBlocksPerHour; ++b)
            benchmark::DoNotOptimize(stream.Next());
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t{kBlocksPerHour} * kBlockBytes);
}
BENCHMARK(BM_MixOneHour)->Unit(benchmark::kMillisecond);

// The same generator gliding for the whole hour: six ten-minute glides
// through carriers, differences and volumes, so both voices get new tables
// before every block.
void BM_MixGlidingHour(benchmark::State& state)
{
    struct Point {
        double freq, diff;
        std::uint16_t volume;
    };
    const Point points[] = {{123.4, 1.5, 100}, {200.0, 10.0, 60}, {150.0, 4.0, 100},
                            {250.0, 2.0, 40},  {180.0, 7.83, 90}, {130.0, 3.0, 70},
                            {123.4, 1.5, 100}};
    ToneEngine setup;
    SetUpAllGenerators(setup, 1);
    Sequence sequence;
    for (int i = 0; i + 1 < 7; ++i) {
        ProgrammeRecord from = CaptureProgramme(setup);
        ProgrammeRecord to = from;
        from.freq[0] = points[i].freq;
        from.diff[0] = points[i].diff;
        from.volume[0] = points[i].volume;
        to.freq[0] = points[i + 1].freq;
        to.diff[0] = points[i + 1].diff;
        to.volume[0] = points[i + 1].volume;
        sequence.AddGlide(std::int64_t{600} * kSampleRate, from, to);
    }
    for (auto _ : state) {
        state.PauseTiming();
        ToneEngine engine;
        SequenceStream stream(engine, sequence);
        if (!stream.Start()) {
            state.SkipWithError("no memory");
            return;
        }
        state.ResumeTiming();
        while (const std::int16_t* block = stream.Next())
            benchmark::DoNotOptimize(block);
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t{3600 * 2} * kBlockBytes);
}
BENCHMARK(BM_MixGlidingHour)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sylmor
