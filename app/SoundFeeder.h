// SPDX-License-Identifier: GPL-3.0-or-later
// Playback's own thread: it opens the device, mixes every block with an engine
// of its own and queues it, so that nothing the user-interface thread does
// (a modal box, an export's progress, a long load) holds the sound.
//
// The window owns what the user set and publishes it after each message
// that changed it; the feeder takes the newest before it mixes the next
// block. The feeder tells the window what it did through one report, which a
// task on the user-interface thread collects: the device opened or would
// not, the block's settings (a sequence's, and the engine's marks), and the
// device calls that failed, in the order they were made.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

#include "engine/ToneEngine.h"
#include "files/ProgrammeFile.h"
#include "platform/WaveOut.h"
#include "sequence/SequencePlayer.h"

namespace sylmor {

// What the engine reads of the user's settings, and the marks of what changed.
struct SoundSettings {
    std::uint8_t genOn[kGenerators] = {};
    double freq[kGenerators] = {};
    double diff[kGenerators] = {};
    std::uint16_t volume[kGenerators] = {};
    std::int8_t side[kGenerators] = {};
    std::uint32_t rangeMin[kRanges] = {};
    std::uint32_t rangeMax[kRanges] = {};
    std::uint8_t voiceDirty[kVoices] = {};
    std::uint8_t regen = 0;

    void Take(const ToneState& state);
    void PutValues(ToneState& state) const;  // the settings, not the marks
    void PutMarks(ToneState& state) const;
    bool SameValues(const SoundSettings& other) const;
    bool HasMarksBeyond(const SoundSettings& other) const;
};

// A step of the device protocol, or the memory for the blocks.
enum class SoundStep : std::uint8_t { Memory, Prepare, Unprepare, Write, Reset, Close };

struct SoundReport {
    bool opened = false;      // both blocks are queued
    bool openFailed = false;  // the device would not open; nothing is left
    bool ended = false;       // a failure has torn playback down; `failed` says how
    bool lost = false;        // the device stopped working; a stop is due
    SoundStep failed[8] = {};
    int failedCount = 0;
    // The newest block mixed, if any since the last report.
    bool block = false;
    std::uint64_t generation = 0;  // of the window's last publication taken by then
    SoundSettings engine;          // the bank as the block had it, the marks after its mix
    bool sequenceBlock = false;    // a sequence's block, not past its end
    bool rangesChanged = false;    // since the last report
    ProgrammeRecord settings;      // the sequence's for the block
    int step = -1;
    char stepText[48] = {};
};

class SoundFeeder : public platform::IWaveOutClient {
public:
    // The engine asks may() before every buffer it takes from the heap.
    explicit SoundFeeder(std::function<bool()> may);
    ~SoundFeeder();
    SoundFeeder(const SoundFeeder&) = delete;
    SoundFeeder& operator=(const SoundFeeder&) = delete;

    // User-interface thread, before Start: the tables, from the heap now.
    bool AllocateTables() { return m_engine.AllocateTables(); }
    // The engine's first settings, every voice marked, and the sequence it
    // plays (null: none). Then the thread runs; `news` is called on the
    // user-interface thread whenever a report waits. False: no thread.
    bool Start(const SoundSettings& settings, std::unique_ptr<SequencePlayer> sequence,
               std::function<void()> news);

    // From the window after a change. `player` replaces the sequence when
    // `sequenceChanged` (null: none any more); what it replaces comes back
    // to be freed here, off the sound's thread.
    void Publish(const SoundSettings& settings, bool valuesChanged, bool sequenceChanged,
                 std::unique_ptr<SequencePlayer> player);
    std::uint64_t Generation() const { return m_published; }

    // What happened since the last call.
    SoundReport TakeReport();

    // Ends playback: reset, unprepare both blocks and close, as far as the
    // device got; joins the thread. The failed calls, in order, are appended.
    void Stop(SoundStep* failed, int& count, int capacity);

    // Until every feeder has done what it was told and waits for the device.
    static void WaitUntilIdle();

    void OnWaveOut(platform::UINT msg, platform::HWAVEOUT device,
                   platform::WAVEHDR* header) override;

private:
    class Engine : public ToneEngine {
    public:
        explicit Engine(std::function<bool()> may) : m_may(std::move(may)) {}

    protected:
        bool MayAllocate() override { return !m_may || m_may(); }

    private:
        std::function<bool()> m_may;
    };
    struct Shared;

    void Run();
    bool Open();
    bool QueueFirstBlocks();
    bool Refill();
    void Teardown(bool stopping);
    void MixNext(int i);
    void TakeMail();
    void Failed(SoundStep step);
    void Report(const std::function<void(SoundReport&)>& change);
    bool WaitForWork();
    bool Prepare(int i);
    bool Unprepare(int i);
    bool Write(int i);
    bool Reset();
    bool CloseDevice();

    Engine m_engine;
    std::unique_ptr<SequencePlayer> m_player;
    std::shared_ptr<Shared> m_shared;
    std::thread m_thread;
    std::uint64_t m_published = 0;  // user-interface thread

    // The feeder's thread only (and Stop's, once it has joined).
    platform::HWAVEOUT m_device = nullptr;
    platform::WAVEHDR m_hdr[2] = {};
    int m_next = 0;              // the block that finishes next
    SoundStep m_failed[8] = {};  // of the current step of the protocol
    int m_failedCount = 0;
    bool m_rangesChanged = false;
    std::uint64_t m_taken = 0;   // the window's publication the engine has
    SoundReport m_pendingBlock;  // the newest block, for the next report
};

}  // namespace sylmor
