// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/PulseWaveOut.h"

#include <pulse/pulseaudio.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <algorithm>
#include <array>
#include <cstring>

#include "platform/Wnd.h"
#include "platform/detail/FixedQueue.h"
#include "platform/detail/WaveBlockQueue.h"
#include "platform/qt/QtSupport.h"

namespace sylmor::platform::qt {
namespace {

// The stream's buffer in the server holds about a second, so two queued
// half-second blocks both go there at once. The server's device reads up to
// kReadAheadUsec ahead of what is heard, and wakes about as often: a longer
// read-ahead costs the server less. A block counts as played kDoneLeadUsec
// before its last frame is heard (the device has mostly read it by then), so
// the program may stall for half a second less the difference of the two
// (0.4 s is the aim) without a gap, and a change is heard that much later.
constexpr pa_usec_t kBufferUsec = 1100000;
constexpr pa_usec_t kReadAheadUsec = 200000;
constexpr pa_usec_t kDoneLeadUsec = 100000;
// A server that takes a connection but does not answer.
constexpr pa_usec_t kConnectTimeoutUsec = 2000000;
// Queued sound that is not heard to move on for this long means the server or
// its device has stopped.
constexpr pa_usec_t kStallUsec = 1500000;
// A block's end is looked for this long after it should have been heard.
// While sound is queued the server is asked where it is at least every
// kRetryUsec, so a stall is seen whether or not a block is due.
constexpr pa_usec_t kCheckSlackUsec = 500;
constexpr pa_usec_t kRetryUsec = 250000;
// A timer this late means the program itself was stopped, which says
// nothing about the server.
constexpr pa_usec_t kLateUsec = 250000;

class LoopLock {
public:
    explicit LoopLock(pa_threaded_mainloop* loop) : m_loop(loop)
    {
        pa_threaded_mainloop_lock(m_loop);
    }
    ~LoopLock() { pa_threaded_mainloop_unlock(m_loop); }
    LoopLock(const LoopLock&) = delete;
    LoopLock& operator=(const LoopLock&) = delete;

private:
    pa_threaded_mainloop* m_loop;
};

}  // namespace

// Everything below the lock of the device's main loop is shared between the
// thread that calls the service (with a window to notify, the user-interface
// thread and its wake-up notifier) and libpulse's thread (its callbacks, which
// run with the lock held). A client is told from libpulse's thread at once.
class PulseWaveOutService::Device : public WaveOutDevice {
public:
    Device(WaveOutNotify notify, const pa_sample_spec& spec) : m_notify(notify), m_spec(spec) {}
    ~Device() override { Disconnect(); }
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    // Starts connecting to the server and opening a stream. A window's
    // device waits for both; a client's returns at once and is told
    // MM_WOM_OPEN, or MM_WOM_LOST if the server never gets that far.
    MMRESULT Connect();

    MMRESULT Prepare(WAVEHDR* header, UINT size)
    {
        LoopLock lock(m_loop);
        return m_queue.Prepare(header, size);
    }
    MMRESULT Unprepare(WAVEHDR* header, UINT size)
    {
        LoopLock lock(m_loop);
        return m_queue.Unprepare(header, size);
    }
    MMRESULT Write(WAVEHDR* header, UINT size)
    {
        LoopLock lock(m_loop);
        const MMRESULT r = m_queue.Write(header, size);
        if (r == MMSYSERR_NOERROR)
            Send();
        return r;
    }
    // Drops what the server holds, on a new stream, and hands every block back.
    MMRESULT Reset();
    bool Busy()
    {
        LoopLock lock(m_loop);
        return !m_queue.Empty();
    }

private:
    bool NewStream();
    void DropStream();
    void Disconnect();
    void Reached();
    void Unreached();

    // libpulse's thread, or a caller holding the lock.
    void Send();
    bool Pending() const { return !m_ends.Empty() || m_sentOfNext > 0; }
    void Check(const pa_timing_info& timing);
    void Ask();
    void Finish(std::int64_t position);
    void ScheduleFrom(std::int64_t position);
    void Schedule(pa_usec_t delay);
    void MarkLost();
    void Wake();
    static void OnContextState(pa_context* context, void* self);
    static void OnStreamState(pa_stream* stream, void* self);
    static void OnWritable(pa_stream* stream, std::size_t bytes, void* self);
    static void OnUnderflow(pa_stream* stream, void* self);
    static void OnTiming(pa_stream* stream, int success, void* self);
    static void OnTimer(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self);

    // The user-interface thread, when libpulse's has news; for a client,
    // libpulse's thread with the lock held.
    void OnWake();
    void TakeNews(std::array<WAVEHDR*, detail::WaveBlockQueue::kCapacity>& heard, std::size_t& n,
                  bool& lost);
    void Post(UINT msg, WAVEHDR* header);

    WaveOutNotify m_notify;
    pa_sample_spec m_spec;
    pa_threaded_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;
    pa_stream* m_stream = nullptr;
    pa_time_event* m_timer = nullptr;
    int m_wakeFd = -1;
    std::unique_ptr<QSocketNotifier> m_wakeNotifier;

    detail::WaveBlockQueue m_queue;
    // Blocks at the front of the queue that count as played and are waiting
    // for the user-interface thread to report them.
    std::size_t m_heardBlocks = 0;
    // The stream position where each block sent in full and not yet played
    // counts as played (kDoneLeadUsec before its end); the blocks after them
    // are not sent yet, the first one perhaps in part.
    detail::FixedQueue<std::int64_t, detail::WaveBlockQueue::kCapacity> m_ends;
    std::size_t m_sentOfNext = 0;
    std::int64_t m_sent = 0;  // bytes on the current stream
    // Where the listener is on it, as the server last said, and when; the
    // position goes on from there at the stream's rate while it plays.
    std::int64_t m_heard = 0;
    pa_usec_t m_heardAt = 0;
    bool m_positionKnown = false;
    bool m_playing = false;
    pa_usec_t m_lastMove = 0;     // when m_heard last grew, or sound was first pending
    bool m_asking = false;        // a timing question is unanswered
    pa_usec_t m_askedAt = 0;      // and since when, on this clock
    pa_usec_t m_askedAtWall = 0;  // and on the wall clock the server stamps its answer with
    pa_usec_t m_timerDue = 0;     // 0: the timer is not set
    int m_unasked = 0;            // blocks sent since the last question
    bool m_connecting = false;
    bool m_connectFailed = false;
    bool m_lost = false;
    bool m_lostReported = false;
};

MMRESULT PulseWaveOutService::Device::Connect()
{
    if (m_notify.Window()) {
        m_wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (m_wakeFd < 0)
            return MMSYSERR_NOMEM;
        m_wakeNotifier = std::make_unique<QSocketNotifier>(m_wakeFd, QSocketNotifier::Read);
        if (!Connected(QObject::connect(m_wakeNotifier.get(), &QSocketNotifier::activated,
                                        m_wakeNotifier.get(), [this] { OnWake(); }),
                       "the wave output's wake-up"))
            return MMSYSERR_ERROR;
    }

    m_loop = pa_threaded_mainloop_new();
    if (!m_loop)
        return MMSYSERR_NOMEM;
    if (pa_threaded_mainloop_start(m_loop) < 0)
        return MMSYSERR_ERROR;
    LoopLock lock(m_loop);
    const QByteArray name = QCoreApplication::applicationName().toUtf8();
    m_context = pa_context_new(pa_threaded_mainloop_get_api(m_loop),
                               name.isEmpty() ? "wave output" : name.constData());
    if (!m_context)
        return MMSYSERR_NOMEM;
    pa_context_set_state_callback(m_context, OnContextState, this);
    // Never start a server of its own: the user's is the one to play on.
    if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        return MMSYSERR_NODRIVER;
    m_connecting = true;
    m_timer =
        pa_context_rttime_new(m_context, pa_rtclock_now() + kConnectTimeoutUsec, OnTimer, this);
    if (m_notify.Client())
        return MMSYSERR_NOERROR;
    while (m_connecting)
        pa_threaded_mainloop_wait(m_loop);
    return m_connectFailed ? MMSYSERR_NODRIVER : MMSYSERR_NOERROR;
}

void PulseWaveOutService::Device::Reached()
{
    m_connecting = false;
    pa_context_rttime_restart(m_context, m_timer, PA_USEC_INVALID);
    m_timerDue = 0;
    pa_threaded_mainloop_signal(m_loop, 0);
    if (m_notify.Client())
        Post(MM_WOM_OPEN, nullptr);
    Send();  // what was written meanwhile
}

// No device to play on, none that takes the format, or no answer in time.
void PulseWaveOutService::Device::Unreached()
{
    m_connecting = false;
    m_connectFailed = true;
    pa_context_rttime_restart(m_context, m_timer, PA_USEC_INVALID);
    pa_threaded_mainloop_signal(m_loop, 0);
    if (m_notify.Client())
        MarkLost();  // a window's device is refused by Open instead
}

bool PulseWaveOutService::Device::NewStream()
{
    m_stream = pa_stream_new(m_context, "playback", &m_spec, nullptr);
    if (!m_stream)
        return false;
    pa_stream_set_state_callback(m_stream, OnStreamState, this);
    pa_stream_set_write_callback(m_stream, OnWritable, this);
    pa_stream_set_underflow_callback(m_stream, OnUnderflow, this);
    // The device reads tlength - 2 * minreq ahead when latency is not adjusted.
    pa_buffer_attr attr;
    attr.maxlength = static_cast<std::uint32_t>(-1);
    attr.tlength = static_cast<std::uint32_t>(pa_usec_to_bytes(kBufferUsec, &m_spec));
    attr.minreq =
        static_cast<std::uint32_t>(pa_usec_to_bytes((kBufferUsec - kReadAheadUsec) / 2, &m_spec));
    attr.prebuf = static_cast<std::uint32_t>(pa_frame_size(&m_spec));  // play what there is
    attr.fragsize = static_cast<std::uint32_t>(-1);
    m_sent = m_heard = 0;
    m_positionKnown = m_playing = false;
    m_sentOfNext = 0;
    m_ends.Clear();
    m_asking = false;
    return pa_stream_connect_playback(m_stream, nullptr, &attr, PA_STREAM_NOFLAGS, nullptr,
                                      nullptr) == 0;
}

void PulseWaveOutService::Device::DropStream()
{
    if (!m_stream)
        return;
    pa_stream_set_state_callback(m_stream, nullptr, nullptr);
    pa_stream_set_write_callback(m_stream, nullptr, nullptr);
    pa_stream_set_underflow_callback(m_stream, nullptr, nullptr);
    pa_stream_disconnect(m_stream);
    pa_stream_unref(m_stream);
    m_stream = nullptr;
}

void PulseWaveOutService::Device::Disconnect()
{
    if (m_loop) {
        {
            LoopLock lock(m_loop);
            DropStream();
            if (m_timer)
                pa_threaded_mainloop_get_api(m_loop)->time_free(m_timer);
            m_timer = nullptr;
            if (m_context) {
                pa_context_set_state_callback(m_context, nullptr, nullptr);
                pa_context_disconnect(m_context);
                pa_context_unref(m_context);
                m_context = nullptr;
            }
        }
        pa_threaded_mainloop_stop(m_loop);
        pa_threaded_mainloop_free(m_loop);
        m_loop = nullptr;
    }
    m_wakeNotifier.reset();
    if (m_wakeFd >= 0)
        close(m_wakeFd);
    m_wakeFd = -1;
}

MMRESULT PulseWaveOutService::Device::Reset()
{
    std::array<WAVEHDR*, detail::WaveBlockQueue::kCapacity> back;
    std::size_t count = 0;
    {
        LoopLock lock(m_loop);
        // While the server is still being reached there is no stream yet,
        // or the one being opened takes what comes.
        if (m_stream && !m_connecting) {
            DropStream();
            if (!m_lost && !NewStream())
                MarkLost();
        }
        m_heardBlocks = 0;
        m_sentOfNext = 0;
        m_ends.Clear();
        while (WAVEHDR* header = m_queue.FinishFront())
            back[count++] = header;
    }
    for (std::size_t i = 0; i < count; ++i)
        Post(MM_WOM_DONE, back[i]);
    return MMSYSERR_NOERROR;
}

void PulseWaveOutService::Device::Send()
{
    if (m_lost || !m_stream || pa_stream_get_state(m_stream) != PA_STREAM_READY)
        return;
    std::size_t room = pa_stream_writable_size(m_stream);
    bool wrote = false;
    for (std::size_t next = m_heardBlocks + m_ends.Size(); next < m_queue.Size() && room > 0;) {
        const WAVEHDR* header = m_queue.At(next);
        const std::size_t left = header->dwBufferLength - m_sentOfNext;
        if (left > 0) {
            // The server's own memory, so the block is copied only once.
            void* data = nullptr;
            std::size_t n = std::min(left, room);
            if (pa_stream_begin_write(m_stream, &data, &n) < 0 || !data)
                return;
            n = std::min({n, left, room});
            std::memcpy(data, header->lpData + m_sentOfNext, n);
            if (pa_stream_write(m_stream, data, n, nullptr, 0, PA_SEEK_RELATIVE) < 0)
                return;
            m_sentOfNext += n;
            m_sent += static_cast<std::int64_t>(n);
            room -= n;
            wrote = true;
        }
        if (m_sentOfNext == header->dwBufferLength) {
            if (m_ends.Empty())
                m_lastMove = pa_rtclock_now();
            // Never before the block's middle, so ends stay in order for
            // blocks of any length.
            const std::int64_t lead =
                std::min(static_cast<std::int64_t>(pa_usec_to_bytes(kDoneLeadUsec, &m_spec)),
                         static_cast<std::int64_t>(header->dwBufferLength / 2));
            m_ends.PushBack(m_sent - lead);  // room for every block the queue holds
            m_sentOfNext = 0;
            ++next;
        }
    }
    if (wrote && m_timerDue == 0)
        Schedule(kRetryUsec);
    // The question goes with the data, so the server wakes once for both;
    // while the position runs on as reported, with every other block.
    if (wrote && (++m_unasked >= 2 || !m_playing || !m_positionKnown))
        Ask();
}

void PulseWaveOutService::Device::Schedule(pa_usec_t delay)
{
    m_timerDue = pa_rtclock_now() + delay;
    pa_context_rttime_restart(m_context, m_timer, m_timerDue);
}

void PulseWaveOutService::Device::Ask()
{
    if (m_asking || m_lost || !m_stream || pa_stream_get_state(m_stream) != PA_STREAM_READY)
        return;
    if (pa_operation* op = pa_stream_update_timing_info(m_stream, OnTiming, this)) {
        m_asking = true;
        m_unasked = 0;
        m_askedAt = pa_rtclock_now();
        timeval wall;
        m_askedAtWall = pa_timeval_load(pa_gettimeofday(&wall));
        pa_operation_unref(op);
    }
}

void PulseWaveOutService::Device::Check(const pa_timing_info& timing)
{
    const bool pending = Pending();
    // What the device has read, less what it holds unplayed: where the
    // listener is, in the stream. It is behind the stream's start while the
    // device still plays what it had before.
    const std::int64_t read = timing.read_index;
    const std::int64_t position =
        read - static_cast<std::int64_t>(pa_usec_to_bytes(timing.sink_usec, &m_spec));
    const pa_usec_t now = pa_rtclock_now();
    // How long the server took to answer, by its own stamp when the clocks
    // agree: an answer that waited in the program while it was stopped is
    // not the server's delay, and one the server held is, even if the
    // position has moved on by the time it comes.
    const pa_usec_t stamped = pa_timeval_load(&timing.timestamp);
    const pa_usec_t held = timing.synchronized_clocks
                               ? (stamped > m_askedAtWall ? stamped - m_askedAtWall : 0)
                               : now - m_askedAt;
    const bool moved = !m_positionKnown || position > m_heard;
    if (moved) {
        m_heard = position;
        m_heardAt = now;
        m_positionKnown = true;
    }
    m_playing = timing.playing != 0;
    // Once the stream has run out, everything read is out of the device
    // within its latency; the device's clock alone would not say so.
    Finish(m_playing ? m_heard : std::max(m_heard, read));
    if (pending && (held >= kStallUsec || (!moved && now - m_lastMove >= kStallUsec))) {
        MarkLost();
        return;
    }
    if (moved)
        m_lastMove = now;
    if (Pending())
        ScheduleFrom(m_heard);
}

void PulseWaveOutService::Device::Finish(std::int64_t position)
{
    bool finished = false;
    while (!m_ends.Empty() && m_ends.Front() <= position) {
        m_ends.PopFront();
        ++m_heardBlocks;
        finished = true;
    }
    if (finished)
        Wake();
}

void PulseWaveOutService::Device::ScheduleFrom(std::int64_t position)
{
    if (m_ends.Empty()) {
        Schedule(kRetryUsec);
        return;
    }
    const pa_usec_t due = pa_bytes_to_usec(
        static_cast<std::uint64_t>(std::max<std::int64_t>(m_ends.Front() - position, 0)), &m_spec);
    Schedule(std::min(due + kCheckSlackUsec, kRetryUsec));
}

void PulseWaveOutService::Device::MarkLost()
{
    if (m_lost)
        return;
    m_lost = true;
    Wake();
}

void PulseWaveOutService::Device::Wake()
{
    if (m_notify.Client()) {
        std::array<WAVEHDR*, detail::WaveBlockQueue::kCapacity> heard;
        std::size_t n = 0;
        bool lost = false;
        TakeNews(heard, n, lost);
        for (std::size_t i = 0; i < n; ++i)
            Post(MM_WOM_DONE, heard[i]);
        if (lost)
            Post(MM_WOM_LOST, nullptr);
        return;
    }
    const std::uint64_t one = 1;
    // A full counter already means a wake-up is due.
    [[maybe_unused]] const ssize_t written = ::write(m_wakeFd, &one, sizeof one);
}

void PulseWaveOutService::Device::OnContextState(pa_context* context, void* self)
{
    auto* d = static_cast<Device*>(self);
    const pa_context_state_t state = pa_context_get_state(context);
    if (!PA_CONTEXT_IS_GOOD(state)) {
        if (d->m_connecting)
            d->Unreached();
        else
            d->MarkLost();
    } else if (state == PA_CONTEXT_READY && d->m_connecting && !d->m_stream && !d->NewStream()) {
        d->Unreached();
    }
}

void PulseWaveOutService::Device::OnStreamState(pa_stream* stream, void* self)
{
    auto* d = static_cast<Device*>(self);
    const pa_stream_state_t state = pa_stream_get_state(stream);
    if (!PA_STREAM_IS_GOOD(state)) {
        if (d->m_connecting)
            d->Unreached();
        else
            d->MarkLost();
    } else if (state == PA_STREAM_READY) {
        if (d->m_connecting)
            d->Reached();
        else
            d->Send();  // a stream made anew by a reset takes what was written meanwhile
    }
}

void PulseWaveOutService::Device::OnWritable(pa_stream*, std::size_t, void* self)
{
    static_cast<Device*>(self)->Send();
}

void PulseWaveOutService::Device::OnUnderflow(pa_stream*, void* self)
{
    // Everything sent has been read: the last of it is heard shortly.
    auto* d = static_cast<Device*>(self);
    d->m_playing = false;
    d->Schedule(kCheckSlackUsec + kReadAheadUsec);
}

void PulseWaveOutService::Device::OnTiming(pa_stream* stream, int success, void* self)
{
    auto* d = static_cast<Device*>(self);
    if (stream != d->m_stream)
        return;
    d->m_asking = false;
    const pa_timing_info* timing = success ? pa_stream_get_timing_info(stream) : nullptr;
    if (timing)
        d->Check(*timing);
    else
        d->Schedule(kRetryUsec);
}

void PulseWaveOutService::Device::OnTimer(pa_mainloop_api*, pa_time_event*, const struct timeval*,
                                          void* self)
{
    auto* d = static_cast<Device*>(self);
    if (d->m_connecting) {
        d->Unreached();
        return;
    }
    const pa_usec_t due = d->m_timerDue;
    d->m_timerDue = 0;
    if (d->m_lost || !d->Pending())
        return;
    const pa_usec_t now = pa_rtclock_now();
    if (now > due + kLateUsec) {
        // The program was stopped: the server's stillness is judged afresh.
        d->m_lastMove = now;
        d->m_askedAt = now;
    } else if (d->m_asking && now - d->m_askedAt >= kStallUsec) {
        d->MarkLost();  // the server has not answered
        return;
    }
    if (d->m_playing && d->m_positionKnown) {
        // Between the server's reports the position runs on at the stream's
        // rate.
        const std::int64_t position = d->m_heard + static_cast<std::int64_t>(pa_usec_to_bytes(
                                                       now - d->m_heardAt, &d->m_spec));
        d->Finish(position);
        d->ScheduleFrom(position);
    } else {
        d->Schedule(kRetryUsec);
    }
    d->Ask();
}

void PulseWaveOutService::Device::OnWake()
{
    std::uint64_t count;
    [[maybe_unused]] const ssize_t read = ::read(m_wakeFd, &count, sizeof count);
    std::array<WAVEHDR*, detail::WaveBlockQueue::kCapacity> heard;
    std::size_t n = 0;
    bool lost = false;
    {
        LoopLock lock(m_loop);
        TakeNews(heard, n, lost);
    }
    for (std::size_t i = 0; i < n; ++i)
        Post(MM_WOM_DONE, heard[i]);
    if (lost)
        Post(MM_WOM_LOST, nullptr);
}

void PulseWaveOutService::Device::TakeNews(
    std::array<WAVEHDR*, detail::WaveBlockQueue::kCapacity>& heard, std::size_t& n, bool& lost)
{
    for (; m_heardBlocks > 0; --m_heardBlocks)
        heard[n++] = m_queue.FinishFront();
    if (m_lost && !m_lostReported)
        lost = m_lostReported = true;
}

void PulseWaveOutService::Device::Post(UINT msg, WAVEHDR* header)
{
    m_notify.Send(msg, this, header);
}

PulseWaveOutService::PulseWaveOutService() = default;
PulseWaveOutService::~PulseWaveOutService() = default;

PulseWaveOutService::Device* PulseWaveOutService::Find(HWAVEOUT device) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_devices.find(device);
    return it == m_devices.end() ? nullptr : it->second.get();
}

MMRESULT PulseWaveOutService::Open(HWAVEOUT* device, UINT deviceId, const WAVEFORMATEX* format,
                                   WaveOutNotify notify, std::uint32_t)
{
    if (!device || !format || !notify.IsSet() || !qApp)
        return MMSYSERR_INVALPARAM;
    if (deviceId != WAVE_MAPPER && deviceId != 0)
        return MMSYSERR_BADDEVICEID;
    if (format->wFormatTag != WAVE_FORMAT_PCM ||
        (format->wBitsPerSample != 16 && format->wBitsPerSample != 8))
        return WAVERR_BADFORMAT;
    pa_sample_spec spec;
    spec.format = format->wBitsPerSample == 16 ? PA_SAMPLE_S16LE : PA_SAMPLE_U8;
    spec.rate = format->nSamplesPerSec;
    spec.channels = static_cast<std::uint8_t>(std::min<unsigned>(format->nChannels, 255));
    if (!pa_sample_spec_valid(&spec) || spec.channels != format->nChannels)
        return WAVERR_BADFORMAT;
    auto opened = std::make_unique<Device>(notify, spec);
    if (MMRESULT r = opened->Connect(); r != MMSYSERR_NOERROR)
        return r;
    HWAVEOUT handle = opened.get();
    if (notify.Window() && !notify.Send(MM_WOM_OPEN, handle, nullptr))
        return MMSYSERR_INVALPARAM;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_devices[handle] = std::move(opened);
    }
    *device = handle;
    return MMSYSERR_NOERROR;
}

MMRESULT PulseWaveOutService::Prepare(HWAVEOUT device, WAVEHDR* header, UINT size)
{
    Device* d = Find(device);
    return d ? d->Prepare(header, size) : MMSYSERR_INVALHANDLE;
}

MMRESULT PulseWaveOutService::Unprepare(HWAVEOUT device, WAVEHDR* header, UINT size)
{
    Device* d = Find(device);
    return d ? d->Unprepare(header, size) : MMSYSERR_INVALHANDLE;
}

MMRESULT PulseWaveOutService::Write(HWAVEOUT device, WAVEHDR* header, UINT size)
{
    Device* d = Find(device);
    return d ? d->Write(header, size) : MMSYSERR_INVALHANDLE;
}

MMRESULT PulseWaveOutService::Reset(HWAVEOUT device)
{
    Device* d = Find(device);
    return d ? d->Reset() : MMSYSERR_INVALHANDLE;
}

MMRESULT PulseWaveOutService::Close(HWAVEOUT device)
{
    Device* d = Find(device);
    if (!d)
        return MMSYSERR_INVALHANDLE;
    if (d->Busy())
        return WAVERR_STILLPLAYING;
    std::unique_ptr<Device> closed;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        closed = std::move(m_devices[device]);
        m_devices.erase(device);
    }
    return MMSYSERR_NOERROR;
}

}  // namespace sylmor::platform::qt
