// SPDX-License-Identifier: GPL-3.0-or-later
// PLAY, the device's notifications, the countdown and STOP, against the wave
// output double.
#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <functional>
#include <mutex>
#include <vector>

#include "MainWindowFixture.h"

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
        EXPECT_EQ(w.Feeder(), nullptr);  // its engine's tables and blocks went with it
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

// The frequency of the pure tone on one channel (0 left, 1 right) of the
// played blocks, from its rising zero crossings interpolated between samples.
double ToneFrequency(const std::vector<std::vector<char>>& blocks, int channel)
{
    std::vector<std::int16_t> samples;
    for (const auto& block : blocks)
        for (std::size_t i = 2 * channel; i + 1 < block.size(); i += 4) {
            std::int16_t s;
            std::memcpy(&s, block.data() + i, sizeof s);
            samples.push_back(s);
        }
    double first = -1, last = -1;
    int crossings = 0;
    for (std::size_t i = 1; i < samples.size(); ++i)
        if (samples[i - 1] < 0 && samples[i] >= 0) {
            const double t = (i - 1) + double(-samples[i - 1]) / (samples[i] - samples[i - 1]);
            if (first < 0)
                first = t;
            last = t;
            ++crossings;
        }
    return crossings > 1 ? (crossings - 1) * double(kSampleRate) / (last - first) : 0.0;
}

TEST_F(PlaybackTest, ValueTypedBeforeASliderIsClickedIsTheOnePlayed)
{
    Run([&](CToneDlg&, DialogDriver& d) {
        d.Type(Ids(0).diffEdit, "10");
        d.Type(Ids(0).freqEdit, "301");
        d.ClickChannel(Ids(1).freqSlider, true);  // the focus leaves the box with this click
        EXPECT_EQ(d.Text(Ids(0).freqEdit), "301");
        Play(d);
        FinishBlock();
        FinishBlock();
        ASSERT_EQ(fakes.waveOut.played.size(), 2u);
        EXPECT_NEAR(ToneFrequency(fakes.waveOut.played, 0), 296.0, 0.05);
        EXPECT_NEAR(ToneFrequency(fakes.waveOut.played, 1), 306.0, 0.05);
    });
}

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
        // 16-bit stereo PCM: 2 x 2 bytes a frame, 44100 x 4 bytes a second.
        const auto& format = fakes.waveOut.Current()->format;
        EXPECT_EQ(format.wFormatTag, WAVE_FORMAT_PCM);
        EXPECT_EQ(format.nChannels, 2);
        EXPECT_EQ(format.nSamplesPerSec, 44100u);
        EXPECT_EQ(format.wBitsPerSample, 16);
        EXPECT_EQ(format.nBlockAlign, 4);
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

struct FocusCase {
    const char* name;
    std::function<void(DialogDriver&)> start;
    int focusWhilePlaying;
    friend void PrintTo(const FocusCase& c, std::ostream* os) { *os << c.name; }
};

class FocusAtPlay : public PlaybackTest, public ::testing::WithParamInterface<FocusCase> {};

TEST_P(FocusAtPlay, MovesToStopOnlyFromAControlThatPlayDisables)
{
    Run([&](CToneDlg& w, DialogDriver& d) {
        GetParam().start(d);
        ASSERT_EQ(w.m_playing, 1);
        EXPECT_EQ(d.FocusedId(), GetParam().focusWhilePlaying);
    });
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FocusAtPlay,
    ::testing::Values(
        FocusCase{"PlayClicked", [](DialogDriver& d) { d.Click(IDOK); }, res::IDC_STOP},
        FocusCase{"SpaceOnPlay", [](DialogDriver& d) { d.PressOn(IDOK, Key::Space); },
                  res::IDC_STOP},
        FocusCase{"EnterInTheDurationBox",
                  [](DialogDriver& d) { d.PressOn(res::IDC_DURATION, Key::Enter); }, res::IDC_STOP},
        FocusCase{"EnterInAGeneratorBox",
                  [](DialogDriver& d) { d.PressOn(res::kGeneratorIds[2].volEdit, Key::Enter); },
                  res::kGeneratorIds[2].volEdit}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlaybackTest, FocusGoesBackToPlayWhenStopDisablesItself)
{
    Run([&](CToneDlg& w, DialogDriver& d) {
        w.m_duration = 1;
        w.UpdateData(FALSE);
        d.Click(IDOK);
        d.Press(Key::Space);  // on STOP
        EXPECT_EQ(w.m_playing, 0);
        EXPECT_EQ(d.FocusedId(), IDOK);
        d.Press(Key::Enter);
        EXPECT_EQ(w.m_playing, 1);
        EXPECT_EQ(d.FocusedId(), res::IDC_STOP);
        // The end of the countdown stops as STOP does.
        fakes.timers.FireTimes(&w, kTimer, 60);
        EXPECT_EQ(w.m_playing, 0);
        EXPECT_EQ(d.FocusedId(), IDOK);
        // Stopped with the focus elsewhere, it stays there.
        d.Click(IDOK);
        d.Focus(Ids(3).freqSlider);
        w.SendMessage(WM_COMMAND, MAKEWPARAM(res::IDC_STOP, BN_CLICKED), 0);
        EXPECT_EQ(d.FocusedId(), Ids(3).freqSlider);
    });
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

// A voice's table from first principles: one second of its sine with the
// volume built in, truncated; it loops at the rising zero crossing that falls
// most nearly on a sample, the later of equals, and restarts on the sample
// nearest that zero.
struct SineTable {
    SineTable(double hz, int volume) : samples(kTableSamples)
    {
        const double period = 44100.0 / hz;
        double prev = 1.0;
        double bestRise = 1.0;
        for (int i = 0; i < kTableSamples; ++i) {
            const double x = std::sin(static_cast<double>(i) / period * 6.28318530718);
            if (i > 2 && x >= 0.0 && prev <= 0.0 && x - prev <= bestRise) {
                bestRise = x - prev;
                loop = -prev < x ? i - 1 : i;
            }
            prev = x;
            samples[i] = static_cast<std::int16_t>((volume * x) * 327.67);
        }
    }
    std::vector<std::int16_t> samples;
    int loop = 0;
};

// One generator alone, as a listener hears it: each ear loops its table and
// takes the table of `newVolume` at its first loop point from frame
// `changeAt` on; a channel is its voice's sample divided by 8.
std::vector<std::int16_t> Heard(double left, double right, int volume, int newVolume, int changeAt,
                                int frames)
{
    struct Ear {
        SineTable now, next;
        int pos = 0;
        bool pending = false;
    };
    Ear ears[2] = {{SineTable(left, volume), SineTable(left, newVolume)},
                   {SineTable(right, volume), SineTable(right, newVolume)}};
    std::vector<std::int16_t> heard(2 * static_cast<std::size_t>(frames));
    for (int n = 0; n < frames; ++n) {
        for (int c = 0; c < 2; ++c) {
            Ear& ear = ears[c];
            ear.pending = ear.pending || n == changeAt;
            heard[2 * n + c] = static_cast<std::int16_t>(ear.now.samples[ear.pos] >> 3);
            if (++ear.pos == ear.now.loop) {
                ear.pos = 0;
                if (ear.pending) {
                    ear.now = ear.next;
                    ear.pending = false;
                }
            }
        }
    }
    return heard;
}

std::vector<std::int16_t> Samples(const std::vector<char>& block)
{
    std::vector<std::int16_t> samples(block.size() / 2);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int16_t>(static_cast<unsigned char>(block[2 * i]) |
                                               (static_cast<unsigned char>(block[2 * i + 1]) << 8));
    return samples;
}

TEST_F(PlaybackTest, PlaysTheTypedToneAndAChangeArrivesAtEachEarsLoopPoint)
{
    Run([&](CToneDlg& w, DialogDriver& d) {
        d.Type(Ids(0).freqEdit, "123,45");  // between two slider positions: played as typed
        d.Focus(Ids(0).diffEdit);
        d.Type(Ids(0).diffEdit, "4");
        d.Focus(Ids(0).volEdit);
        ASSERT_EQ(w.m_volume[0], 50);
        Play(d);
        d.Type(Ids(0).volEdit, "20");  // while the first two blocks play
        d.Focus(Ids(0).freqEdit);
        for (int b = 0; b < 4; ++b)
            FinishBlock();
        ASSERT_EQ(fakes.waveOut.played.size(), 4u);
        // Only generator 1 is on; with side +1 its left ear is the lower.
        const auto heard = Heard(121.45, 125.45, 50, 20, 2 * kBlockFrames, 4 * kBlockFrames);
        for (int b = 0; b < 4; ++b) {
            const auto begin = heard.begin() + b * kBlockSamples;
            EXPECT_TRUE(Samples(fakes.waveOut.played[b]) ==
                        std::vector<std::int16_t>(begin, begin + kBlockSamples))
                << "block " << b;
        }
        // Both ears have changed by the fourth block's end: their last tenth
        // of a second peaks at 20 x 327.67 = 6553, divided by 8.
        for (int c = 0; c < 2; ++c) {
            int peak = 0;
            for (std::size_t i = heard.size() - 2 * 4410 + c; i < heard.size(); i += 2)
                peak = std::max<int>(peak, heard[i]);
            EXPECT_EQ(peak, 819) << "ear " << c;
        }
    });
}

// The sound goes on while the user-interface thread is held (here by a modal
// box that lets no message through) for longer than what is queued: the
// device finishes six blocks, three seconds, and each comes back refilled
// with the tone's next half second.
TEST_F(PlaybackTest, TheSoundGoesOnWhileTheWindowIsHeld)
{
    Run([&](CToneDlg& w, DialogDriver& d) {
        d.Type(Ids(0).freqEdit, "123,45");
        d.Focus(Ids(0).diffEdit);
        d.Type(Ids(0).diffEdit, "4");
        d.Focus(Ids(0).volEdit);
        Play(d);
        ASSERT_EQ(w.m_playing, 1);
        std::vector<std::size_t> queued;
        fakes.messageBox.whileOpen = [&](const auto&) {
            for (int b = 0; b < 6; ++b) {
                ASSERT_TRUE(fakes.waveOut.FinishBlock());  // waits for the feeder alone
                queued.push_back(fakes.waveOut.Queued());
            }
        };
        w.MessageBox("zajęty", "Info", MB_OK);
        EXPECT_EQ(queued, std::vector<std::size_t>(6, 2u));
        ASSERT_EQ(fakes.waveOut.played.size(), 6u);
        const auto heard = Heard(121.45, 125.45, 50, 50, 0, 6 * kBlockFrames);
        for (int b = 0; b < 6; ++b) {
            const auto begin = heard.begin() + b * kBlockSamples;
            EXPECT_TRUE(Samples(fakes.waveOut.played[b]) ==
                        std::vector<std::int16_t>(begin, begin + kBlockSamples))
                << "block " << b;
        }
    });
}

// A device that takes its time to open (a sound server that does not answer)
// keeps only the sound waiting: the window shows "Czekaj...", counts down and
// takes the user's changes meanwhile, then reports the failed open as a
// quick failure does.
TEST_F(PlaybackTest, ASlowOpenLeavesTheWindowWorkingAndEndsInTheOpenMessage)
{
    std::mutex mutex;
    std::condition_variable changed;
    bool opening = false, answer = false;
    fakes.waveOut.script = [&](const std::string& op, int) {
        if (op != "open")
            return MMSYSERR_NOERROR;
        std::unique_lock<std::mutex> lock(mutex);
        opening = true;
        changed.notify_all();
        changed.wait(lock, [&] { return answer; });
        return MMSYSERR_NODRIVER;
    };
    Run([&](CToneDlg& w, DialogDriver& d) {
        // Settling would wait for the open itself.
        platform::testing::SetSettle(nullptr);
        Play(d);
        {
            std::unique_lock<std::mutex> lock(mutex);
            changed.wait(lock, [&] { return opening; });
        }
        EXPECT_EQ(d.Text(res::IDC_STATUS), "Czekaj...");
        EXPECT_TRUE(d.IsEnabled(res::IDC_STOP));
        fakes.timers.Fire(&w, kTimer);
        EXPECT_EQ(d.Text(res::IDC_REMAINING), "29:59");
        d.Type(Ids(1).volEdit, "77");
        d.Focus(Ids(1).freqEdit);
        EXPECT_EQ(w.m_volume[1], 77);
        EXPECT_TRUE(fakes.messageBox.calls.empty());
        {
            std::lock_guard<std::mutex> lock(mutex);
            answer = true;
        }
        changed.notify_all();
        SoundFeeder::WaitUntilIdle();
        platform::testing::ProcessEvents();
        EXPECT_EQ(w.m_playing, 0);
        EXPECT_EQ(d.Text(res::IDC_STATUS), "Nie gram.");
        EXPECT_TRUE(d.IsEnabled(IDOK));
        EXPECT_FALSE(d.IsEnabled(res::IDC_STOP));
        EXPECT_FALSE(fakes.timers.IsRunning(&w, kTimer));
        EXPECT_EQ(w.Feeder(), nullptr);
    });
    EXPECT_EQ(Texts(),
              std::vector<std::string>{"Nie mogę otworzyć urządzenia WAVE_MAPPER !!! | Info"});
}

TEST_F(PlaybackTest, StaleNotificationsAfterAStopAreIgnoredAndPlayWorksAgain)
{
    Run([&](CToneDlg& w, DialogDriver& d) {
        Play(d);
        w.SendMessage(WM_COMMAND, MAKEWPARAM(res::IDC_STOP, BN_CLICKED), 0);
        // The reset's two done notifications are still queued here.
        Play(d);
        EXPECT_EQ(w.m_playing, 1);
        FinishBlock();
        EXPECT_EQ(fakes.waveOut.Queued(), 2u);
        ASSERT_EQ(fakes.waveOut.played.size(), 1u);
        FinishBlock();  // the first block again, refilled, not one the stop handed back
        EXPECT_EQ(fakes.waveOut.Queued(), 2u);
        EXPECT_EQ(fakes.waveOut.played.size(), 2u);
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

// The countdown writes the window every second; every box still shows its
// value, drawn, not only held as text (one box was seen blank while playing).
TEST_F(PlaybackTest, EveryBoxStaysDrawnWhileTheCountdownRewritesTheWindow)
{
    Run([&](CToneDlg& w, DialogDriver& d) {
        std::vector<int> boxes;
        for (int g = 0; g < kGenerators; ++g)
            boxes.insert(boxes.end(), {Ids(g).freqEdit, Ids(g).diffEdit, Ids(g).volEdit});
        boxes.push_back(res::IDC_DURATION);
        std::vector<int> before;
        for (int id : boxes) {
            before.push_back(d.InkPixels(id));
            EXPECT_GT(before.back(), 0) << "box " << id << " shows nothing before PLAY";
        }
        Play(d);
        for (int tick = 0; tick < 3; ++tick) {
            fakes.timers.Fire(&w, kTimer);
            platform::testing::ProcessEvents(20);
        }
        ASSERT_EQ(w.m_playing, 1);
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            // The duration, disabled, is drawn lighter.
            const int least = boxes[i] == res::IDC_DURATION ? 0 : before[i] / 2;
            EXPECT_GT(d.InkPixels(boxes[i]), least)
                << "box " << boxes[i] << " (" << d.Text(boxes[i]) << ") is not drawn";
        }
        d.Click(res::IDC_STOP);
    });
}

// How late each tick comes after the timer was last armed: its period times
// a factor, and one tick held up for a while, as a busy system does.
struct LatenessCase {
    const char* name;
    double factor;
    int heldTick;  // 0: none
    int heldMs;
    friend void PrintTo(const LatenessCase& c, std::ostream* os) { *os << c.name; }
};

class CountdownAgainstTheClock : public PlaybackTest,
                                 public ::testing::WithParamInterface<LatenessCase> {};

TEST_P(CountdownAgainstTheClock, TwoMinutesLastTwoMinutesWhateverTheTimerDoes)
{
    const LatenessCase& c = GetParam();
    Run([&](CToneDlg& w, DialogDriver& d) {
        d.Type(res::IDC_DURATION, "2");
        d.Focus(Ids(0).enable);
        Play(d);
        const std::uint64_t start = fakes.clock.now;
        int ticks = 0;
        while (const auto* timer = fakes.timers.Find(&w, kTimer)) {
            ASSERT_LT(ticks, 200) << "the countdown does not end";
            fakes.clock.now += static_cast<std::uint64_t>(timer->elapseMs * c.factor + 0.5);
            if (++ticks == c.heldTick)
                fakes.clock.now += c.heldMs;
            fakes.timers.Fire(&w, kTimer);
        }
        EXPECT_EQ(ticks, 120);  // one second per tick, stopping at 00:00
        EXPECT_EQ(w.m_playing, 0);
        EXPECT_NEAR(static_cast<double>(fakes.clock.now - start), 120'000.0, 200.0);
    });
}

INSTANTIATE_TEST_SUITE_P(Cases, CountdownAgainstTheClock,
                         ::testing::Values(LatenessCase{"OnTime", 1.0, 0, 0},
                                           LatenessCase{"FivePercentLate", 1.05, 0, 0},
                                           LatenessCase{"FivePercentEarly", 0.95, 0, 0},
                                           LatenessCase{"OneTickHeldUp", 1.0, 30, 3500},
                                           LatenessCase{"LateAndHeldUp", 1.05, 119, 700}),
                         [](const auto& info) { return std::string(info.param.name); });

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

struct DurationCase {
    const char* name;
    UINT minutes;           // typed into the duration box
    const char* remaining;  // shown after PLAY; null: PLAY is refused
    const char* afterTick;
    friend void PrintTo(const DurationCase& c, std::ostream* os) { *os << c.name; }
};

class Duration : public PlaybackTest, public ::testing::WithParamInterface<DurationCase> {};

TEST_P(Duration, PlaysInsideTheBoxsLimitsAndIsRefusedOutside)
{
    const auto& c = GetParam();
#ifdef _WIN32
    if (c.minutes > kMaxDuration)
        GTEST_SKIP() << "the Windows duration box takes six digits: " << c.minutes
                     << " cannot be typed into it";
#endif
    Run([&](CToneDlg& w, DialogDriver& d) {
        d.Type(res::IDC_DURATION, std::to_string(c.minutes));
        d.Focus(Ids(0).enable);
        if (c.remaining) {
            EXPECT_TRUE(fakes.messageBox.calls.empty()) << ::testing::PrintToString(Texts());
            Play(d);
            EXPECT_EQ(w.m_playing, 1);
            EXPECT_EQ(d.Text(res::IDC_REMAINING), c.remaining);
            fakes.timers.Fire(&w, kTimer);
            EXPECT_EQ(d.Text(res::IDC_REMAINING), c.afterTick);
            EXPECT_TRUE(fakes.messageBox.calls.empty()) << ::testing::PrintToString(Texts());
            return;
        }
        // A rejected entry stores what it read; the box's own message first.
        ASSERT_EQ(w.m_duration, c.minutes);
        ASSERT_EQ(fakes.messageBox.calls.size(), 1u);
        const std::string rangeMessage = fakes.messageBox.calls[0].text;
        fakes.messageBox.calls.clear();
        // Enter, with the box still holding the refused number.
        w.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        ASSERT_EQ(fakes.messageBox.calls.size(), 1u);
        EXPECT_EQ(fakes.messageBox.calls[0].text, rangeMessage);
        EXPECT_TRUE(d.HasFocus(res::IDC_DURATION));
        EXPECT_EQ(fakes.timers.setCalls, 0);
        EXPECT_TRUE(fakes.waveOut.calls.empty());
        EXPECT_EQ(w.m_playing, 0);
    });
}

INSTANTIATE_TEST_SUITE_P(
    Limits, Duration,
    ::testing::Values(DurationCase{"zero", kMinDuration - 1, nullptr, nullptr},
                      DurationCase{"shortest", kMinDuration, "01:00", "00:59"},
                      DurationCase{"longest", kMaxDuration, "999999:00", "999998:59"},
                      DurationCase{"beyond_the_longest", kMaxDuration + 1, nullptr, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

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

// A message box keeps the window's messages flowing, and the reset has just
// posted a done notification for each block: none of them may queue a block
// again behind the stop.
TEST_F(PlaybackTest, StopIgnoresTheResetsNotificationsWhileAFailedReleaseIsReported)
{
    fakes.messageBox.whileOpen = [](const auto&) { platform::testing::ProcessEvents(); };
    Run([&](CToneDlg& w, DialogDriver& d) {
        Play(d);
        ASSERT_EQ(w.m_playing, 1);
        fakes.waveOut.calls.clear();
        FailNth("unprepare", 1);  // the stop's release of block 0
        d.Click(res::IDC_STOP);
        platform::testing::ProcessEvents();
        ExpectIdle(w, d);
    });
    EXPECT_EQ(fakes.waveOut.calls,
              (std::vector<std::string>{"reset", "unprepare", "unprepare", "close"}));
    EXPECT_EQ(fakes.waveOut.Current(), nullptr);
    EXPECT_EQ(Texts(), std::vector<std::string>{"Nie mogę zwolnić nagłówka !!! | Info"});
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
        // The feeder has opened the device and queued its blocks, but the
        // window has not heard of it yet.
        w.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        platform::testing::Settle();
        ASSERT_NE(fakes.waveOut.Current(), nullptr);
        EXPECT_EQ(w.m_playing, 0);
        w.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    });
    platform::testing::ProcessEvents();
    EXPECT_EQ(fakes.waveOut.Current(), nullptr);
    EXPECT_FALSE(fakes.timers.IsRunning(&dialog, kTimer));
    EXPECT_EQ(dialog.Feeder(), nullptr);
}

}  // namespace
}  // namespace sylmor::test
