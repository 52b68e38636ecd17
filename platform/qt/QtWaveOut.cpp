/*
 * Plays PCM blocks on the default audio output behind wave-out style calls, with one Device for
 * each open handle. Write only queues a block; a 40 ms timer copies queued bytes into the audio
 * sink and, once a block has been played, posts MM_WOM_DONE with its header to the window given to
 * Open. The handle is the device's own address, which later calls look up in m_devices. The sample
 * memory is read straight from the caller's header, so it must stay valid until the block is
 * handed back.
 */
#include "platform/qt/QtWaveOut.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QCoreApplication>
#include <QMediaDevices>
#include <QTimer>
#include <algorithm>

#include "platform/Wnd.h"
#include "platform/detail/FixedQueue.h"
#include "platform/detail/WaveBlockQueue.h"
#include "platform/qt/QtSupport.h"

namespace sylmor::platform::qt {

class WaveOutService::Device : public WaveOutDevice {
public:
    // bytesForDuration counts in microseconds, so this is the size of one second: 176400 bytes for
    // 44100 Hz, 16-bit stereo.
    Device(const QAudioDevice& output, const QAudioFormat& format, CWnd* notify)
        : m_sink(output, format),
          m_notify(notify),
          m_bytesPerSecond(format.bytesForDuration(1000000))
    {}

    bool Start()
    {
        // A fifth of a second in the sink lets the pump wake up only every
        // 40 ms and still never leave the sound server short.
        m_sink.setBufferSize(m_bytesPerSecond / 5);
        // The buffer size only counts when set before start(). At 176400 bytes a second it asks
        // for 35280.
        m_out = m_sink.start();
        if (!m_out || m_sink.error() != QAudio::NoError)
            return false;
        if (!Connected(QObject::connect(&m_pump, &QTimer::timeout, &m_pump, [this] { Pump(); }),
                       "the audio pump"))
            return false;
        m_pump.start(40);
        return true;
    }
    void Stop()
    {
        m_pump.stop();
        m_sink.stop();
    }

    detail::WaveBlockQueue queue;

    // Drops what the sink holds and hands every block back.
    bool Reset()
    {
        m_sink.stop();
        m_out = m_sink.start();
        m_writeBlock = m_writeOffset = 0;
        // The restarted sink counts its played time from zero, so the byte count and the block
        // ends must start over too, or later blocks would be reported at the wrong time.
        m_written = 0;
        m_ends.Clear();
        for (WAVEHDR* header : queue.FinishAll())
            Done(header);
        return m_out != nullptr;
    }

private:
    // Posted, not sent, so the window handles it later and cannot call back into the middle of
    // Pump or Reset. The cast to the base class gives the same pointer value that Open handed out
    // as the handle.
    void Done(WAVEHDR* header)
    {
        m_notify->PostMessage(MM_WOM_DONE,
                              reinterpret_cast<WPARAM>(static_cast<WaveOutDevice*>(this)),
                              reinterpret_cast<LPARAM>(header));
    }

    // Each tick first fills the sink from the queue, then hands back the blocks that have been
    // heard.
    void Pump()
    {
        while (m_out && m_writeBlock < queue.Size() && m_sink.bytesFree() > 0) {
            WAVEHDR* header = queue.At(m_writeBlock);
            qint64 left =
                static_cast<qint64>(header->dwBufferLength) - static_cast<qint64>(m_writeOffset);
            if (left > 0) {
                qint64 n = std::min<qint64>(left, m_sink.bytesFree());
                qint64 w = m_out->write(header->lpData + m_writeOffset, n);
                // The sink took nothing, so the offset stays and the next tick goes on from there.
                if (w <= 0)
                    break;
                m_writeOffset += static_cast<std::size_t>(w);
                m_written += w;
                left -= w;
            }
            // After a partial write the loop comes round again for the rest of the same block. A
            // block of length 0 skips the write and ends where the one before it did.
            if (left <= 0) {
                m_ends.PushBack(m_written);  // room for every block the queue can hold
                ++m_writeBlock;
                m_writeOffset = 0;
            }
        }
        // Played time turned into bytes, to compare with m_ends: 250000 microseconds at 176400
        // bytes a second are 44100 bytes.
        const qint64 played = m_sink.processedUSecs() * m_bytesPerSecond / 1000000;
        // An idle sink has run out of data, so what was written counts as played even if rounding
        // leaves the figure just short of the last end.
        while (!m_ends.Empty() &&
               (m_ends.Front() <= played || m_sink.state() == QAudio::IdleState)) {
            m_ends.PopFront();
            // The front block leaves the queue, so the index of the next block to write moves down
            // with it.
            --m_writeBlock;
            if (WAVEHDR* header = queue.FinishFront())
                Done(header);
        }
    }

    QAudioSink m_sink;
    QIODevice* m_out = nullptr;
    QTimer m_pump;
    CWnd* m_notify;
    qint64 m_bytesPerSecond;
    // The blocks before m_writeBlock are written out in full and wait to be heard, and m_ends
    // holds one entry for each of them. Whatever changes one must change the other.
    std::size_t m_writeBlock = 0, m_writeOffset = 0;
    qint64 m_written = 0;
    // Byte count at the end of each block written out.
    detail::FixedQueue<qint64, detail::WaveBlockQueue::kCapacity> m_ends;
};

WaveOutService::WaveOutService() = default;

WaveOutService::~WaveOutService()
{
    // Blocks still queued get no MM_WOM_DONE here.
    for (auto& [handle, device] : m_devices)
        device->Stop();
}

WaveOutService::Device* WaveOutService::Find(HWAVEOUT device) const
{
    auto it = m_devices.find(device);
    return it == m_devices.end() ? nullptr : it->second.get();
}

MMRESULT WaveOutService::Open(HWAVEOUT* device, UINT deviceId, const WAVEFORMATEX* format,
                              CWnd* notify, std::uint32_t)
{
    if (!device || !format || !notify || !qApp)
        return MMSYSERR_INVALPARAM;
    // Only the default output is offered, as the mapper or as device 0.
    if (deviceId != WAVE_MAPPER && deviceId != 0)
        return MMSYSERR_BADDEVICEID;
    if (format->wFormatTag != WAVE_FORMAT_PCM ||
        (format->wBitsPerSample != 16 && format->wBitsPerSample != 8))
        return WAVERR_BADFORMAT;
    QAudioFormat qformat;
    qformat.setSampleRate(static_cast<int>(format->nSamplesPerSec));
    qformat.setChannelCount(format->nChannels);
    qformat.setSampleFormat(format->wBitsPerSample == 16 ? QAudioFormat::Int16
                                                         : QAudioFormat::UInt8);
    QAudioDevice output = QMediaDevices::defaultAudioOutput();
    if (output.isNull())
        return MMSYSERR_NODRIVER;
    if (!output.isFormatSupported(qformat))
        return WAVERR_BADFORMAT;
    auto opened = std::make_unique<Device>(output, qformat, notify);
    if (!opened->Start())
        return MMSYSERR_ERROR;
    HWAVEOUT handle = opened.get();
    // Posted before the device is stored: if the window cannot take the message, the device is
    // stopped and dropped, and the caller's handle is left untouched.
    if (!notify->PostMessage(MM_WOM_OPEN, reinterpret_cast<WPARAM>(handle), 0)) {
        opened->Stop();
        return MMSYSERR_INVALPARAM;
    }
    m_devices[handle] = std::move(opened);
    *device = handle;
    return MMSYSERR_NOERROR;
}

MMRESULT WaveOutService::Prepare(HWAVEOUT device, WAVEHDR* header, UINT size)
{
    Device* d = Find(device);
    return d ? d->queue.Prepare(header, size) : MMSYSERR_INVALHANDLE;
}

MMRESULT WaveOutService::Unprepare(HWAVEOUT device, WAVEHDR* header, UINT size)
{
    Device* d = Find(device);
    return d ? d->queue.Unprepare(header, size) : MMSYSERR_INVALHANDLE;
}

MMRESULT WaveOutService::Write(HWAVEOUT device, WAVEHDR* header, UINT size)
{
    Device* d = Find(device);
    // The sink is not touched here; the pump finds the block on its next tick.
    return d ? d->queue.Write(header, size) : MMSYSERR_INVALHANDLE;
}

MMRESULT WaveOutService::Reset(HWAVEOUT device)
{
    Device* d = Find(device);
    if (!d)
        return MMSYSERR_INVALHANDLE;
    return d->Reset() ? MMSYSERR_NOERROR : MMSYSERR_ERROR;
}

MMRESULT WaveOutService::Close(HWAVEOUT device)
{
    Device* d = Find(device);
    if (!d)
        return MMSYSERR_INVALHANDLE;
    // Blocks not yet handed back keep the device open, so a caller who wants to stop early calls
    // Reset first.
    if (!d->queue.Empty())
        return WAVERR_STILLPLAYING;
    d->Stop();
    m_devices.erase(device);
    return MMSYSERR_NOERROR;
}

}  // namespace sylmor::platform::qt
