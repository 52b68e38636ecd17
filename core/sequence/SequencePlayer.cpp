// SPDX-License-Identifier: GPL-3.0-or-later
#include "sequence/SequencePlayer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "controls/SliderScale.h"
#include "sequence/GlideTable.h"

namespace sylmor {

namespace {

// A programme as a load takes it over into the state.
ProgrammeRecord AsLoaded(ProgrammeRecord record)
{
    for (auto& volume : record.volume)
        volume = ClampVolume(volume);
    // A legacy record has its sides replaced by +1, whatever it held; the flag is then cleared, as
    // the record is now in the current form.
    if (record.legacy) {
        for (auto& side : record.side)
            side = 1;
        record.legacy = false;
    }
    return record;
}

double Lerp(double a, double b, double t) { return a + (b - a) * t; }

// Rounds to the nearest whole volume: from 10 to 13 at t = 0.5 gives 11.5, hence 12, where a plain
// cast would cut it to 11.
std::uint16_t LerpVolume(double a, double b, double t)
{
    return static_cast<std::uint16_t>(std::lround(Lerp(a, b, t)));
}

// Compares bit patterns, so 0.0 and -0.0 count as different and a NaN equals itself; a value that
// stays the same therefore never causes a rebuild.
bool Same(double a, double b)
{
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

bool SameValues(const ToneModel& model, int g, const ProgrammeRecord& r)
{
    return Same(model.m_freq[g], r.freq[g]) && Same(model.m_diff[g], r.diff[g]) &&
           model.m_volume[g] == r.volume[g] && model.m_side[g] == r.side[g];
}

void SetValues(ToneModel& model, int g, const ProgrammeRecord& r)
{
    model.m_freq[g] = r.freq[g];
    model.m_diff[g] = r.diff[g];
    model.m_volume[g] = r.volume[g];
    model.m_side[g] = r.side[g];
}

ShownOn OnIn(const std::uint8_t (&genOn)[kGenerators])
{
    ShownOn shown;
    for (int g = 0; g < kGenerators; ++g)
        shown[static_cast<std::size_t>(g)] = genOn[g] != 0;
    return shown;
}

}  // namespace

SequencePlayer::SequencePlayer(Sequence sequence) : m_sequence(std::move(sequence))
{
    for (auto& programme : m_sequence.programmes)
        programme = AsLoaded(programme);
    m_starts.reserve(m_sequence.steps.size());
    // Running sum of the lengths: steps of 100, 0 and 50 frames start at 0, 100 and 100, with 150
    // in total. A negative length adds nothing.
    for (const auto& step : m_sequence.steps) {
        m_starts.push_back(m_total);
        m_total += std::max<std::int64_t>(step.frames, 0);
    }
}

std::int64_t SequencePlayer::BlockCount() const
{
    // Rounds up: 22051 frames need two blocks, the second with a single frame of the sequence.
    return (m_total + kBlockFrames - 1) / kBlockFrames;
}

std::int64_t SequencePlayer::TotalSeconds() const
{
    return (m_total + kSampleRate - 1) / kSampleRate;
}

std::string SequencePlayer::StepText() const
{
    return "Krok " + std::to_string(m_step + 1) + " z " + std::to_string(StepCount());
}

std::int32_t SequencePlayer::FramesInBlock() const
{
    if (m_next == 0)
        return 0;
    return static_cast<std::int32_t>(std::min<std::int64_t>(kBlockFrames, FramesLeft()));
}

std::int64_t SequencePlayer::FramesLeft() const
{
    if (m_next == 0)
        return m_total;
    // BeforeBlock has already advanced m_next, so the current block is m_next - 1: with 22051
    // frames in all and m_next = 2, one frame is left.
    return std::max<std::int64_t>(0, m_total - (m_next - 1) * kBlockFrames);
}

ProgrammeRecord SequencePlayer::SettingsAt(int step, std::int64_t offset) const
{
    const SequenceStep& s = m_sequence.steps[static_cast<std::size_t>(step)];
    if (!s.glide)
        return m_sequence.From(s);
    const ProgrammeRecord& a = m_sequence.From(s);
    const ProgrammeRecord& b = m_sequence.To(s);
    ProgrammeRecord r = a;
    for (int i = 0; i < kRanges; ++i) {
        r.rangeMin[i] = std::min(a.rangeMin[i], b.rangeMin[i]);
        r.rangeMax[i] = std::max(a.rangeMax[i], b.rangeMax[i]);
    }
    for (int g = 0; g < kGenerators; ++g) {
        const bool onA = a.genOn[g] != 0;
        const bool onB = b.genOn[g] != 0;
        if (onA && onB && a.side[g] != b.side[g])
            r.rangeMin[2 * g + 1] = 0;
    }
    // The glide's first block is its first programme, exactly.
    if (offset == 0) {
        // Copies the first programme whole, on flags included, so a generator that only the second
        // one has on is still off; only the limits are the glide's.
        ProgrammeRecord first = a;
        std::memcpy(first.rangeMin, r.rangeMin, sizeof r.rangeMin);
        std::memcpy(first.rangeMax, r.rangeMax, sizeof r.rangeMax);
        return first;
    }
    // StepOf picks a step that contains the frame, so s.frames is above zero and t stays below 1:
    // the glide itself never quite reaches its second programme.
    const double t = static_cast<double>(offset) / static_cast<double>(s.frames);
    for (int g = 0; g < kGenerators; ++g) {
        const bool onA = a.genOn[g] != 0;
        const bool onB = b.genOn[g] != 0;
        if (onA && onB) {
            r.freq[g] = Lerp(a.freq[g], b.freq[g], t);
            if (a.side[g] == b.side[g]) {
                r.diff[g] = Lerp(a.diff[g], b.diff[g], t);
            } else {
                // From side +1 to -1 with a difference of 4 in both, t = 0.75 gives 4 - 8 * 0.75 =
                // -2: side -1, difference 2.
                const double signedDiff = Lerp(a.side[g] * a.diff[g], b.side[g] * b.diff[g], t);
                r.side[g] = signedDiff < 0.0 ? -1 : 1;
                r.diff[g] = std::abs(signedDiff);
            }
            r.volume[g] = LerpVolume(a.volume[g], b.volume[g], t);
        } else if (onA || onB) {
            const ProgrammeRecord& on = onA ? a : b;
            r.freq[g] = on.freq[g];
            r.diff[g] = on.diff[g];
            r.side[g] = on.side[g];
            r.genOn[g] = on.genOn[g];
            const double volume = Lerp(onA ? a.volume[g] : 0.0, onB ? b.volume[g] : 0.0, t);
            // Near the silent end rounding gives 0, as for 0 to 50 at t = 0.005, which is 0.25;
            // that is lifted to 1.
            r.volume[g] =
                std::max<std::uint16_t>(1, static_cast<std::uint16_t>(std::lround(volume)));
        }
        // Off in both: the first programme's values stand until the next step.
    }
    return r;
}

// The cursor only moves forwards, so frames must not decrease until Start rewinds it, and must lie
// below m_total, or the loop would run past the last step. Steps of no length are skipped.
int SequencePlayer::StepOf(std::int64_t frame)
{
    const auto& steps = m_sequence.steps;
    while (frame >= m_starts[static_cast<std::size_t>(m_cursor)] +
                        steps[static_cast<std::size_t>(m_cursor)].frames)
        ++m_cursor;
    return m_cursor;
}

ShownOn SequencePlayer::Start(ToneState& state)
{
    m_next = 0;
    m_cursor = 0;
    // -1 matches no step, so the first BeforeBlock reports a new step and does not take its block
    // for a glide already moving.
    m_step = -1;
    std::fill(std::begin(m_fading), std::end(m_fading), false);
    // Without frames StepOf has no step to find; BlockCount is 0 as well, so BeforeBlock reports
    // the end at once.
    if (m_total == 0)
        return OnIn(state.m_genOn);
    // m_next stays 0, so BeforeBlock prepares this same block again; it then finds the values
    // already in place and rebuilds nothing for them.
    m_settings = SettingsAt(StepOf(0), 0);
    std::memcpy(state.m_rangeMin, m_settings.rangeMin, sizeof m_settings.rangeMin);
    std::memcpy(state.m_rangeMax, m_settings.rangeMax, sizeof m_settings.rangeMax);
    for (int g = 0; g < kGenerators; ++g) {
        SetValues(state, g, m_settings);
        state.m_genOn[g] = m_settings.genOn[g];
    }
    state.MarkAllDirty();
    return OnIn(state.m_genOn);
}

void SequencePlayer::StartGenerator(ToneEngine& engine, int g) const
{
    // Nobody reads an off generator's tables, so the new ones go straight
    // into the active banks, and both voices start at sample 0, a zero.
    for (int v = 2 * g; v <= 2 * g + 1; ++v) {
        const int t = engine.ActiveSlot(v);
        engine.m_loopLen[t] =
            engine.BuildWavetable(static_cast<std::int8_t>(t), engine.VoiceFrequency(v));
        engine.m_pos[v] = 0;
        // A mark left from an earlier change would make the voice switch to its spare bank, away
        // from the table just built.
        engine.m_voiceDirty[v] = 0;
    }
}

void SequencePlayer::BuildGlideVoices(ToneEngine& engine, int g) const
{
    // Into the spare banks, as a running rebuild would, and marked so that
    // each voice switches at its loop point; m_regen stays clear, so the
    // mixer does not build them a second time.
    for (int v = 2 * g; v <= 2 * g + 1; ++v) {
        const int t = engine.SpareSlot(v);
        const double frequency = engine.VoiceFrequency(v);
        std::int32_t length =
            BuildGlideTable(engine.m_table[t].get(), frequency, engine.m_volume[g]);
        if (length == 0)
            length = engine.BuildWavetable(static_cast<std::int8_t>(t), frequency);
        engine.m_loopLen[t] = length;
        engine.m_voiceDirty[v] = 1;
    }
}

// Works out the settings of block m_next, compares them generator by generator with what the
// engine holds, and notes how each one's tables must be rebuilt. The notes are carried out only at
// the end, because a single usual rebuild changes how the glide builds have to be done.
BlockChange SequencePlayer::BeforeBlock(ToneEngine& engine)
{
    BlockChange change;
    if (m_next >= BlockCount()) {
        change.ended = true;
        change.shownOn = OnIn(m_settings.genOn);
        return change;
    }
    const std::int64_t at = m_next * kBlockFrames;
    const int step = StepOf(at);
    // A block that continues the glide of the block before only moves it on.
    const bool moving = step == m_step && m_sequence.steps[static_cast<std::size_t>(step)].glide;
    change.newStep = step != m_step;
    m_step = step;
    ++m_next;
    // A step may begin inside a block: one that starts at frame 30000 is first met by the block at
    // frame 44100, with offset 14100, so a glide there begins part of the way along.
    m_settings = SettingsAt(step, at - m_starts[static_cast<std::size_t>(step)]);

    if (std::memcmp(engine.m_rangeMin, m_settings.rangeMin, sizeof m_settings.rangeMin) != 0 ||
        std::memcmp(engine.m_rangeMax, m_settings.rangeMax, sizeof m_settings.rangeMax) != 0) {
        std::memcpy(engine.m_rangeMin, m_settings.rangeMin, sizeof m_settings.rangeMin);
        std::memcpy(engine.m_rangeMax, m_settings.rangeMax, sizeof m_settings.rangeMax);
        change.rangesChanged = true;
    }

    enum class Build { None, Table, Glide };
    Build build[kGenerators] = {};
    for (int g = 0; g < kGenerators; ++g) {
        const ProgrammeRecord& s = m_settings;
        const bool isOn = engine.m_genOn[g] != 0;
        if (s.genOn[g] != 0) {
            if (!isOn) {
                SetValues(engine, g, s);
                engine.m_genOn[g] = s.genOn[g];
                StartGenerator(engine, g);
                continue;
            }
            if (!SameValues(engine, g, s)) {
                // A generator still fading has volume 0 in the engine, so its return is a jump
                // rather than a small move and takes the usual tables.
                build[g] = moving && !m_fading[g] ? Build::Glide : Build::Table;
                SetValues(engine, g, s);
            }
            engine.m_genOn[g] = s.genOn[g];
            m_fading[g] = false;
        } else if (isOn && !m_fading[g]) {
            // Silence first, at the voices' loop points; off afterwards.
            engine.m_volume[g] = 0;
            build[g] = Build::Table;
            m_fading[g] = true;
        } else if (isOn) {
            // Both marks clear means both voices have switched to their silent tables. Once off,
            // the generator gets its programme's values back in the check further down.
            if (!engine.m_voiceDirty[2 * g] && !engine.m_voiceDirty[2 * g + 1]) {
                engine.m_genOn[g] = 0;
                m_fading[g] = false;
            }
        }
        // An off generator takes its values as a user's edit would: a new
        // table waits in its spare banks.
        if (engine.m_genOn[g] == 0 && !SameValues(engine, g, s)) {
            SetValues(engine, g, s);
            build[g] = Build::Table;
        }
    }

    // The quick tables only when the mixer builds nothing this block: a voice
    // is built once per block at most.
    bool rebuild = engine.m_regen != 0;
    // One usual rebuild sends the glides to the mixer too: with generator 0 gliding and generator
    // 1 starting to fade, both are only marked dirty.
    for (auto b : build)
        rebuild = rebuild || b == Build::Table;
    for (int g = 0; g < kGenerators; ++g) {
        if (build[g] == Build::Table || (build[g] == Build::Glide && rebuild))
            engine.MarkGeneratorDirty(g);
        else if (build[g] == Build::Glide)
            BuildGlideVoices(engine, g);
    }
    change.shownOn = OnIn(m_settings.genOn);
    return change;
}

ShownOn SequencePlayer::Leave(ToneState& state)
{
    for (int g = 0; g < kGenerators; ++g) {
        if (!m_fading[g])
            continue;
        // Off at once, without waiting for the silent tables. The settings replace the fade's
        // volume of 0, and the mark has the tables rebuilt from them.
        state.m_genOn[g] = 0;
        SetValues(state, g, m_settings);
        state.MarkGeneratorDirty(g);
        m_fading[g] = false;
    }
    return OnIn(state.m_genOn);
}

}  // namespace sylmor
