// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the benchmarks and then holds them against the program's targets.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// Collects each benchmark's mean time per iteration, in milliseconds.
class TargetReporter : public benchmark::ConsoleReporter {
public:
    // The console table is printed first and the times kept afterwards, so main can look them up
    // by name once all benchmarks have run.
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs) {
            // Failed runs and the aggregates of repeated runs (mean, median and so on) are left
            // out, so only measured iterations get an entry.
            if (run.error_occurred || run.run_type != Run::RT_Iteration)
                continue;
            // The adjusted time is per iteration in the benchmark's own unit, and the multipliers
            // are units per second. BM_MixBlock reports microseconds: 250 us * 1000 / 1000000
            // gives 0.25 ms.
            const double ms = run.GetAdjustedRealTime() *
                              benchmark::GetTimeUnitMultiplier(benchmark::kMillisecond) /
                              benchmark::GetTimeUnitMultiplier(run.time_unit);
            // The key is the full reported name, arguments and fixed iteration count included. A
            // name reported again overwrites its earlier time.
            m_ms[run.benchmark_name()] = ms;
        }
    }

    const std::map<std::string, double>& Results() const { return m_ms; }

private:
    std::map<std::string, double> m_ms;
};

// A time must stay strictly below limitMs to count as met.
struct Target {
    const char* benchmark;
    double limitMs;
    const char* why;
};

// Each name must match the reported one exactly: "/8" is the argument, and "/iterations:3" appears
// because that benchmark fixes its count.
const Target kTargets[] = {
    {"BM_RebuildAllVoices", 20.0, "a change of every voice while playing"},
    {"BM_MixBlock/8", 0.5, "half a second of eight generators"},
    {"BM_LoadMillionStepSequence/iterations:3", 1000.0, "a million steps read off the disk"},
};

}  // namespace

int main(int argc, char** argv)
{
    // Initialize removes the flags it knows from argv, so whatever is left for the next check is
    // unrecognized.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    TargetReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    int missed = 0;
    std::printf("\n");
    const auto& results = reporter.Results();
    const auto ours = results.find("BM_RenderOneHourToWav/iterations:2");
    const auto sox = results.find("BM_SoxOneHourToWav/iterations:1");
    // A ratio needs both times; if a filter dropped either benchmark, the target is passed over
    // and not counted as missed.
    if (ours != results.end() && sox != results.end()) {
        // Sox's time is on top, so larger is better: 5000 ms against 400 ms gives 12.5 x, which
        // meets the target.
        const double ratio = sox->second / ours->second;
        const bool met = ratio >= 10.0;
        missed += met ? 0 : 1;
        std::printf("%-4s %-22s %9.1f x   (target >= 10 x: an hour to WAV, against sox)\n",
                    met ? "ok" : "MISS", "render speed", ratio);
    }
    const auto still = results.find("BM_MixOneHour");
    const auto gliding = results.find("BM_MixGlidingHour");
    if (still != results.end() && gliding != results.end()) {
        // Here smaller is better: 150 ms of gliding against 100 ms still gives 1.5 x.
        const double ratio = gliding->second / still->second;
        const bool met = ratio <= 2.0;
        missed += met ? 0 : 1;
        std::printf(
            "%-4s %-22s %9.2f x   (target <= 2 x: an hour of glides, against a still hour)\n",
            met ? "ok" : "MISS", "glide cost", ratio);
    }
    // Not targets: what an hour of sound costs in each format, from a minute.
    const std::string perFormat = "BM_RenderOneMinuteTo/";
    bool headed = false;
    for (const auto& [name, ms] : results) {
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test.
        if (name.rfind(perFormat, 0) != 0)
            continue;
        if (!headed)
            std::printf("     %-22s %9s\n", "an hour of sound to", "seconds");
        headed = true;
        std::string format = name.substr(perFormat.size());
        // Drops the iteration suffix: "WAV/iterations:1" becomes "WAV".
        format = format.substr(0, format.find('/'));
        // Sixty minutes, then milliseconds to seconds: 500 ms for a minute is 30 s for an hour.
        std::printf("     %-22s %9.1f\n", format.c_str(), ms * 60 / 1000);
    }
    for (const auto& target : kTargets) {
        const auto found = reporter.Results().find(target.benchmark);
        if (found == reporter.Results().end())
            continue;  // filtered out
        const bool met = found->second < target.limitMs;
        missed += met ? 0 : 1;
        std::printf("%-4s %-22s %9.3f ms  (target < %g ms: %s)\n", met ? "ok" : "MISS",
                    target.benchmark, found->second, target.limitMs, target.why);
    }
    return missed == 0 ? 0 : 1;
}
