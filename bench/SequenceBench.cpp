// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a sequence of a million steps from the disk, its programmes
// included, as "Wczytaj sekwencję..." does.
#include <benchmark/benchmark.h>

#include "MillionSteps.h"

namespace sylmor {
namespace {

void BM_LoadMillionStepSequence(benchmark::State& state)
{
    static bench::MillionSteps file;
    for (auto _ : state) {
        Sequence sequence;
        if (const Error error = LoadSequence(file.path, sequence); !error.Ok()) {
            state.SkipWithError("the sequence was refused");
            return;
        }
        benchmark::DoNotOptimize(sequence.steps.data());
    }
    state.counters["MB"] = static_cast<double>(file.bytes) / 1e6;
}
BENCHMARK(BM_LoadMillionStepSequence)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace sylmor
