// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SoundFeeder.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/Services.h"
#include "platform/WorkerThread.h"

namespace sylmor {

using namespace platform;

namespace {

// Two channels of 16 bits make a frame of 2 * 2 = 4 bytes, so the block alignment is 4 and the
// byte rate is the sample rate times 4. These figures have to change together.
const WAVEFORMATEX kFormat = {WAVE_FORMAT_PCM, 2, kSampleRate, kSampleRate * 4, 4, 16, 0};

// One lock for every feeder, so that a test can wait for all of them at once;
// it is held only to copy a few hundred bytes.
std::mutex& Lock()
{
    static std::mutex mutex;
    return mutex;
}
// Shared by all feeders for two kinds of wait: a feeder thread waiting for work, and WaitUntilIdle
// waiting for the threads. A wake-up may therefore be meant for someone else, which is why waiters
// pass a predicate and notifiers use notify_all.
std::condition_variable& Changed()
{
    static std::condition_variable changed;
    return changed;
}

}  // namespace

// Copies the values and also the dirty marks, while the way back is split: PutValues writes only
// values and PutMarks only marks, so a caller can apply one without disturbing the other.
void SoundSettings::Take(const ToneState& s)
{
    std::copy(std::begin(s.m_genOn), std::end(s.m_genOn), genOn);
    std::copy(std::begin(s.m_freq), std::end(s.m_freq), freq);
    std::copy(std::begin(s.m_diff), std::end(s.m_diff), diff);
    std::copy(std::begin(s.m_volume), std::end(s.m_volume), volume);
    std::copy(std::begin(s.m_side), std::end(s.m_side), side);
    std::copy(std::begin(s.m_rangeMin), std::end(s.m_rangeMin), rangeMin);
    std::copy(std::begin(s.m_rangeMax), std::end(s.m_rangeMax), rangeMax);
    std::copy(std::begin(s.m_voiceDirty), std::end(s.m_voiceDirty), voiceDirty);
    regen = s.m_regen;
}

void SoundSettings::PutValues(ToneState& s) const
{
    std::copy(std::begin(genOn), std::end(genOn), s.m_genOn);
    std::copy(std::begin(freq), std::end(freq), s.m_freq);
    std::copy(std::begin(diff), std::end(diff), s.m_diff);
    std::copy(std::begin(volume), std::end(volume), s.m_volume);
    std::copy(std::begin(side), std::end(side), s.m_side);
    std::copy(std::begin(rangeMin), std::end(rangeMin), s.m_rangeMin);
    std::copy(std::begin(rangeMax), std::end(rangeMax), s.m_rangeMax);
}

void SoundSettings::PutMarks(ToneState& s) const
{
    std::copy(std::begin(voiceDirty), std::end(voiceDirty), s.m_voiceDirty);
    s.m_regen = regen;
}

// Marks are left out of the comparison, and doubles must match exactly, so the smallest difference
// counts as a change.
bool SoundSettings::SameValues(const SoundSettings& o) const
{
    return std::equal(std::begin(genOn), std::end(genOn), o.genOn) &&
           std::equal(std::begin(freq), std::end(freq), o.freq) &&
           std::equal(std::begin(diff), std::end(diff), o.diff) &&
           std::equal(std::begin(volume), std::end(volume), o.volume) &&
           std::equal(std::begin(side), std::end(side), o.side) &&
           std::equal(std::begin(rangeMin), std::end(rangeMin), o.rangeMin) &&
           std::equal(std::begin(rangeMax), std::end(rangeMax), o.rangeMax);
}

// One-sided: with voice 2 marked here and voices 2 and 3 marked in `o` the answer is false, and
// the other way round it is true.
bool SoundSettings::HasMarksBeyond(const SoundSettings& o) const
{
    for (int v = 0; v < kVoices; ++v)
        if (voiceDirty[v] && !o.voiceDirty[v])
            return true;
    return regen && !o.regen;
}

// What the feeder's thread, the device's notifications and the window exchange. It is held by
// shared_ptr so that a task already posted to the window can keep a weak_ptr and find out that the
// feeder is gone.
struct SoundFeeder::Shared {
    // Under Lock().
    bool stop = false;
    bool opened = false;
    // A count and not a flag, because both blocks may finish before the thread wakes, and each one
    // needs its own refill.
    int done = 0;
    bool lost = false;
    bool idle = false;  // the thread waits with nothing to do, or has returned
    struct Mail {
        bool pending = false;
        SoundSettings settings;
        bool valuesChanged = false;
        bool sequenceChanged = false;
        std::unique_ptr<SequencePlayer> player;  // new, or handed back to be freed
        std::uint64_t generation = 0;
    } mail;
    SoundReport report;
    bool reportPosted = false;
    std::function<void()> news;  // user-interface thread only
    IThreadService* threads = nullptr;

    // Holds plain pointers, so the list is touched only under Lock(), and the destructor takes its
    // entry out before the object goes.
    static std::vector<Shared*>& Live()
    {
        static std::vector<Shared*> live;
        return live;
    }
};

SoundFeeder::SoundFeeder(std::function<bool()> may)
    : m_engine(std::move(may)), m_shared(std::make_shared<Shared>())
{
    m_shared->threads = CurrentServices().threads;
    std::lock_guard<std::mutex> lock(Lock());
    Shared::Live().push_back(m_shared.get());
}

// The thread is joined first, since it uses the engine and the shared state until it returns. The
// final notify lets WaitUntilIdle look again at a list that no longer has this feeder in it.
SoundFeeder::~SoundFeeder()
{
    int count = 0;
    SoundStep ignored[8];
    Stop(ignored, count, 8);
    std::lock_guard<std::mutex> lock(Lock());
    auto& live = Shared::Live();
    live.erase(std::remove(live.begin(), live.end(), m_shared.get()), live.end());
    m_shared->news = nullptr;
    Changed().notify_all();
}

// The engine and the player are filled without the lock because the thread does not exist yet;
// once it runs they belong to it, and later changes go through Publish. On failure the feeder is
// marked idle, or WaitUntilIdle would wait for a thread that never came.
bool SoundFeeder::Start(const SoundSettings& settings, std::unique_ptr<SequencePlayer> sequence,
                        std::function<void()> news)
{
    settings.PutValues(m_engine);
    m_engine.ResetVoicesForPlay();
    m_player = std::move(sequence);
    m_shared->news = std::move(news);
    IThreadService* threads = m_shared->threads;
    if (!threads || !threads->StartThread(m_thread, [this] { Run(); })) {
        std::lock_guard<std::mutex> lock(Lock());
        m_shared->idle = true;
        Changed().notify_all();
        return false;
    }
    return true;
}

// Leaves the newest settings for the thread to pick up before its next block. Several calls may
// fall between two blocks: if publications 4 and 5 both come before the pick-up, the thread takes
// the values of 5, the marks of both, and generation 5.
void SoundFeeder::Publish(const SoundSettings& settings, bool valuesChanged, bool sequenceChanged,
                          std::unique_ptr<SequencePlayer> player)
{
    // Declared outside the locked scope so that the old player is destroyed after the lock is
    // released. It is either one the thread handed back or one it never picked up.
    std::unique_ptr<SequencePlayer> retired;
    {
        std::lock_guard<std::mutex> lock(Lock());
        Shared::Mail& mail = m_shared->mail;
        // Marks add up until the feeder takes them; values are the newest.
        const SoundSettings before = mail.pending ? mail.settings : SoundSettings{};
        mail.settings = settings;
        for (int v = 0; v < kVoices; ++v)
            mail.settings.voiceDirty[v] |= before.voiceDirty[v];
        mail.settings.regen |= before.regen;
        // Stays true until the pick-up: a call that changes only marks must not hide a value
        // change still waiting.
        mail.valuesChanged = valuesChanged || (mail.pending && mail.valuesChanged);
        // A null player with this flag set is a real message: it ends the sequence. Without the
        // flag the argument is ignored.
        if (sequenceChanged) {
            retired = std::move(mail.player);
            mail.player = std::move(player);
        }
        mail.sequenceChanged = sequenceChanged || (mail.pending && mail.sequenceChanged);
        mail.generation = ++m_published;
        mail.pending = true;
    }
}

// Emptying the report and clearing reportPosted under one lock means that a change made afterwards
// posts a task of its own, so no news is left lying.
SoundReport SoundFeeder::TakeReport()
{
    std::lock_guard<std::mutex> lock(Lock());
    SoundReport report = m_shared->report;
    m_shared->report = SoundReport{};
    m_shared->reportPosted = false;
    return report;
}

// Does nothing if no thread was started or it has been joined already. After the join the failure
// list can be read without the lock; entries beyond `capacity` are dropped.
void SoundFeeder::Stop(SoundStep* failed, int& count, int capacity)
{
    if (!m_thread.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(Lock());
        m_shared->stop = true;
        m_shared->idle = false;
    }
    Changed().notify_all();
    m_thread.join();
    for (int i = 0; i < m_failedCount && count < capacity; ++i)
        failed[count++] = m_failed[i];
    m_failedCount = 0;
}

void SoundFeeder::WaitUntilIdle()
{
    std::unique_lock<std::mutex> lock(Lock());
    Changed().wait(lock, [] {
        for (const Shared* s : Shared::Live())
            if (!s->idle)
                return false;
        return true;
    });
}

// Only notes what happened and wakes the thread; the waveOut calls that follow are made there.
// Other messages, such as the one for closing, change nothing and wake nobody.
void SoundFeeder::OnWaveOut(UINT msg, HWAVEOUT, WAVEHDR*)
{
    {
        std::lock_guard<std::mutex> lock(Lock());
        if (msg == MM_WOM_OPEN)
            m_shared->opened = true;
        else if (msg == MM_WOM_DONE)
            ++m_shared->done;
        else if (msg == MM_WOM_LOST)
            m_shared->lost = true;
        else
            return;
        // Cleared together with the news, so that WaitUntilIdle cannot see the feeder as idle
        // between the notification and the moment its thread wakes.
        m_shared->idle = false;
    }
    Changed().notify_all();
}

void SoundFeeder::Failed(SoundStep step)
{
    if (m_failedCount < static_cast<int>(std::size(m_failed)))
        m_failed[m_failedCount++] = step;
}

// `change` runs under Lock(), which is not recursive, so it must be short and must not call
// anything that takes the lock.
void SoundFeeder::Report(const std::function<void(SoundReport&)>& change)
{
    bool post = false;
    {
        std::lock_guard<std::mutex> lock(Lock());
        change(m_shared->report);
        post = !m_shared->reportPosted;
        m_shared->reportPosted = true;
    }
    // One task at a time: the window takes everything that waits by then.
    if (post && m_shared->threads) {
        std::weak_ptr<Shared> weak = m_shared;
        m_shared->threads->PostToUiThread([weak] {
            std::function<void()> news;
            if (auto shared = weak.lock()) {
                std::lock_guard<std::mutex> lock(Lock());
                news = shared->news;
            }
            // Called after the lock is released, because TakeReport needs the same lock.
            if (news)
                news();
        });
    }
}

// Returns false once a stop is asked for, even if finished blocks are waiting too: the stop comes
// before another refill.
bool SoundFeeder::WaitForWork()
{
    std::unique_lock<std::mutex> lock(Lock());
    const auto work = [this] { return m_shared->stop || m_shared->done > 0 || m_shared->lost; };
    if (!work()) {
        m_shared->idle = true;
        Changed().notify_all();
        Changed().wait(lock, work);
    }
    m_shared->idle = false;
    return !m_shared->stop;
}

void SoundFeeder::Run()
{
    const bool opened = Open();
    if (opened) {
        // The device says it is open before anything is queued; one on a
        // server may say instead that the server was never reached.
        std::unique_lock<std::mutex> lock(Lock());
        const auto ready = [this] { return m_shared->stop || m_shared->opened || m_shared->lost; };
        if (!ready()) {
            m_shared->idle = true;
            Changed().notify_all();
            Changed().wait(lock, ready);
        }
        m_shared->idle = false;
    }
    bool stopping = false, unreached = false;
    {
        std::lock_guard<std::mutex> lock(Lock());
        stopping = m_shared->stop;
        // Counts only if the loss came without an open. A device that opened and was then lost
        // goes on to the normal path, and the loop reports the loss.
        unreached = opened && !m_shared->opened && m_shared->lost;
    }
    if (!opened) {
        Report([](SoundReport& r) { r.openFailed = true; });
    } else if (unreached && !stopping) {
        // Nothing was queued: the device goes as if it had never opened.
        if (waveOutClose(m_device) != MMSYSERR_NOERROR)
            Failed(SoundStep::Close);
        m_device = nullptr;
        Report([](SoundReport& r) { r.openFailed = true; });
    } else if (stopping) {
        if (waveOutClose(m_device) != MMSYSERR_NOERROR)
            Failed(SoundStep::Close);
    } else if (!QueueFirstBlocks()) {
        // QueueFirstBlocks has already closed the device by now, so this only passes on what
        // failed.
        Teardown(false);
    } else {
        Report([](SoundReport& r) { r.opened = true; });
        bool lostReported = false;
        for (;;) {
            if (!WaitForWork()) {
                Teardown(true);
                break;
            }
            bool done = false, lost = false;
            {
                std::lock_guard<std::mutex> lock(Lock());
                if (m_shared->done > 0) {
                    // One event per turn, finished blocks before a loss: with done at 2 and lost
                    // set, two turns handle the blocks and the third the loss. The count goes down
                    // even after a loss, otherwise WaitForWork would return at once for ever.
                    --m_shared->done;
                    done = true;
                } else {
                    lost = m_shared->lost;
                    m_shared->lost = false;
                }
            }
            // After a loss the device keeps its blocks until the stop.
            if (done && !lostReported && !Refill()) {
                Teardown(false);
                break;
            }
            if (lost && !lostReported) {
                lostReported = true;
                Report([](SoundReport& r) { r.lost = true; });
            }
        }
    }
    // Freed last, because the queued headers point straight into these buffers.
    m_engine.FreeBlock(0);
    m_engine.FreeBlock(1);
    m_engine.FreeTables();
    std::lock_guard<std::mutex> lock(Lock());
    m_shared->idle = true;
    Changed().notify_all();
}

// Success here only means the request was accepted; Run still waits for MM_WOM_OPEN, which arrives
// in OnWaveOut.
bool SoundFeeder::Open()
{
    if (waveOutOpen(&m_device, WAVE_MAPPER, &kFormat, this, CALLBACK_FUNCTION) == MMSYSERR_NOERROR)
        return true;
    m_device = nullptr;
    return false;
}

// Mail is taken first so that new settings or a new player already count for this block; then the
// player sets up the engine, and the engine mixes. The report leaves as soon as the block is
// mixed, before it is heard.
void SoundFeeder::MixNext(int i)
{
    TakeMail();
    if (m_player) {
        const BlockChange change = m_player->BeforeBlock(m_engine);
        // Once the sequence has ended the player stays, but the block is reported as not belonging
        // to it and the engine keeps its last values.
        m_rangesChanged = m_rangesChanged || (!change.ended && change.rangesChanged);
        if (!change.ended) {
            SoundReport& r = m_pendingBlock;
            r.sequenceBlock = true;
            r.settings = m_player->Settings();
            // The text is built only when the step changes, not for each block of a long step.
            if (r.step != m_player->Step()) {
                r.step = m_player->Step();
                const std::string text = m_player->StepText();
                std::snprintf(r.stepText, sizeof r.stepText, "%s", text.c_str());
            }
        } else {
            m_pendingBlock.sequenceBlock = false;
        }
    } else {
        m_pendingBlock.sequenceBlock = false;
    }
    m_engine.MixBlock(m_engine.m_mixBuf[i]);
    m_pendingBlock.engine.Take(m_engine);
    m_pendingBlock.generation = m_taken;
    const bool ranges = m_rangesChanged;
    m_rangesChanged = false;
    Report([this, ranges](SoundReport& r) {
        r.block = true;
        r.generation = m_pendingBlock.generation;
        r.engine = m_pendingBlock.engine;
        r.sequenceBlock = m_pendingBlock.sequenceBlock;
        // The other fields describe the newest block, but this one adds up: if block 0 changed the
        // ranges and block 1 did not, a window that takes both at once must still hear of it.
        r.rangesChanged = r.rangesChanged || ranges;
        r.settings = m_pendingBlock.settings;
        r.step = m_pendingBlock.step;
        std::memcpy(r.stepText, m_pendingBlock.stepText, sizeof r.stepText);
    });
}

void SoundFeeder::TakeMail()
{
    Shared::Mail mail;
    {
        std::lock_guard<std::mutex> lock(Lock());
        Shared::Mail& waiting = m_shared->mail;
        if (!waiting.pending)
            return;
        mail.settings = waiting.settings;
        mail.valuesChanged = waiting.valuesChanged;
        mail.sequenceChanged = waiting.sequenceChanged;
        mail.generation = waiting.generation;
        // The replaced player goes back to be freed by the window's thread.
        if (waiting.sequenceChanged) {
            std::swap(m_player, waiting.player);
            // Forces the text to be rebuilt: the old and the new player may both be at step 0, and
            // the comparison in MixNext would then keep the old text.
            m_pendingBlock.step = -1;
        }
        waiting.pending = false;
        waiting.valuesChanged = waiting.sequenceChanged = false;
    }
    // When only marks were sent, the engine keeps its own values, which a running sequence may
    // have moved on since the window copied them.
    if (mail.valuesChanged)
        mail.settings.PutValues(m_engine);
    for (int v = 0; v < kVoices; ++v)
        m_engine.m_voiceDirty[v] |= mail.settings.voiceDirty[v];
    m_engine.m_regen |= mail.settings.regen;
    m_taken = mail.generation;
}

// Mixes both blocks before writing either, so the second is ready to follow the first without a
// gap. Each failing path closes the device before returning false.
bool SoundFeeder::QueueFirstBlocks()
{
    if (!m_engine.AllocateBlock(0)) {
        Failed(SoundStep::Memory);
        if (waveOutClose(m_device) != MMSYSERR_NOERROR)
            Failed(SoundStep::Close);
        m_device = nullptr;
        return false;
    }
    if (!m_engine.AllocateBlock(1)) {
        if (waveOutClose(m_device) != MMSYSERR_NOERROR)
            Failed(SoundStep::Close);
        m_device = nullptr;
        m_engine.FreeBlock(0);
        Failed(SoundStep::Memory);
        return false;
    }
    // Taken before the voices are rebuilt, so that they start from the newest settings; MixNext
    // looks again for later mail.
    TakeMail();
    m_engine.RebuildVoices(1);
    MixNext(0);
    MixNext(1);
    for (int i = 0; i < 2; ++i) {
        m_hdr[i].lpData = reinterpret_cast<char*>(m_engine.m_mixBuf[i].get());
        m_hdr[i].dwBufferLength = kBlockBytes;
        m_hdr[i].dwFlags = 0;
        m_hdr[i].dwLoops = 0;
    }
    bool ok = false;
    if (Prepare(0)) {
        if (Prepare(1)) {
            // Block 1 is not queued alone behind a block that failed.
            const bool first = Write(0);
            const bool second = first && Write(1);
            ok = second;
            // A block still queued cannot be unprepared, so block 0 has to be handed back first.
            if (first && !second)
                Reset();  // hands block 0 back; its notification is ignored
            if (!ok)
                Unprepare(1);
        }
        if (!ok)
            Unprepare(0);
    }
    if (!ok) {
        CloseDevice();
        return false;
    }
    m_next = 0;
    return true;
}

// Swaps the two buffers: while block i is mixed again the device plays block j, so this must
// finish within one block's length. The index goes 0, 1, 0, 1 through j = 1 - i.
bool SoundFeeder::Refill()
{
    // Blocks finish in the order they were queued.
    const int i = m_next;
    const int j = 1 - i;
    if (!Unprepare(i)) {
        Reset();
        Unprepare(0);
        Unprepare(1);
        CloseDevice();
        return false;
    }
    MixNext(i);
    // The finished block left its done flag here; waveOutPrepareHeader expects the flags cleared.
    m_hdr[i].dwFlags = 0;
    if (!Prepare(i) || !Write(i)) {
        Reset();
        Unprepare(j);
        CloseDevice();
        return false;
    }
    m_next = j;
    return true;
}

// When stopping, the order is fixed: reset returns the blocks, then they can be unprepared, and
// then the device can be closed. Earlier failures are cleared so that Stop hands over only those
// of this shutdown.
void SoundFeeder::Teardown(bool stopping)
{
    if (stopping) {
        m_failedCount = 0;
        Reset();
        Unprepare(0);
        Unprepare(1);
        CloseDevice();
        return;
    }
    // The device is closed already; the window reports what failed.
    const int count = m_failedCount;
    SoundStep failed[8];
    std::copy(m_failed, m_failed + count, failed);
    // Emptied because the report now carries these failures; a later Stop would otherwise give
    // them to the window a second time.
    m_failedCount = 0;
    Report([&](SoundReport& r) {
        r.ended = true;
        // Appends to what the report already holds, as the window may not have taken it yet, and
        // stops at 8 entries.
        for (int k = 0; k < count && r.failedCount < 8; ++k)
            r.failed[r.failedCount++] = failed[k];
    });
}

bool SoundFeeder::Prepare(int i)
{
    if (waveOutPrepareHeader(m_device, &m_hdr[i], kWaveHeaderSize) == MMSYSERR_NOERROR)
        return true;
    Failed(SoundStep::Prepare);
    return false;
}

bool SoundFeeder::Unprepare(int i)
{
    if (waveOutUnprepareHeader(m_device, &m_hdr[i], kWaveHeaderSize) == MMSYSERR_NOERROR)
        return true;
    Failed(SoundStep::Unprepare);
    return false;
}

bool SoundFeeder::Write(int i)
{
    if (waveOutWrite(m_device, &m_hdr[i], kWaveHeaderSize) == MMSYSERR_NOERROR)
        return true;
    Failed(SoundStep::Write);
    return false;
}

// Makes the device give back whatever is queued. The notifications this causes are not acted on,
// since the callers go on to close the device.
bool SoundFeeder::Reset()
{
    if (waveOutReset(m_device) == MMSYSERR_NOERROR)
        return true;
    Failed(SoundStep::Reset);
    return false;
}

bool SoundFeeder::CloseDevice()
{
    const bool closed = waveOutClose(m_device) == MMSYSERR_NOERROR;
    if (!closed)
        Failed(SoundStep::Close);
    // Forgotten even when closing failed: the failure is recorded, and the close is not tried
    // again.
    m_device = nullptr;
    return closed;
}

}  // namespace sylmor
