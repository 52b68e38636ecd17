// SPDX-License-Identifier: GPL-3.0-or-later
// The sound of a programme, or of a sequence of held programmes, worked out
// from first principles with nothing of the program: one second of each
// voice's sine in double precision with its volume built in, truncated; the
// table loops at the rising zero crossing that falls most nearly on a
// sample; the two voices of a generator are its carrier less and plus half
// its difference (the side says which ear is lower); a channel is the sum of
// its voices divided by 8. Settings change only at the start of a half-second
// block, to the step that block starts in, and a voice takes a new table
// only when it next wraps at its loop point. A generator that comes on starts
// both voices at the start of fresh tables; one that goes off takes a silent
// table at the loop point and is off from the block after that.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace sylmor::test::reference {

constexpr int kRate = 44100;
constexpr std::int64_t kBlock = kRate / 2;
constexpr int kGenerators = 8;

struct Gen {
    bool on = false;
    double freq = 500.0;
    double diff = 0.0;
    int volume = 50;  // as the file holds it; 1..100 is heard
    int side = 1;

    bool operator==(const Gen&) const = default;
};

struct Step {
    std::int64_t frames = 0;
    std::array<Gen, kGenerators> gen{};
};

struct Table {
    std::vector<std::int16_t> samples;
    int loop = kRate;
};

inline Table SineTable(double freq, int volume)
{
    struct Crossing {
        int i;
        double prev, x;
        double Rise() const { return x - prev; }
    };
    Table t;
    t.samples.resize(kRate);
    std::vector<Crossing> crossings;
    const double period = 44100.0 / freq;
    double prev = 1.0;
    for (int i = 0; i < kRate; ++i) {
        const double x = std::sin(static_cast<double>(i) / period * 6.28318530718);
        if (i > 2 && x >= 0.0 && prev <= 0.0)
            crossings.push_back({i, prev, x});
        prev = x;
        const double value = (volume * x) * 327.67;
        t.samples[i] =
            std::isfinite(value) ? static_cast<std::int16_t>(static_cast<int>(value)) : 0;
    }
    // The smallest rise not above 1.0, later ones winning ties; failing
    // that, the smallest rise of all; failing that, the whole second.
    const Crossing* best = nullptr;
    for (const auto& c : crossings)
        if (c.Rise() <= 1.0 && (!best || c.Rise() <= best->Rise()))
            best = &c;
    if (!best)
        for (const auto& c : crossings)
            if (!best || c.Rise() <= best->Rise())
                best = &c;
    if (best)
        t.loop = -best->prev < best->x ? best->i - 1 : best->i;
    return t;
}

inline int Heard(int volume) { return volume < 1 ? 1 : (volume > 100 ? 100 : volume); }

// The left voice's frequency (ear 0) and the right one's.
inline double EarFrequency(const Gen& g, int ear)
{
    const double s = static_cast<double>(g.side);
    return ear == 0 ? g.freq - (s * g.diff * 0.5) : g.freq - (s * g.diff * -0.5);
}

// Interleaved stereo frames of the held steps, one after the other.
inline std::vector<std::int16_t> HeldSteps(const std::vector<Step>& steps)
{
    struct Voice {
        Table now, next;
        bool pending = false;
        int pos = 0;
    };
    struct Generator {
        Gen set;  // what the voices were last built from
        bool mixed = false;
        bool fading = false;
        Voice ears[2];
    };
    std::int64_t total = 0;
    for (const auto& step : steps)
        total += step.frames;
    std::vector<std::int16_t> out(static_cast<std::size_t>(total) * 2);
    Generator gens[kGenerators];
    std::size_t step = 0;
    std::int64_t stepStart = 0;
    for (std::int64_t start = 0; start < total; start += kBlock) {
        while (start >= stepStart + steps[step].frames)
            stepStart += steps[step++].frames;
        for (int g = 0; g < kGenerators; ++g) {
            Generator& gen = gens[g];
            Gen want = steps[step].gen[g];
            want.volume = Heard(want.volume);
            if (want.on && !gen.mixed) {
                gen = Generator{want, true, false, {}};
                for (int ear = 0; ear < 2; ++ear)
                    gen.ears[ear].now = SineTable(EarFrequency(want, ear), want.volume);
            } else if (want.on) {
                if (!(gen.set == want))
                    for (int ear = 0; ear < 2; ++ear) {
                        gen.ears[ear].next = SineTable(EarFrequency(want, ear), want.volume);
                        gen.ears[ear].pending = true;
                    }
                gen.set = want;
                gen.fading = false;
            } else if (gen.mixed && !gen.fading) {
                gen.set.volume = 0;
                for (int ear = 0; ear < 2; ++ear) {
                    gen.ears[ear].next = SineTable(EarFrequency(gen.set, ear), 0);
                    gen.ears[ear].pending = true;
                }
                gen.fading = true;
            } else if (gen.mixed && !gen.ears[0].pending && !gen.ears[1].pending) {
                gen.mixed = gen.fading = false;
            }
        }
        const std::int64_t end = std::min(start + kBlock, total);
        for (std::int64_t n = start; n < end; ++n) {
            std::int32_t sum[2] = {0, 0};
            for (Generator& gen : gens) {
                if (!gen.mixed)
                    continue;
                for (int ear = 0; ear < 2; ++ear) {
                    Voice& v = gen.ears[ear];
                    sum[ear] += v.now.samples[static_cast<std::size_t>(v.pos)];
                    if (++v.pos == v.now.loop) {
                        v.pos = 0;
                        if (v.pending) {
                            v.now = v.next;
                            v.pending = false;
                        }
                    }
                }
            }
            out[2 * n] = static_cast<std::int16_t>(sum[0] >> 3);
            out[2 * n + 1] = static_cast<std::int16_t>(sum[1] >> 3);
        }
    }
    return out;
}

}  // namespace sylmor::test::reference
