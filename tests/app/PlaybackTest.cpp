// PLAY, the device's notifications, the countdown and STOP, against the wave
// output double.
#include <cstring>

#include "MainWindowFixture.h"
#include "engine/BlockStream.h"

namespace sylmor::test {
namespace {

using namespace platform;
using platform::testing::Key;

constexpr UINT kTimer = kCountdownTimer;

class PlaybackTest : public MainWindowTest {
protected:
    void Play(DialogDriver& d) { d.Click(IDOK); }

    // The device plays its oldest block; the window refills it.
    void FinishBlock()
    {
        ASSERT_TRUE(fakes.waveOut.FinishBlock());
        platform::testing::ProcessEvents();
    }

    // A PLAY that failed before the device opened leaves the full duration
    // it had written; every later failure shows the idle "00:00".
    void ExpectIdle(CToneDlg& w, DialogDriver& d, const char* remaining = "00:00")
    {
        EXPECT_EQ(w.m_playing, 0);
        EXPECT_EQ(d.Text(res::IDC_STATUS), "Nie gram.");
        EXPECT_EQ(d.Text(res::IDC_REMAINING), remaining);
        EXPECT_TRUE(d.IsEnabled(IDOK));
        EXPECT_TRUE(d.IsEnabled(res::IDC_DURATION));
        EXPECT_FALSE(d.IsEnabled(res::IDC_STOP));
        EXPECT_FALSE(fakes.timers.IsRunning(&w, kTimer));
        EXPECT_EQ(fakes.waveOut.Current(), nullptr);
        for (int t = 0; t < kSlots; ++t)
            EXPECT_EQ(w.m_table[t], nullptr) << t;
        EXPECT_EQ(w.m_mixBuf[0], nullptr);
        EXPECT_EQ(w.m_mixBuf[1], nullptr);
    }

    // Makes the nth call (1-based) of a device operation fail.
    void FailNth(const std::string& op, int nth)
    {
        fakes.waveOut.script = [op, nth](const std::string& called, int n) {
            return called == op && n == nth ? MMSYSERR_ERROR : MMSYSERR_NOERROR;
        };
    }
};

TEST_F(PlaybackTest, PlayQueuesTwoBlocksAndStopGoesBackToIdle)
{
    Run([&](CToneDlg& w, DialogDriver& d) {
        Play(d);
        EXPECT_EQ(w.m_playing, 1);
        EXPECT_EQ(d.Text(res::IDC_STATUS), "Gram !!!");
        EXPECT_EQ(d.Text(res::IDC_REMAINING), "30:00");
        EXPECT_FALSE(d.IsEnabled(IDOK));
        EXPECT_FALSE(d.IsEnabled(res::IDC_DURATION));
        EXPECT_TRUE(d.IsEnabled(res::IDC_STOP));
        EXPECT_EQ(fakes.waveOut.Queued(), 2u);
        ASSERT_NE(fakes.waveOut.Current(), nullptr);
        const auto& format = fakes.waveOut.Current()->format;
        EXPECT_EQ(format.nChannels, 2);
        EXPECT_EQ(format.nSamplesPerSec, 44100u);
        EXPECT_EQ(format.wBitsPerSample, 16);
        EXPECT_EQ(format.nAvgBytesPerSec, 176400u);
        const platform::testing::FakeTimers::Timer* timer = fakes.timers.Find(&w, kTimer);
        ASSERT_NE(timer, nullptr);
        EXPECT_EQ(timer->elapseMs, 1000u);

        FinishBlock();
        FinishBlock();
        EXPECT_EQ(fakes.waveOut.Queued(), 2u);  // each finished block came back refilled
        d.Click(res::IDC_STOP);
        ExpectIdle(w, d);
    });
    EXPECT_TRUE(fakes.messageBox.calls.empty()) << ::testing::PrintToString(Texts());
}

TEST_F(PlaybackTest, PlayWhilePlayingAndStopWhileIdleDoNothing)
{
    Run([&](CToneDlg& w, DialogDriver& d) {
        w.SendMessage(WM_COMMAND, MAKEWPARAM(res::IDC_STOP, BN_CLICKED), 0);
        EXPECT_TRUE(fakes.waveOut.calls.empty());
        Play(d);
        const auto calls = fakes.waveOut.calls.size();
        w.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        platform::testing::ProcessEvents();
        EXPECT_EQ(fakes.waveOut.calls.size(), calls);
        EXPECT_EQ(fakes.timers.setCalls, 1);
    });
}

TEST_F(PlaybackTest, EnterInAnEditBoxPressesPlay)
{
    Run([&](CToneDlg& w, DialogDriver& d) {
        d.PressOn(Ids(4).diffEdit, Key::Enter);
        EXPECT_EQ(w.m_playing, 1);
    });
}

TEST_F(PlaybackTest, StreamIsTheEnginesBlocksAndAChangeArrivesAtTheLoopPoint)
{
    Run([&](CToneDlg& w, DialogDriver& d) {
        d.Type(Ids(0).freqEdit, "123,45");  // between two slider positions: played as typed
        d.Focus(Ids(0).diffEdit);
        // The same programme through the engine alone.
        ToneEngine expected;
        std::memcpy(expected.m_freq, w.m_freq, sizeof w.m_freq);
        std::memcpy(expected.m_diff, w.m_diff, sizeof w.m_diff);
        std::memcpy(expected.m_volume, w.m_volume, sizeof w.m_volume);
        std::memcpy(expected.m_side, w.m_side, sizeof w.m_side);
        std::memcpy(expected.m_genOn, w.m_genOn, sizeof w.m_genOn);
        BlockStream stream(expected);
        ASSERT_TRUE(stream.Start());
        std::vector<std::vector<char>> blocks;
        const auto next = [&] {
            const auto* b = reinterpret_cast<const char*>(stream.Next());
            blocks.emplace_back(b, b + kBlockBytes);
        };
        next();
        next();

        Play(d);
        d.Type(Ids(0).volEdit, "20");  // while the first two blocks play
        d.Focus(Ids(0).freqEdit);
        expected.m_volume[0] = 20;
        expected.MarkGeneratorDirty(0);
        next();
        next();
        FinishBlock();
        FinishBlock();
        FinishBlock();
        FinishBlock();
        ASSERT_EQ(fakes.waveOut.played.size(), 4u);
        for (int b = 0; b < 4; ++b)
            EXPECT_TRUE(fakes.waveOut.played[b] == blocks[b]) << "block " << b;
        EXPECT_EQ(w.m_activeBank[0], 1);  // the new table took over
    });
}

TEST_F(PlaybackTest, StaleNotificationsAfterAStopAreIgnoredAndPlayWorksAgain)
{
    Run([&](CToneDlg& w, DialogDriver& d) {
        Play(d);
        w.SendMessage(WM_COMMAND, MAKEWPARAM(res::IDC_STOP, BN_CLICKED), 0);
        // The reset's two done notifications are still queued here.
        Play(d);
        EXPECT_EQ(w.m_playing, 1);
        EXPECT_EQ(w.m_nextHdr, 1);
        FinishBlock();
        EXPECT_EQ(w.m_nextHdr, 2);
        EXPECT_EQ(fakes.waveOut.Queued(), 2u);
    });
    EXPECT_TRUE(fakes.messageBox.calls.empty()) << ::testing::PrintToString(Texts());
}

TEST_F(PlaybackTest, CountdownRunsDownToZeroAndStops)
{
    Run([&](CToneDlg& w, DialogDriver& d) {
        d.Type(res::IDC_DURATION, "1");
        d.Focus(Ids(0).enable);
        Play(d);
        EXPECT_EQ(d.Text(res::IDC_REMAINING), "01:00");
        fakes.timers.Fire(&w, kTimer);
        EXPECT_EQ(d.Text(res::IDC_REMAINING), "00:59");
        fakes.timers.FireTimes(&w, kTimer, 58);
        EXPECT_EQ(d.Text(res::IDC_REMAINING), "00:01");
        EXPECT_EQ(w.m_playing, 1);
        fakes.timers.Fire(&w, kTimer);
        ExpectIdle(w, d);
    });
}

TEST_F(PlaybackTest, CountdownTakesTheDurationOfItsStart)
{
    Run([&](CToneDlg& w, DialogDriver& d) {
        w.m_duration = 120;
        w.UpdateData(FALSE);
        Play(d);
        EXPECT_EQ(d.Text(res::IDC_REMAINING), "120:00");
        w.m_duration = 5;  // as a programme loaded while playing would
        fakes.timers.Fire(&w, kTimer);
        EXPECT_EQ(d.Text(res::IDC_REMAINING), "119:59");
    });
}

TEST_F(PlaybackTest, ZeroDurationIsRefusedLikeTheBoxRefusesIt)
{
    Run([&](CToneDlg& w, DialogDriver& d) {
        // A rejected entry stores the 0 it read; the box's own message first.
        d.Type(res::IDC_DURATION, "0");
        d.Focus(Ids(0).enable);
        ASSERT_EQ(w.m_duration, 0u);
        ASSERT_EQ(fakes.messageBox.calls.size(), 1u);
        const std::string rangeMessage = fakes.messageBox.calls[0].text;
        fakes.messageBox.calls.clear();
        // Enter, with the box still holding its 0.
        w.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        ASSERT_EQ(fakes.messageBox.calls.size(), 1u);
        EXPECT_EQ(fakes.messageBox.calls[0].text, rangeMessage);
        EXPECT_TRUE(d.HasFocus(res::IDC_DURATION));
        EXPECT_EQ(fakes.timers.setCalls, 0);
        EXPECT_TRUE(fakes.waveOut.calls.empty());
        EXPECT_EQ(w.m_playing, 0);
    });
}

TEST_F(PlaybackTest, NoTimerMeansNoPlay)
{
    fakes.timers.failSet = true;
    Run([&](CToneDlg& w, DialogDriver& d) {
        Play(d);
        EXPECT_EQ(w.m_playing, 0);
        EXPECT_TRUE(fakes.waveOut.calls.empty());
        EXPECT_TRUE(d.IsEnabled(IDOK));
    });
    EXPECT_EQ(Texts(), std::vector<std::string>{"Nie mogę przydzielic zegara !!! | Info"});
    EXPECT_EQ(fakes.messageBox.calls[0].flags, MB_OK);
}

TEST_F(PlaybackTest, NoDeviceFreesTheTablesAndStopsTheTimer)
{
    FailNth("open", 1);
    bool timerRanBehindTheMessage = true;
    fakes.messageBox.whileOpen = [&](const auto&) {
        timerRanBehindTheMessage = fakes.timers.IsRunning(&dialog, kTimer);
    };
    Run([&](CToneDlg& w, DialogDriver& d) {
        Play(d);
        EXPECT_EQ(w.m_playing, 0);
        EXPECT_FALSE(fakes.timers.IsRunning(&w, kTimer));
        EXPECT_EQ(w.m_table[0], nullptr);
        EXPECT_TRUE(d.IsEnabled(IDOK));
        EXPECT_FALSE(d.IsEnabled(res::IDC_STOP));
        EXPECT_EQ(d.Text(res::IDC_REMAINING), "30:00");  // what PLAY had written stays
        fakes.waveOut.script = nullptr;
        Play(d);  // and a later PLAY works
        EXPECT_EQ(w.m_playing, 1);
    });
    EXPECT_EQ(Texts(),
              std::vector<std::string>{"Nie mogę otworzyć urządzenia WAVE_MAPPER !!! | Info"});
    EXPECT_FALSE(timerRanBehindTheMessage);
}

// Fails the nth heap allocation of samples, counting from the first table.
class StarvedWindow : public CToneDlg {
public:
    int failing = -1;

protected:
    bool MayAllocate() override { return m_count++ != failing; }

private:
    int m_count = 0;
};

struct StarvedCase {
    const char* name;
    int failing;
    const char* message;
    const char* remaining;
    friend void PrintTo(const StarvedCase& c, std::ostream* os) { *os << c.name; }
};

class NoMemory : public PlaybackTest, public ::testing::WithParamInterface<StarvedCase> {};

TEST_P(NoMemory, IsReportedAndLeavesNothingBehind)
{
    StarvedWindow window;
    window.failing = GetParam().failing;
    bool ran = false;
    platform::testing::RunModalWith(window, [&](DialogDriver& d) {
        ran = true;
        Play(d);
        ExpectIdle(window, d, GetParam().remaining);
    });
    EXPECT_TRUE(ran);
    EXPECT_EQ(Texts(), std::vector<std::string>{GetParam().message});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NoMemory,
    ::testing::Values(
        StarvedCase{"table_17", 17, "Brak pamięci na sample !!! | Błąd !!!", "30:00"},
        StarvedCase{"first_block", 32, "Nie moge przydzielić pamięci !!! | ???", "00:00"},
        StarvedCase{"second_block", 33, "Nie moge przydzielić pamięci !!! | ???", "00:00"}),
    [](const auto& info) { return std::string(info.param.name); });

struct DeviceFailureCase {
    const char* name;
    const char* op;
    int nth;
    bool whileRefilling;
    std::vector<std::string> messages;
    friend void PrintTo(const DeviceFailureCase& c, std::ostream* os) { *os << c.name; }
};

class DeviceFailure : public PlaybackTest,
                      public ::testing::WithParamInterface<DeviceFailureCase> {};

TEST_P(DeviceFailure, IsReportedAndPlaybackReturnsToIdleWithTheWindowOpen)
{
    const auto& c = GetParam();
    FailNth(c.op, c.nth);
    Run([&](CToneDlg& w, DialogDriver& d) {
        Play(d);
        if (c.whileRefilling)
            FinishBlock();
        platform::testing::ProcessEvents();  // notifications of a reset, if any
        ExpectIdle(w, d);
        EXPECT_TRUE(d.IsVisible());
        fakes.waveOut.script = nullptr;
        Play(d);
        EXPECT_EQ(w.m_playing, 1) << "PLAY works again";
    });
    EXPECT_EQ(Texts(), c.messages);
}

const std::string kPrepare = "Nie mogę przygotować nagłówka !!! | Info";
const std::string kUnprepare = "Nie mogę zwolnić nagłówka !!! | Info";
const std::string kWrite = "Nie mogę zagrać !!! | Info";

INSTANTIATE_TEST_SUITE_P(
    Cases, DeviceFailure,
    ::testing::Values(DeviceFailureCase{"open_prepare_first", "prepare", 1, false, {kPrepare}},
                      DeviceFailureCase{"open_prepare_second", "prepare", 2, false, {kPrepare}},
                      DeviceFailureCase{"open_write_first", "write", 1, false, {kWrite}},
                      DeviceFailureCase{"open_write_second", "write", 2, false, {kWrite}},
                      DeviceFailureCase{"refill_unprepare", "unprepare", 1, true, {kUnprepare}},
                      DeviceFailureCase{"refill_prepare", "prepare", 3, true, {kPrepare}},
                      DeviceFailureCase{"refill_write", "write", 3, true, {kWrite}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlaybackTest, LostDeviceStopsAsStopDoesKeepsTheSettingsAndSaysSo)
{
    Run([&](CToneDlg& w, DialogDriver& d) {
        d.Type(Ids(2).freqEdit, "234,5");
        d.Type(res::IDC_DURATION, "7");
        d.Focus(Ids(0).diffEdit);
        Play(d);
        // A block done before the loss is still refilled; the loss then stops.
        ASSERT_TRUE(fakes.waveOut.FinishBlock());
        ASSERT_TRUE(fakes.waveOut.LoseDevice());
        std::string statusUnderTheBox;
        fakes.messageBox.whileOpen = [&](const auto&) {
            statusUnderTheBox = d.Text(res::IDC_STATUS);
        };
        platform::testing::ProcessEvents();
        EXPECT_EQ(statusUnderTheBox, "Nie gram.");
        ExpectIdle(w, d);
        EXPECT_EQ(d.Text(Ids(2).freqEdit), "234,5");
        EXPECT_EQ(w.m_freq[2], 234.5);
        EXPECT_EQ(d.Text(res::IDC_DURATION), "7");
        const auto& calls = fakes.waveOut.calls;
        EXPECT_EQ(std::vector<std::string>(calls.end() - 4, calls.end()),
                  (std::vector<std::string>{"reset", "unprepare", "unprepare", "close"}));

        Play(d);
        EXPECT_EQ(w.m_playing, 1) << "PLAY works again on a new device";
        EXPECT_EQ(d.Text(res::IDC_REMAINING), "07:00");
    });
    EXPECT_EQ(Texts(), std::vector<std::string>{"Utracono wyjście dźwięku. | Info"});
}

TEST_F(PlaybackTest, LossOfADeviceNoLongerPlayingIsIgnored)
{
    Run([&](CToneDlg& w, DialogDriver& d) {
        Play(d);
        ASSERT_TRUE(fakes.waveOut.LoseDevice());
        // Stopped, and playing again, before the loss is delivered.
        w.SendMessage(WM_COMMAND, MAKEWPARAM(res::IDC_STOP, BN_CLICKED), 0);
        w.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        platform::testing::ProcessEvents();
        EXPECT_EQ(w.m_playing, 1);
    });
    EXPECT_TRUE(fakes.messageBox.calls.empty()) << ::testing::PrintToString(Texts());
}

TEST_F(PlaybackTest, StopReportsEachFailingStepAndStillEndsIdle)
{
    fakes.waveOut.script = [](const std::string& op, int) {
        return op == "reset" || op == "close" ? MMSYSERR_ERROR : MMSYSERR_NOERROR;
    };
    Run([&](CToneDlg& w, DialogDriver& d) {
        Play(d);
        d.Click(res::IDC_STOP);
        EXPECT_EQ(w.m_playing, 0);
        EXPECT_EQ(w.m_table[0], nullptr);
        EXPECT_TRUE(d.IsEnabled(IDOK));
    });
    // Without the reset the blocks stay queued, so they cannot be released either.
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Nie mogę zatrzymać wava !!! | Info",
                                                 "Nie mogę zwolnić nagłówka !!! | Info",
                                                 "Nie mogę zwolnić nagłówka !!! | Info",
                                                 "Nie mogę zamknać WAVE_MAPPER'a !!! | Info"}));
}

TEST_F(PlaybackTest, TimerThatWillNotStopIsReported)
{
    Run([&](CToneDlg& w, DialogDriver& d) {
        Play(d);
        fakes.timers.failKill = true;
        d.Click(res::IDC_STOP);
        EXPECT_EQ(w.m_playing, 0);
    });
    EXPECT_EQ(Texts(), std::vector<std::string>{"Nie mogę zwolnic zegara !!! | Info"});
}

TEST_F(PlaybackTest, ClosingWhilePlayingStopsFirst)
{
    const int result = Run([&](CToneDlg& w, DialogDriver& d) {
        Play(d);
        d.Press(Key::Escape);
        EXPECT_EQ(w.m_playing, 0);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(fakes.waveOut.Current(), nullptr);
    EXPECT_EQ(dialog.m_table[0], nullptr);
}

TEST_F(PlaybackTest, ClosingBeforeTheDeviceHasOpenedReleasesEverything)
{
    Run([&](CToneDlg& w, DialogDriver&) {
        // Both commands at once: the open notification has had no chance to arrive.
        w.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        ASSERT_NE(fakes.waveOut.Current(), nullptr);
        EXPECT_EQ(w.m_playing, 0);
        w.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    });
    platform::testing::ProcessEvents();
    EXPECT_EQ(fakes.waveOut.Current(), nullptr);
    EXPECT_FALSE(fakes.timers.IsRunning(&dialog, kTimer));
    EXPECT_EQ(dialog.m_table[0], nullptr);
    EXPECT_EQ(dialog.m_mixBuf[0], nullptr);
}

}  // namespace
}  // namespace sylmor::test
