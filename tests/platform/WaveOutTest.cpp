// SPDX-License-Identifier: GPL-3.0-or-later
// Wave output: the header rules every device follows, and the double as the
// playback code will meet it.
#include "platform/WaveOut.h"

#include <gtest/gtest.h>

#include "RecordingDialog.h"
#include "platform/Services.h"
#include "platform/detail/WaveBlockQueue.h"
#include "platform/testing/DialogDriver.h"
#include "platform/testing/FakeServices.h"

namespace sylmor::platform::testing {
namespace {

using detail::WaveBlockQueue;

// Checks wave output at three levels: the queue of block headers alone, the waveOut functions over
// a fake device, and the same functions over the real one. A header is prepared, written, finished
// and unprepared in that order, and its flags decide which call is accepted next. The device tests
// run inside a modal dialog, because the open and done notifications are posted to a window and
// show up there only once events are processed. The fake finishes a block when the test says so,
// while the real device is waited for.
TEST(WaveBlockQueue, HeaderFlagsFollowPrepareWriteFinishUnprepare)
{
    WaveBlockQueue queue;
    WAVEHDR a, b;
    EXPECT_EQ(queue.Write(&a, kWaveHeaderSize), WAVERR_UNPREPARED);
    EXPECT_EQ(queue.Prepare(&a, kWaveHeaderSize), MMSYSERR_NOERROR);
    EXPECT_EQ(queue.Prepare(&b, kWaveHeaderSize), MMSYSERR_NOERROR);
    EXPECT_EQ(a.dwFlags, WHDR_PREPARED);
    EXPECT_EQ(queue.Write(&a, kWaveHeaderSize), MMSYSERR_NOERROR);
    // A header can stand in the queue only once; until it is finished it can be neither written
    // again nor unprepared.
    EXPECT_EQ(queue.Write(&a, kWaveHeaderSize), WAVERR_STILLPLAYING);
    EXPECT_EQ(queue.Unprepare(&a, kWaveHeaderSize), WAVERR_STILLPLAYING);
    EXPECT_EQ(queue.Write(&b, kWaveHeaderSize), MMSYSERR_NOERROR);
    EXPECT_EQ(a.dwFlags, WHDR_PREPARED | WHDR_INQUEUE);
    EXPECT_EQ(queue.FinishFront(), &a);  // in queue order
    // Finishing swaps WHDR_INQUEUE for WHDR_DONE and leaves the header prepared, so it could be
    // written again as it is.
    EXPECT_EQ(a.dwFlags, WHDR_PREPARED | WHDR_DONE);
    EXPECT_EQ(queue.Unprepare(&a, kWaveHeaderSize), MMSYSERR_NOERROR);
    // Unprepare clears only its own flag; WHDR_DONE stays.
    EXPECT_EQ(a.dwFlags, WHDR_DONE);
    // Only b is left, since FinishFront has already taken a out.
    EXPECT_EQ(queue.FinishAll(), (std::vector<WAVEHDR*>{&b}));
    EXPECT_EQ(queue.FinishFront(), nullptr);
}

TEST(WaveBlockQueue, KeepsOrderAroundItsFixedRoomAndRefusesBeyondIt)
{
    // Fixed room, so that queueing while playing never allocates.
    WaveBlockQueue queue;
    // One header more than fits, so the last one can be offered to a full queue.
    std::vector<WAVEHDR> headers(WaveBlockQueue::kCapacity + 1);
    for (auto& h : headers)
        queue.Prepare(&h, kWaveHeaderSize);
    for (int round = 0; round < 3; ++round) {
        for (std::size_t i = 0; i < WaveBlockQueue::kCapacity; ++i)
            ASSERT_EQ(queue.Write(&headers[i], kWaveHeaderSize), MMSYSERR_NOERROR) << i;
        EXPECT_EQ(queue.Write(&headers.back(), kWaveHeaderSize), MMSYSERR_NOMEM);
        // The refused header must not be marked as queued, or it would seem to be playing with
        // nothing ever to finish it.
        EXPECT_EQ(headers.back().dwFlags & WHDR_INQUEUE, 0u);
        // Half out and in again, so the next round starts mid-way round the room.
        for (std::size_t i = 0; i < WaveBlockQueue::kCapacity / 2; ++i)
            ASSERT_EQ(queue.FinishFront(), &headers[i]);
        // No new Prepare is needed here, as finished headers are still prepared.
        for (std::size_t i = 0; i < WaveBlockQueue::kCapacity / 2; ++i)
            ASSERT_EQ(queue.Write(&headers[i], kWaveHeaderSize), MMSYSERR_NOERROR);
        // At counts from the front. With room for 8, headers 0 to 3 went out and came back behind
        // 4 to 7, so At(0) is header 4.
        for (std::size_t i = WaveBlockQueue::kCapacity / 2; i < WaveBlockQueue::kCapacity; ++i)
            ASSERT_EQ(queue.At(i - WaveBlockQueue::kCapacity / 2), &headers[i]);
        // Empties the queue; otherwise the next round's first Write would meet a header that is
        // still queued.
        queue.FinishAll();
    }
}

TEST(WaveBlockQueue, RefusesMissingOrShortHeaders)
{
    WaveBlockQueue queue;
    WAVEHDR a;
    EXPECT_EQ(queue.Prepare(nullptr, kWaveHeaderSize), MMSYSERR_INVALPARAM);
    // One byte short is enough for a refusal, and the flags stay untouched.
    EXPECT_EQ(queue.Prepare(&a, kWaveHeaderSize - 1), MMSYSERR_INVALPARAM);
    EXPECT_EQ(a.dwFlags, 0u);
}

TEST(WaveOutFunctions, WithoutAServiceThereIsNoDriver)
{
    // Held in a named variable, so it lasts until the test ends and covers the change on the next
    // line.
    ScopedServices restoreAfterwards(Services{});
    CurrentServices().waveOut = nullptr;
    HWAVEOUT device = nullptr;
    WAVEFORMATEX format;
    EXPECT_EQ(waveOutOpen(&device, WAVE_MAPPER, &format, nullptr, CALLBACK_WINDOW),
              MMSYSERR_NODRIVER);
    // The missing service is noticed before the null handle; with a service in place a null handle
    // gives MMSYSERR_INVALHANDLE instead.
    EXPECT_EQ(waveOutClose(device), MMSYSERR_NODRIVER);
}

// A format whose fields agree with each other: 2 channels of 16 bits make a block of 4 bytes, and
// 44100 x 4 = 176400 bytes a second. Change one field and the dependent ones must follow, or the
// open is refused with WAVERR_BADFORMAT.
WAVEFORMATEX CdFormat()
{
    WAVEFORMATEX f;
    f.nChannels = 2;
    f.nSamplesPerSec = 44100;
    f.wBitsPerSample = 16;
    f.nBlockAlign = 4;
    f.nAvgBytesPerSec = 176400;
    return f;
}

// A window that takes the device's notifications, as the main window will.
struct WaveWindow : RecordingDialog {
    WaveWindow() : RecordingDialog(SmallTemplate()) {}
    // Message and lParam in order of arrival. For MM_WOM_DONE the lParam is the address of the
    // finished header, which is how the tests tell the blocks apart.
    std::vector<std::pair<UINT, LPARAM>> wave;
    LRESULT DefWindowProc(UINT msg, WPARAM w, LPARAM l) override
    {
        // Other messages are not recorded, so the list holds one entry for an open and one for
        // each block done. Recording does not swallow the message; the base class still gets it.
        if (msg == MM_WOM_OPEN || msg == MM_WOM_DONE)
            wave.emplace_back(msg, l);
        return RecordingDialog::DefWindowProc(msg, w, l);
    }
};

class FakeDevice : public ::testing::Test {
protected:
    // Declared before the dialog, so the fake services are in place first and go away last.
    FakeServices fakes;
    WaveWindow dialog;
};

TEST_F(FakeDevice, OpenPostsOpenedAndBlocksFinishInQueueOrder)
{
    HWAVEOUT device = nullptr;
    // Headers and data live outside the lambda, because the checks after the dialog has closed
    // still compare the headers' addresses.
    WAVEHDR hdr[2];
    char data[2][4] = {{1, 2, 3, 4}, {5, 6, 7, 8}};
    RunModalWith(dialog, [&](DialogDriver&) {
        const WAVEFORMATEX format = CdFormat();
        ASSERT_EQ(waveOutOpen(&device, WAVE_MAPPER, &format, &dialog, CALLBACK_WINDOW),
                  MMSYSERR_NOERROR);
        EXPECT_TRUE(dialog.wave.empty());  // posted, not sent
        ProcessEvents();
        ASSERT_EQ(dialog.wave.size(), 1u);
        EXPECT_EQ(dialog.wave[0].first, MM_WOM_OPEN);
        for (int i = 0; i < 2; ++i) {
            hdr[i].lpData = data[i];
            hdr[i].dwBufferLength = 4;
            ASSERT_EQ(waveOutPrepareHeader(device, &hdr[i], kWaveHeaderSize), MMSYSERR_NOERROR);
            ASSERT_EQ(waveOutWrite(device, &hdr[i], kWaveHeaderSize), MMSYSERR_NOERROR);
        }
        EXPECT_EQ(fakes.waveOut.Queued(), 2u);
        EXPECT_TRUE(fakes.waveOut.FinishBlock());
        EXPECT_TRUE(fakes.waveOut.FinishBlock());
        // With both blocks finished there is nothing left to finish, and the fake says so by
        // returning false.
        EXPECT_FALSE(fakes.waveOut.FinishBlock());
        ProcessEvents();
        // The blocks are done by now, so Unprepare accepts them; a block still in the queue would
        // be refused.
        EXPECT_EQ(waveOutUnprepareHeader(device, &hdr[0], kWaveHeaderSize), MMSYSERR_NOERROR);
        EXPECT_EQ(waveOutUnprepareHeader(device, &hdr[1], kWaveHeaderSize), MMSYSERR_NOERROR);
        EXPECT_EQ(waveOutClose(device), MMSYSERR_NOERROR);
        EXPECT_EQ(waveOutClose(device), MMSYSERR_INVALHANDLE);  // closed already
    });
    ASSERT_EQ(dialog.wave.size(), 3u);
    EXPECT_EQ(dialog.wave[1],
              (std::pair<UINT, LPARAM>{MM_WOM_DONE, reinterpret_cast<LPARAM>(&hdr[0])}));
    EXPECT_EQ(dialog.wave[2],
              (std::pair<UINT, LPARAM>{MM_WOM_DONE, reinterpret_cast<LPARAM>(&hdr[1])}));
    // The fake keeps the bytes of each finished block, one vector per block, in the order they
    // were queued.
    EXPECT_EQ(fakes.waveOut.played, (std::vector<std::vector<char>>{{1, 2, 3, 4}, {5, 6, 7, 8}}));
    EXPECT_EQ(fakes.waveOut.Current(), nullptr);
}

TEST_F(FakeDevice, ResetHandsBackEveryQueuedBlockAndCloseWaitsForIt)
{
    HWAVEOUT device = nullptr;
    WAVEHDR hdr[2];
    RunModalWith(dialog, [&](DialogDriver&) {
        const WAVEFORMATEX format = CdFormat();
        ASSERT_EQ(waveOutOpen(&device, WAVE_MAPPER, &format, &dialog, CALLBACK_WINDOW),
                  MMSYSERR_NOERROR);
        for (auto& h : hdr) {
            waveOutPrepareHeader(device, &h, kWaveHeaderSize);
            waveOutWrite(device, &h, kWaveHeaderSize);
        }
        // A refused close leaves the device open, so the same handle still works for the reset
        // below.
        EXPECT_EQ(waveOutClose(device), WAVERR_STILLPLAYING);
        EXPECT_EQ(waveOutReset(device), MMSYSERR_NOERROR);
        // Masking with both flags checks two things at once: the block is marked done and is no
        // longer queued.
        EXPECT_EQ(hdr[0].dwFlags & (WHDR_DONE | WHDR_INQUEUE), WHDR_DONE);
        EXPECT_EQ(waveOutClose(device), MMSYSERR_NOERROR);
        // The notifications are read only after the close, so those already posted must survive
        // it.
        ProcessEvents();
    });
    ASSERT_EQ(dialog.wave.size(), 3u);  // opened, then both blocks done
    EXPECT_EQ(dialog.wave[1].second, reinterpret_cast<LPARAM>(&hdr[0]));
    EXPECT_EQ(dialog.wave[2].second, reinterpret_cast<LPARAM>(&hdr[1]));
    // A block handed back by a reset does not count as played; only FinishBlock adds to that list.
    EXPECT_TRUE(fakes.waveOut.played.empty());
}

TEST_F(FakeDevice, ScriptedFailureHasNoEffect)
{
    // The count is kept for each operation separately: the second write is the fifth call in all,
    // yet it arrives here as nth 2.
    fakes.waveOut.script = [](const std::string& op, int nth) {
        return op == "write" && nth == 2 ? MMSYSERR_NOMEM : MMSYSERR_NOERROR;
    };
    HWAVEOUT device = nullptr;
    WAVEHDR hdr[2];
    RunModalWith(dialog, [&](DialogDriver&) {
        const WAVEFORMATEX format = CdFormat();
        ASSERT_EQ(waveOutOpen(&device, WAVE_MAPPER, &format, &dialog, CALLBACK_WINDOW),
                  MMSYSERR_NOERROR);
        for (auto& h : hdr)
            waveOutPrepareHeader(device, &h, kWaveHeaderSize);
        EXPECT_EQ(waveOutWrite(device, &hdr[0], kWaveHeaderSize), MMSYSERR_NOERROR);
        EXPECT_EQ(waveOutWrite(device, &hdr[1], kWaveHeaderSize), MMSYSERR_NOMEM);
        // The header is exactly as Prepare left it, so the caller could try the write again.
        EXPECT_EQ(hdr[1].dwFlags, WHDR_PREPARED);
        EXPECT_EQ(fakes.waveOut.Queued(), 1u);
    });
    // The failed write is listed too, since calls records attempts and not successes.
    EXPECT_EQ(fakes.waveOut.calls,
              (std::vector<std::string>{"open", "prepare", "prepare", "write", "write"}));
}

TEST_F(FakeDevice, OpenFailureLeavesNoDeviceAndPostsNothing)
{
    fakes.waveOut.script = [](const std::string& op, int) {
        return op == "open" ? MMSYSERR_BADDEVICEID : MMSYSERR_NOERROR;
    };
    HWAVEOUT device = nullptr;
    RunModalWith(dialog, [&](DialogDriver&) {
        const WAVEFORMATEX format = CdFormat();
        EXPECT_EQ(waveOutOpen(&device, WAVE_MAPPER, &format, &dialog, CALLBACK_WINDOW),
                  MMSYSERR_BADDEVICEID);
        ProcessEvents();
        // The failed open left the handle null, and a null handle is refused like a closed one.
        EXPECT_EQ(waveOutReset(device), MMSYSERR_INVALHANDLE);
    });
    EXPECT_EQ(device, nullptr);
    EXPECT_TRUE(dialog.wave.empty());
}

struct FormatCase {
    const char* name;
    std::uint16_t channels;
    std::uint16_t bits;
    std::uint32_t rate;
    std::uint16_t blockAlign;
    std::uint32_t bytesPerSecond;
    // GoogleTest finds this function through the argument's type and prints the case's name
    // instead of its raw bytes.
    friend void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }
};

class InconsistentFormat : public ::testing::TestWithParam<FormatCase> {};

// Whatever the backend, PCM whose block or byte rate is not what its channels
// and sample size make is refused, with no device and no notification.
TEST_P(InconsistentFormat, IsRefusedByTheRealDevice)
{
    const FormatCase& c = GetParam();
    // No FakeServices is created in this test, so the open does not go to the fake device.
    WaveWindow dialog;
    RunModalWith(dialog, [&](DialogDriver&) {
        WAVEFORMATEX format;
        format.nChannels = c.channels;
        format.wBitsPerSample = c.bits;
        format.nSamplesPerSec = c.rate;
        format.nBlockAlign = c.blockAlign;
        format.nAvgBytesPerSec = c.bytesPerSecond;
        HWAVEOUT device = nullptr;
        EXPECT_EQ(waveOutOpen(&device, WAVE_MAPPER, &format, &dialog, CALLBACK_WINDOW),
                  WAVERR_BADFORMAT);
        EXPECT_EQ(device, nullptr);
        // A notification would be posted, so events must run before an empty list proves anything.
        ProcessEvents();
    });
    EXPECT_TRUE(dialog.wave.empty());
}

// 16-bit stereo takes 2 x 2 = 4 bytes a frame, 44100 x 4 = 176400 a second.
INSTANTIATE_TEST_SUITE_P(
    Pcm, InconsistentFormat,
    ::testing::Values(FormatCase{"block_of_one_channel", 2, 16, 44100, 2, 176400},
                      FormatCase{"block_and_rate_of_one_channel", 2, 16, 44100, 2, 88200},
                      FormatCase{"rate_of_one_channel", 2, 16, 44100, 4, 88200},
                      FormatCase{"rate_of_48000_frames", 2, 16, 44100, 4, 192000},
                      FormatCase{"mono_with_a_stereo_block", 1, 16, 44100, 4, 176400}),
    [](const auto& info) { return std::string(info.param.name); });

// The real device: on a machine without sound it must fail at once with a
// driver error; with sound it opens and says so.
TEST(RealWaveOut, OpensOrFailsAtOnce)
{
    // Whether the machine has sound is not known beforehand, so the test has two good endings: a
    // clean failure that returns early, or a full round of playing.
    WaveWindow dialog;
    RunModalWith(dialog, [&](DialogDriver&) {
        HWAVEOUT device = nullptr;
        const WAVEFORMATEX format = CdFormat();
        MMRESULT r = waveOutOpen(&device, WAVE_MAPPER, &format, &dialog, CALLBACK_WINDOW);
        if (r != MMSYSERR_NOERROR) {
            // A failed open must not leave a handle behind, whatever the reason.
            EXPECT_EQ(device, nullptr);
#ifdef _WIN32
            // Windows without any output device has none to map to.
            const bool noDevice = r == MMSYSERR_NODRIVER || r == MMSYSERR_BADDEVICEID;
#else
            const bool noDevice = r == MMSYSERR_NODRIVER;
#endif
            // A driver may be present and still turn down the format or fail in general; both are
            // accepted, and the code is printed if it is something else.
            EXPECT_TRUE(noDevice || r == WAVERR_BADFORMAT || r == MMSYSERR_ERROR) << r;
            return;
        }
        ProcessEvents();
        // Comparing the whole list also shows that the open is announced once, with an lParam of
        // 0.
        EXPECT_EQ(dialog.wave, (std::vector<std::pair<UINT, LPARAM>>{{MM_WOM_OPEN, 0}}));
        // Two tenths of a second of silence come back done, in order.
        std::vector<char> samples[2] = {std::vector<char>(17640), std::vector<char>(17640)};
        WAVEHDR hdr[2];
        // Each buffer is 17640 bytes, a tenth of the 176400 played in a second, and holds 17640 /
        // 4 = 4410 whole frames.
        for (int i = 0; i < 2; ++i) {
            hdr[i].lpData = samples[i].data();
            hdr[i].dwBufferLength = static_cast<std::uint32_t>(samples[i].size());
            ASSERT_EQ(waveOutPrepareHeader(device, &hdr[i], kWaveHeaderSize), MMSYSERR_NOERROR);
            ASSERT_EQ(waveOutWrite(device, &hdr[i], kWaveHeaderSize), MMSYSERR_NOERROR);
        }
        // Waits for three messages, the open and two blocks done, in steps of 20 ms and for about
        // three seconds at most, so a stalled device fails the test instead of hanging it.
        for (int waited = 0; waited < 3000 && dialog.wave.size() < 3; waited += 20)
            ProcessEvents(20);
        ASSERT_EQ(dialog.wave.size(), 3u);
        EXPECT_EQ(dialog.wave[1],
                  (std::pair<UINT, LPARAM>{MM_WOM_DONE, reinterpret_cast<LPARAM>(&hdr[0])}));
        EXPECT_EQ(dialog.wave[2],
                  (std::pair<UINT, LPARAM>{MM_WOM_DONE, reinterpret_cast<LPARAM>(&hdr[1])}));
        // Written again without another Prepare, which puts a block back in the queue for the
        // close below to trip over.
        EXPECT_EQ(waveOutWrite(device, &hdr[0], kWaveHeaderSize), MMSYSERR_NOERROR);
        EXPECT_EQ(waveOutClose(device), WAVERR_STILLPLAYING);
        // The reset takes the block out of the queue; without it neither the unprepare nor the
        // close would be accepted.
        EXPECT_EQ(waveOutReset(device), MMSYSERR_NOERROR);
        // Both headers are released before the close and before the buffers they point to go out
        // of scope.
        for (auto& h : hdr)
            EXPECT_EQ(waveOutUnprepareHeader(device, &h, kWaveHeaderSize), MMSYSERR_NOERROR);
        EXPECT_EQ(waveOutClose(device), MMSYSERR_NOERROR);
    });
}

}  // namespace
}  // namespace sylmor::platform::testing
