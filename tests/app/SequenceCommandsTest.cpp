// SPDX-License-Identifier: GPL-3.0-or-later
// Sequences in the main window: loaded from the window menu or at start,
// played with the wave output double, and left when the user takes over.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>

#include "../support/ReferenceSound.h"
#include "MainWindowFixture.h"
#include "sequence/SequenceFile.h"
#include "sequence/SequenceStream.h"

namespace sylmor::test {
namespace {

using namespace platform;
using platform::testing::OnNextModal;

constexpr UINT kTimer = kCountdownTimer;

// Generators count from 0 here and from 1 in the comments and test names: Ids(2) are the controls
// of generator 3.
const res::GeneratorIds& Ids(int g) { return res::kGeneratorIds[g]; }

// One generator to switch on: `g` counts from 0, `freq` and `diff` are in Hz, and `volume` goes
// into the record as it is.
struct On {
    int g;
    double freq, diff;
    std::uint16_t volume;
};

// Sliders 100..500 Hz and 0..50 Hz; the generators named are on, the others
// off at 320 Hz, 3 Hz, volume 20.
ProgrammeRecord Programme(std::initializer_list<On> on)
{
    // Only the generators listed get a genOn written below; the others keep what a new record
    // holds.
    ProgrammeRecord p;
    for (int g = 0; g < kGenerators; ++g) {
        // Limits lie in pairs, a generator's frequency at 2 * g and its difference at 2 * g + 1,
        // in different units: 5000 is 500 Hz in tenths for the first but 50 Hz in hundredths for
        // the second.
        p.rangeMin[2 * g] = 1000;
        p.rangeMax[2 * g] = 5000;
        p.rangeMin[2 * g + 1] = 0;
        p.rangeMax[2 * g + 1] = 5000;
        // Values for a generator that is off matter too: while b fades generator 3 out, the window
        // shows these and not the ones it had in a.
        p.freq[g] = 320.0;
        p.diff[g] = 3.0;
        p.volume[g] = 20;
        p.side[g] = 1;
    }
    for (const On& o : on) {
        p.genOn[o.g] = 1;
        p.freq[o.g] = o.freq;
        p.diff[o.g] = o.diff;
        p.volume[o.g] = o.volume;
    }
    // In minutes, and unlike the window's own 30, so a test can tell whether the length came from
    // a programme: 45 shows as "45:00" once played.
    p.duration = 45;
    return p;
}

// Generators 1 and 2 on in both; generator 3 on in "a" only; generator 1's
// frequency slider reaches 600 Hz in "b".
ProgrammeRecord A()
{
    // Generators 1 and 2 differ from b in every value, so each halfway point of the glide is a
    // number found in neither file: 200 and 300 Hz give 250.
    return Programme({{0, 200.0, 4.0, 60}, {1, 150.0, 2.0, 30}, {2, 400.0, 10.0, 70}});
}

ProgrammeRecord B()
{
    ProgrammeRecord b = Programme({{0, 300.0, 8.0, 40}, {1, 250.0, 6.0, 50}});
    // 600 Hz in tenths. The difference from a's 5000 lets a test see from the slider alone whose
    // limits are in force.
    b.rangeMax[0] = 6000;
    return b;
}

// a held for two seconds (blocks 0 to 3), b held for two (4 to 7), and a
// glide from b back to a in three (8 to 13).
constexpr const char* kSequence =
    "# three steps\n"
    "0:02  a.syl\n"
    "0:02  b.syl\n"
    "0:03  b.syl -> a.syl\n";
// A block lasts half a second, so 2 + 2 + 3 seconds make 4 + 4 + 6 blocks.
constexpr int kSequenceBlocks = 14;

// Gives each test a.syl, b.syl and s.sylseq on disk and the means to step through them without
// real time passing. Sound moves on only when FinishBlocks ends a block, the countdown only when a
// test fires kTimer; the two are independent, so a test has to drive each one it checks.
class SequenceTest : public MainWindowTest {
protected:
    SequenceTest()
    {
        // EXPECT and not ASSERT, since a fatal assertion returns from its function and cannot be
        // used in a constructor.
        EXPECT_TRUE(WriteProgramme("a.syl", A()).Ok());
        EXPECT_TRUE(WriteProgramme("b.syl", B()).Ok());
        std::ofstream("s.sylseq") << kSequence;
    }

    void FinishBlocks(int n)
    {
        // Events are processed after each single block, so the window has answered one before the
        // next is finished. A failed ASSERT leaves only this helper; the calling test goes on.
        for (int i = 0; i < n; ++i) {
            ASSERT_TRUE(fakes.waveOut.FinishBlock());
            platform::testing::ProcessEvents();
        }
    }

    // Until a load from the window menu has arrived, or been refused.
    static void WaitForLoad(const CToneDlg& w)
    {
        // A steady clock, so that a change of the system time can neither cut the wait short nor
        // stretch it. Returns at once when no load is running.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (w.IsLoadingSequence() && std::chrono::steady_clock::now() < deadline)
            platform::testing::ProcessEvents(2);
        ASSERT_FALSE(w.IsLoadingSequence()) << "the load never arrived";
    }

    // Loaded and playing; `blocks` more blocks played after the first two
    // were queued.
    void PlaySequence(CToneDlg& w, DialogDriver& d, int blocks = 0)
    {
        // Two blocks are queued at the start and one more for each block finished, so the newest
        // is block `blocks` + 1: 3 gives block 4, the first of step 2, and 10 gives block 11,
        // halfway through the glide. The window shows the newest queued block, not the one being
        // finished.
        ASSERT_TRUE(w.LoadSequenceFile("s.sylseq"));
        d.Click(IDOK);
        ASSERT_EQ(w.m_playing, 1);
        FinishBlocks(blocks);
    }

    // The blocks the core's stream gives for the same file.
    static std::vector<std::vector<char>> StreamBlocks(int count)
    {
        // An engine and a stream of its own, apart from the window's, so the comparison shows
        // whether the window sends on what the core makes. EXPECT is used because a function that
        // returns a value cannot hold an ASSERT.
        Sequence sequence;
        EXPECT_TRUE(LoadSequence("s.sylseq", sequence).Ok());
        ToneEngine engine;
        SequenceStream stream(engine, sequence);
        EXPECT_TRUE(stream.Start());
        std::vector<std::vector<char>> blocks;
        for (int b = 0; b < count; ++b) {
            const std::int16_t* block = stream.Next();
            // The stream gives null past its end, so the result may be shorter than `count`;
            // callers check its size.
            if (!block)
                break;
            // Kept as bytes, the form in which the wave output double records what was played, so
            // the two compare directly.
            const char* bytes = reinterpret_cast<const char*>(block);
            blocks.emplace_back(bytes, bytes + kBlockBytes);
        }
        return blocks;
    }
};

TEST_F(SequenceTest, TheWindowMenuLoadsASequenceAndTheWindowShowsWhereItStarts)
{
    // Each file dialog that opens takes the next answer, so the order here is the order of the
    // user's choices.
    fakes.fileDialog.answers = {std::string("s.sylseq")};
    Run([&](CToneDlg& w, DialogDriver& d) {
        // Taken before the load, since the sequence's name is added to whatever title the window
        // had.
        const std::string title = d.Title();
        // Its own group, somewhere before the About entry's, which stays last.
        const auto menu = d.WindowMenu();
        const auto entry =
            std::find(menu.begin(), menu.end(),
                      std::make_pair(std::string("&Wczytaj sekwencję..."), res::IDM_LOADSEQUENCE));
        ASSERT_NE(entry, menu.end());
        // An entry in first place would have no neighbour before it, and the next check reads
        // `entry - 1`; id 0 there is the separator that opens the group.
        ASSERT_NE(entry, menu.begin());
        EXPECT_EQ((entry - 1)->second, 0u);
        EXPECT_EQ(menu.back().second, res::IDM_ABOUTBOX);

        EXPECT_TRUE(d.ChooseWindowMenu(res::IDM_LOADSEQUENCE));
        WaitForLoad(w);
        EXPECT_TRUE(w.HasSequence());
        EXPECT_EQ(d.Title(), title + " – s.sylseq");
        // The values of a.syl, the first step, are on show before anything plays: generators 1 to
        // 3 on, generator 4 off.
        EXPECT_EQ(d.Text(Ids(0).freqEdit), "200");
        EXPECT_EQ(d.Text(Ids(1).volEdit), "30");
        EXPECT_TRUE(d.IsChecked(Ids(2).enable));
        EXPECT_FALSE(d.IsChecked(Ids(3).enable));
        EXPECT_EQ(d.Text(res::IDC_STATUS), "Nie gram.");
        EXPECT_EQ(d.Text(res::IDC_REMAINING), "00:00");
        // Neither the 45 stored in a.syl nor the sequence's seven seconds may reach the duration
        // box.
        EXPECT_EQ(d.Text(res::IDC_DURATION), "30");  // a sequence has a length of its own
    });
    ASSERT_EQ(fakes.fileDialog.calls.size(), 1u);
    const auto& call = fakes.fileDialog.calls[0];
    EXPECT_FALSE(call.save);
    EXPECT_EQ(call.owner, &dialog);
    EXPECT_EQ(call.title, "Podaj nazwę pliku sekwencji");
    EXPECT_EQ(call.filterDescription, "Sekwencje Sylmor (*.sylseq)");
    EXPECT_EQ(call.filterPattern, "*.sylseq");
    EXPECT_EQ(call.flags, OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST);
    EXPECT_EQ(call.defExt, "sylseq");
    EXPECT_TRUE(fakes.messageBox.calls.empty()) << ::testing::PrintToString(Texts());
}

// One way for a second load to fail. `text` and `answer` are separate, so the chosen file need not
// be the one written: "other_extension" picks bad.txt, which does not exist, and is still refused
// for its name rather than as a file that cannot be opened.
struct RefusedSequence {
    const char* name;
    const char* text;    // written as "bad.sylseq" unless null
    const char* answer;  // the name the user chooses; null: the dialog fails
    const char* message;
    // GoogleTest prints a parameter through this, so a failure names its case instead of dumping
    // the struct's bytes.
    friend void PrintTo(const RefusedSequence& c, std::ostream* os) { *os << c.name; }
};

class RefusedLoad : public SequenceTest, public ::testing::WithParamInterface<RefusedSequence> {};

TEST_P(RefusedLoad, IsReportedAndKeepsTheSequenceLoadedBefore)
{
    const auto& c = GetParam();
    if (c.text)
        std::ofstream("bad.sylseq") << c.text;
    // The first dialog must get a good file in every case. With a null answer the list holds just
    // that one, and the test counts on the failure coming at the second dialog.
    fakes.fileDialog.answers = {std::string("s.sylseq")};
    if (c.answer)
        fakes.fileDialog.answers.push_back(std::string(c.answer));
    else
        fakes.fileDialog.failWith = CDERR_INITIALIZATION;
    Run([&](CToneDlg& w, DialogDriver& d) {
        ASSERT_TRUE(d.ChooseWindowMenu(res::IDM_LOADSEQUENCE));
        WaitForLoad(w);
        // Both views are needed: the controls as the user sees them and the tone state behind
        // them, either of which could change without the other.
        const auto shown = Shown(d);
        const std::string state = Image(w);
        const std::string title = d.Title();
        ASSERT_TRUE(d.ChooseWindowMenu(res::IDM_LOADSEQUENCE));
        // A refusal may come later from the worker, or at once when no load was begun; the wait
        // covers both.
        WaitForLoad(w);
        EXPECT_EQ(Shown(d), shown);
        EXPECT_EQ(Image(w), state);
        EXPECT_EQ(d.Title(), title);
        // Playing shows that the old steps are still there and not just their title: three steps
        // and 2 + 2 + 3 = 7 seconds, which no refused file has.
        d.Click(IDOK);  // still the first sequence
        EXPECT_EQ(d.Text(res::IDC_STATUS), "Krok 1 z 3");
        EXPECT_EQ(d.Text(res::IDC_REMAINING), "00:07");
    });
    // Exactly one message for the two loads, as text and caption joined by " | ".
    EXPECT_EQ(Texts(), std::vector<std::string>{c.message});
    for (const auto& call : fakes.messageBox.calls)
        EXPECT_EQ(call.flags, MB_OK | MB_ICONERROR);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedLoad,
    ::testing::Values(
        RefusedSequence{"bad_duration", "0:02 a.syl\n2 b.syl\n", "bad.sylseq",
                        "bad.sylseq:2: nieprawidłowy czas „2”: oczekiwano m:ss albo h:mm:ss | "
                        "Uwaga !!!"},
        RefusedSequence{"missing_programme", "0:02 a.syl\n\n0:05 nothere.syl\n", "bad.sylseq",
                        "bad.sylseq:3: nie mogę otworzyć programu „nothere.syl” | Uwaga !!!"},
        RefusedSequence{"zero_length", "# nothing\n0:00 a.syl\n", "bad.sylseq",
                        "bad.sylseq:2: łączny czas sekwencji wynosi zero | Uwaga !!!"},
        RefusedSequence{"missing_file", nullptr, "nothere.sylseq",
                        "nothere.sylseq: nie mogę otworzyć pliku sekwencji | Uwaga !!!"},
        RefusedSequence{"other_extension", "0:02 a.syl\n", "bad.txt",
                        "Nieprawidłowa nazwa pliku ! | I jak ?"},
        RefusedSequence{"dialog_fails", nullptr, nullptr, "Wystąpił błąd !!! | Uwaga !!!"}),
    [](const auto& info) { return std::string(info.param.name); });

// Holds the next worker thread before it reads anything, so that a test sees
// the window while the file is still being read.
class HeldThread {
public:
    // Has to be made before the menu command that starts the worker, because the hold applies to
    // the next thread only.
    explicit HeldThread(platform::testing::FakeThreads& threads) : m_threads(threads)
    {
        threads.HoldNextThread();
    }
    // Releases also when a failed ASSERT leaves the test early, so no worker stays held. After an
    // explicit Release this asks a second time, with nothing left to let go.
    ~HeldThread() { Release(); }
    void Release() { m_threads.ReleaseHeld(); }

private:
    // Only a reference: the threads double belongs to the fixture and has to outlive this object.
    platform::testing::FakeThreads& m_threads;
};

TEST_F(SequenceTest, TheWindowMenusLoadArrivesLaterAndChangesNothingUntilThen)
{
    fakes.fileDialog.answers = {std::string("s.sylseq")};
    Run([&](CToneDlg& w, DialogDriver& d) {
        HeldThread held(fakes.threads);
        const auto shown = Shown(d);
        const std::string state = Image(w);
        const std::string title = d.Title();
        ASSERT_TRUE(d.ChooseWindowMenu(res::IDM_LOADSEQUENCE));
        // Gives a load that wrongly got through the chance to arrive before the checks that
        // nothing has changed.
        platform::testing::ProcessEvents(20);
        EXPECT_TRUE(w.IsLoadingSequence());
        EXPECT_FALSE(w.HasSequence());
        EXPECT_EQ(Shown(d), shown);
        EXPECT_EQ(Image(w), state);
        EXPECT_EQ(d.Title(), title);

        held.Release();
        WaitForLoad(w);
        EXPECT_TRUE(w.HasSequence());
        EXPECT_EQ(d.Title(), title + " – s.sylseq");
        EXPECT_EQ(d.Text(Ids(0).freqEdit), "200");
    });
    // The one load used one worker, and opening the window used none.
    EXPECT_EQ(fakes.threads.started, 1);
    EXPECT_TRUE(fakes.messageBox.calls.empty()) << ::testing::PrintToString(Texts());
}

TEST_F(SequenceTest, PlayWhileALoadRunsPlaysOnAndTheSequenceTakesOverWhenItArrives)
{
    fakes.fileDialog.answers = {std::string("s.sylseq")};
    Run([&](CToneDlg& w, DialogDriver& d) {
        HeldThread held(fakes.threads);
        ASSERT_TRUE(d.ChooseWindowMenu(res::IDM_LOADSEQUENCE));
        // Plays the window's own settings, as no sequence is there yet; hence "30:00" below, from
        // the window's duration of 30 minutes.
        d.Click(IDOK);
        ASSERT_EQ(w.m_playing, 1);
        FinishBlocks(2);  // the sound goes on while the file is read
        EXPECT_EQ(d.Text(res::IDC_STATUS), "Gram !!!");
        EXPECT_EQ(d.Text(res::IDC_REMAINING), "30:00");
        EXPECT_FALSE(w.HasSequence());

        held.Release();
        WaitForLoad(w);
        // The countdown changes over as soon as the load arrives, while status and controls are
        // checked only after the next block has been queued.
        EXPECT_EQ(d.Text(res::IDC_REMAINING), "00:07");
        FinishBlocks(1);
        EXPECT_EQ(d.Text(res::IDC_STATUS), "Krok 1 z 3");
        EXPECT_EQ(d.Text(Ids(0).freqEdit), "200");
        EXPECT_EQ(w.m_freq[1], 150.0);
    });
    EXPECT_TRUE(fakes.messageBox.calls.empty()) << ::testing::PrintToString(Texts());
}

struct Replaced {
    const char* name;
    const char* first;    // chosen in the window menu; still being read when t.sylseq comes
    bool secondFromMenu;  // from the menu too, or else through LoadSequenceFile as at start
    friend void PrintTo(const Replaced& c, std::ostream* os) { *os << c.name; }
};

class LoadWhileLoading : public SequenceTest, public ::testing::WithParamInterface<Replaced> {};

// The latest choice wins; the one it replaced is never shown, not even as a
// refusal.
TEST_P(LoadWhileLoading, TheLaterFileReplacesTheOneStillBeingRead)
{
    // t.sylseq is unlike s.sylseq in everything checked below: 300 Hz in place of 200, one step in
    // place of three, five seconds in place of seven.
    const auto& c = GetParam();
    std::ofstream("bad.sylseq") << "0:02 nothere.syl\n";
    std::ofstream("t.sylseq") << "0:05 b.syl\n";
    fakes.fileDialog.answers = {std::string(c.first), std::string("t.sylseq")};
    Run([&](CToneDlg& w, DialogDriver& d) {
        const std::string title = d.Title();
        // Keeps the first file unread until the second has been chosen, so its outcome can only
        // come when it is already out of date.
        HeldThread held(fakes.threads);
        ASSERT_TRUE(d.ChooseWindowMenu(res::IDM_LOADSEQUENCE));
        // The second answer is taken only on the menu path; LoadSequenceFile gets its name
        // directly and opens no dialog.
        if (c.secondFromMenu)
            ASSERT_TRUE(d.ChooseWindowMenu(res::IDM_LOADSEQUENCE));
        else
            ASSERT_TRUE(w.LoadSequenceFile("t.sylseq"));
        held.Release();
        WaitForLoad(w);
        EXPECT_EQ(d.Title(), title + " – t.sylseq");
        EXPECT_EQ(d.Text(Ids(0).freqEdit), "300");
        d.Click(IDOK);
        EXPECT_EQ(d.Text(res::IDC_STATUS), "Krok 1 z 1");
        EXPECT_EQ(d.Text(res::IDC_REMAINING), "00:05");
    });
    // For the cases that start with bad.sylseq this is the main check: its missing programme must
    // not be reported once another file has been chosen.
    EXPECT_TRUE(fakes.messageBox.calls.empty()) << ::testing::PrintToString(Texts());
}

INSTANTIATE_TEST_SUITE_P(Cases, LoadWhileLoading,
                         ::testing::Values(Replaced{"good_then_menu", "s.sylseq", true},
                                           Replaced{"refused_then_menu", "bad.sylseq", true},
                                           Replaced{"refused_then_path", "bad.sylseq", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SequenceTest, WithoutAThreadTheMenuReadsTheFileAtOnce)
{
    // No worker can start, so the file has to be read within the menu command itself. That is why
    // there is no WaitForLoad here: the result must be there when the command returns.
    fakes.threads.failStart = true;
    fakes.fileDialog.answers = {std::string("s.sylseq"), std::string("nothere.sylseq")};
    Run([&](CToneDlg& w, DialogDriver& d) {
        const std::string title = d.Title();
        ASSERT_TRUE(d.ChooseWindowMenu(res::IDM_LOADSEQUENCE));
        EXPECT_FALSE(w.IsLoadingSequence());
        EXPECT_TRUE(w.HasSequence());
        EXPECT_EQ(d.Title(), title + " – s.sylseq");
        EXPECT_EQ(d.Text(Ids(0).freqEdit), "200");
        // The fallback refuses like the worker does: one message, and the sequence loaded before
        // stays.
        ASSERT_TRUE(d.ChooseWindowMenu(res::IDM_LOADSEQUENCE));
        EXPECT_EQ(d.Title(), title + " – s.sylseq");
    });
    EXPECT_EQ(Texts(), std::vector<std::string>{
                           "nothere.sylseq: nie mogę otworzyć pliku sekwencji | Uwaga !!!"});
}

TEST_F(SequenceTest, PlaySendsTheSequencesBlocksAndTheCountdownEndsItThenPlayStartsItAgain)
{
    // One block more than the sequence has is asked for, so a size of exactly 14 also proves that
    // the stream ends there.
    const auto expected = StreamBlocks(kSequenceBlocks + 1);
    ASSERT_EQ(expected.size(), static_cast<std::size_t>(kSequenceBlocks));
    Run([&](CToneDlg& w, DialogDriver& d) {
        // Finishing 14 blocks plays the whole sequence; the two queued by then already lie past
        // its end.
        PlaySequence(w, d, kSequenceBlocks);
        ASSERT_EQ(fakes.waveOut.played.size(), static_cast<std::size_t>(kSequenceBlocks));
        for (int b = 0; b < kSequenceBlocks; ++b)
            EXPECT_TRUE(fakes.waveOut.played[b] == expected[b]) << "block " << b;
        // Past its end the last settings hold until the countdown stops.
        FinishBlocks(2);
        EXPECT_EQ(w.m_playing, 1);
        // Six ticks take seven seconds down to one and the seventh stops the sound. The end comes
        // from the countdown and not from running out of blocks.
        EXPECT_EQ(fakes.timers.FireTimes(&w, kTimer, 6), 6);
        EXPECT_EQ(d.Text(res::IDC_REMAINING), "00:01");
        EXPECT_EQ(w.m_playing, 1);
        EXPECT_TRUE(fakes.timers.Fire(&w, kTimer));
        EXPECT_EQ(w.m_playing, 0);
        EXPECT_EQ(d.Text(res::IDC_STATUS), "Nie gram.");
        EXPECT_EQ(d.Text(res::IDC_REMAINING), "00:00");
        EXPECT_FALSE(fakes.timers.IsRunning(&w, kTimer));

        // Still loaded, and played from its start.
        fakes.waveOut.played.clear();
        d.Click(IDOK);
        // The full seven seconds again, and the bytes of blocks 0 to 2 from the start: neither the
        // countdown nor the stream may go on from where it stopped.
        EXPECT_EQ(d.Text(res::IDC_REMAINING), "00:07");
        FinishBlocks(3);
        for (int b = 0; b < 3; ++b)
            EXPECT_TRUE(fakes.waveOut.played[b] == expected[b]) << "again, block " << b;
    });
    EXPECT_TRUE(fakes.messageBox.calls.empty()) << ::testing::PrintToString(Texts());
}

// Held steps played in the window sound as worked out from first principles:
// a generator's values change, one goes off and comes back, one comes on.
TEST_F(SequenceTest, HeldStepsPlaySoundWorkedOutFromFirstPrinciples)
{
    // Generator 1 stays on with new values, generator 5 goes off and comes back, and generator 7
    // is on in the middle step only.
    const ProgrammeRecord h1 = Programme({{0, 211.1, 6.0, 70}, {4, 333.7, 9.0, 50}});
    ProgrammeRecord h2 = Programme({{0, 277.7, 3.0, 90}, {6, 150.3, 2.0, 40}});
    // Set before the file is written and before the reference steps are built, so both carry the
    // other side.
    h2.side[6] = -1;
    ASSERT_TRUE(WriteProgramme("h1.syl", h1).Ok());
    ASSERT_TRUE(WriteProgramme("h2.syl", h2).Ok());
    std::ofstream("held.sylseq") << "0:01 h1.syl\n0:02 h2.syl\n0:01 h1.syl\n";
    std::vector<reference::Step> steps;
    // The same steps and seconds as in held.sylseq; the two lists have to be changed together.
    for (const auto& [seconds, p] : {std::pair{1, h1}, {2, h2}, {1, h1}}) {
        reference::Step step;
        step.frames = seconds * kSampleRate;
        for (int g = 0; g < kGenerators; ++g)
            step.gen[g] = {p.genOn[g] != 0, p.freq[g], p.diff[g], p.volume[g], p.side[g]};
        steps.push_back(step);
    }
    // StreamBlocks would share any mistake in the core with the window. This sound is worked out
    // separately, so it can show one.
    const std::vector<std::int16_t> expected = reference::HeldSteps(steps);
    constexpr int kBlocks = 8;
    // Four seconds at two blocks a second. The size is checked first because the comparison below
    // reads `expected` block by block up to its end.
    ASSERT_EQ(expected.size(), static_cast<std::size_t>(kBlocks) * kBlockSamples);

    Run([&](CToneDlg& w, DialogDriver& d) {
        ASSERT_TRUE(w.LoadSequenceFile("held.sylseq"));
        d.Click(IDOK);
        ASSERT_EQ(w.m_playing, 1);
        FinishBlocks(kBlocks);
        ASSERT_GE(fakes.waveOut.played.size(), static_cast<std::size_t>(kBlocks));
        for (int b = 0; b < kBlocks; ++b) {
            const auto& played = fakes.waveOut.played[b];
            ASSERT_EQ(played.size(), static_cast<std::size_t>(kBlockBytes));
            // The offset counts 16-bit samples while the length is in bytes; mixing the two up
            // would compare the wrong stretch.
            EXPECT_EQ(std::memcmp(played.data(), expected.data() + b * kBlockSamples, kBlockBytes),
                      0)
                << "block " << b;
        }
    });
    EXPECT_TRUE(fakes.messageBox.calls.empty()) << ::testing::PrintToString(Texts());
}

TEST_F(SequenceTest, StatusCountdownAndControlsFollowTheSequenceAcrossItsSteps)
{
    // Follows the newest queued block through all three steps: 1, then 3, 4, 9 and 11.
    Run([&](CToneDlg& w, DialogDriver& d) {
        PlaySequence(w, d);  // blocks 0 and 1 queued
        EXPECT_EQ(d.Text(res::IDC_STATUS), "Krok 1 z 3");
        EXPECT_EQ(d.Text(res::IDC_REMAINING), "00:07");
        EXPECT_EQ(d.Text(Ids(0).freqEdit), "200");
        EXPECT_EQ(d.SliderMaximum(Ids(0).freqSlider), 5000);
        fakes.timers.Fire(&w, kTimer);
        EXPECT_EQ(d.Text(res::IDC_REMAINING), "00:06");

        FinishBlocks(2);  // blocks 2 and 3 are the first step's last
        EXPECT_EQ(d.Text(res::IDC_STATUS), "Krok 1 z 3");
        FinishBlocks(1);  // block 4 starts the second step
        EXPECT_EQ(d.Text(res::IDC_STATUS), "Krok 2 z 3");
        EXPECT_EQ(d.Text(Ids(0).freqEdit), "300");
        EXPECT_EQ(d.Text(Ids(1).diffEdit), "6");
        EXPECT_EQ(d.SliderMaximum(Ids(0).freqSlider), 6000);
        // Generator 3 is off in the second step: shown off at its stored
        // values while it fades out.
        EXPECT_FALSE(d.IsChecked(Ids(2).enable));
        EXPECT_EQ(d.Text(Ids(2).volEdit), "20");
        EXPECT_EQ(d.Text(res::IDC_REMAINING), "00:06");  // the countdown goes by its ticks

        // A sixth of the glide from b to a: its boxes round to the hundredth,
        // the carrier itself is not rounded.
        FinishBlocks(5);
        EXPECT_EQ(d.Text(res::IDC_STATUS), "Krok 3 z 3");
        // Five more blocks lead to block 9. The glide begins with block 8 at nothing done, so
        // block 9 is 1/6 of the way: 300 - 100/6 = 283.33, shown with a decimal comma.
        EXPECT_EQ(d.Text(Ids(0).freqEdit), "283,33");
        EXPECT_DOUBLE_EQ(w.m_freq[0], 300.0 - 100.0 / 6);

        // Halfway: block 11 of 8 to 13.
        FinishBlocks(2);
        // Three of six blocks done, so each value is the mean of both ends: (300 + 200) / 2 = 250,
        // (8 + 4) / 2 = 6 and (40 + 60) / 2 = 50.
        EXPECT_EQ(d.Text(Ids(0).freqEdit), "250");
        EXPECT_EQ(d.Text(Ids(0).diffEdit), "6");
        EXPECT_EQ(d.Text(Ids(0).volEdit), "50");
        EXPECT_EQ(d.Text(Ids(1).freqEdit), "200");
        // Generator 3 comes back in with a's carrier, its volume from nothing.
        EXPECT_TRUE(d.IsChecked(Ids(2).enable));
        EXPECT_EQ(d.Text(Ids(2).freqEdit), "400");
        // (0 + 70) / 2: the rise starts from silence and not from the 20 stored in b.
        EXPECT_EQ(d.Text(Ids(2).volEdit), "35");
        // The glide's limits span both programmes'.
        EXPECT_EQ(d.SliderMaximum(Ids(0).freqSlider), 6000);
        // Each thumb stands where its box's value is.
        const int pos = d.SliderPos(Ids(0).freqSlider);
        // The slider moves in whole positions, so its value can only come close to 250; the limits
        // are the glide's, 100 to 600 Hz in tenths.
        EXPECT_NEAR(ValueFromPosition(SliderKind::Frequency, 1000, 6000, pos), 250.0, 0.05);
    });
    EXPECT_TRUE(fakes.messageBox.calls.empty()) << ::testing::PrintToString(Texts());
}

// One thing the user can do that ends the sequence. Each case touches generator 2 or just confirms
// the settings, so generator 1 can show that the rest was frozen as it stood.
struct TakeOver {
    const char* name;
    std::function<void(CToneDlg&, DialogDriver&)> change;  // made to generator 2
    std::function<void(const CToneDlg&)> expect;           // the change kept
    friend void PrintTo(const TakeOver& c, std::ostream* os) { *os << c.name; }
};

class UserTakesOver : public SequenceTest, public ::testing::WithParamInterface<TakeOver> {};

TEST_P(UserTakesOver, KeepingTheSettingsOfThatMoment)
{
    Run([&](CToneDlg& w, DialogDriver& d) {
        const std::string title = d.Title();
        PlaySequence(w, d, 10);  // block 11, halfway through the glide
        ASSERT_EQ(d.Text(Ids(0).freqEdit), "250");
        // Three ticks bring 00:07 to 00:04; the single one after the takeover must then give
        // 00:03, which shows that the countdown was not started afresh.
        fakes.timers.FireTimes(&w, kTimer, 3);
        GetParam().change(w, d);
        EXPECT_FALSE(w.HasSequence());
        EXPECT_EQ(d.Title(), title);
        const std::string state = Image(w);
        // Goes on to block 15, past the glide's end at 13. Had the sequence still been in charge,
        // generator 1 would have moved on from 250 towards 200.
        FinishBlocks(4);  // where the glide would have gone on
        EXPECT_EQ(Image(w), state);
        EXPECT_EQ(w.m_freq[0], 250.0);
        EXPECT_EQ(w.m_diff[0], 6.0);
        EXPECT_EQ(w.m_volume[0], 50);
        GetParam().expect(w);
        fakes.timers.Fire(&w, kTimer);
        EXPECT_EQ(d.Text(res::IDC_STATUS), "Gram !!!");
        EXPECT_EQ(d.Text(res::IDC_REMAINING), "00:03");  // the countdown runs on
        EXPECT_EQ(d.Text(Ids(0).freqEdit), "250");
    });
    EXPECT_TRUE(fakes.messageBox.calls.empty()) << ::testing::PrintToString(Texts());
}

INSTANTIATE_TEST_SUITE_P(
    Changes, UserTakesOver,
    ::testing::Values(TakeOver{"volume_slider",
                               [](CToneDlg&, DialogDriver& d) {
                                   // Halfway through the glide this volume is (50 + 30) / 2 = 40,
                                   // so 30 can only come from the drag, whose last position, 71,
                                   // stands for it.
                                   d.Drag(Ids(1).volSlider, {60, 71});
                               },
                               [](const CToneDlg& w) { EXPECT_EQ(w.m_volume[1], 30); }},
                      TakeOver{"frequency_box",
                               [](CToneDlg&, DialogDriver& d) {
                                   // The value is checked after the focus has left the box, and
                                   // the text uses the window's decimal comma.
                                   d.Type(Ids(1).freqEdit, "222,5");
                                   d.Focus(Ids(1).diffEdit);
                               },
                               [](const CToneDlg& w) { EXPECT_EQ(w.m_freq[1], 222.5); }},
                      TakeOver{"volume_box",
                               [](CToneDlg&, DialogDriver& d) {
                                   d.Type(Ids(1).volEdit, "77");
                                   d.Focus(Ids(1).freqEdit);
                               },
                               [](const CToneDlg& w) { EXPECT_EQ(w.m_volume[1], 77); }},
                      TakeOver{"switched_off",
                               [](CToneDlg&, DialogDriver& d) { d.Click(Ids(1).enable); },
                               [](const CToneDlg& w) { EXPECT_EQ(w.m_genOn[1], 0); }},
                      TakeOver{"settings_confirmed",
                               [](CToneDlg&, DialogDriver& d) {
                                   // Queued before the click, because the settings dialog is modal
                                   // and the click does not return until something closes it.
                                   OnNextModal([](DialogDriver& ranges) { ranges.Click(IDOK); });
                                   d.Click(res::IDC_SETTINGS);
                               },
                               [](const CToneDlg& w) {
                                   // Confirming with nothing edited still counts as taking over.
                                   // The glide's limit of 600 Hz stays, and so does generator 2's
                                   // halfway frequency, (250 + 150) / 2 = 200.
                                   EXPECT_EQ(w.m_rangeMax[0], 6000u);
                                   EXPECT_EQ(w.m_freq[1], 200.0);
                               }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SequenceTest, SettingsDialogCancelledLeavesTheSequencePlaying)
{
    Run([&](CToneDlg& w, DialogDriver& d) {
        // Block 2 is the newest here, still in step 1; the two finished after the cancel reach
        // block 4, so the status must move on to step 2.
        PlaySequence(w, d, 1);
        OnNextModal([](DialogDriver& ranges) { ranges.Click(IDCANCEL); });
        d.Click(res::IDC_SETTINGS);
        EXPECT_TRUE(w.HasSequence());
        FinishBlocks(2);
        EXPECT_EQ(d.Text(res::IDC_STATUS), "Krok 2 z 3");
    });
}

TEST_F(SequenceTest, AGeneratorFadingOutIsTakenOverAsItIsShown)
{
    Run([&](CToneDlg& w, DialogDriver& d) {
        PlaySequence(w, d, 3);  // block 4: generator 3 goes quiet before it goes off
        ASSERT_FALSE(d.IsChecked(Ids(2).enable));
        // The box already shows the generator as off while it still fades, so one click has to
        // mean "on"; judged by the sound, it would switch it off.
        d.Click(Ids(2).enable);  // the user wants it on again
        EXPECT_TRUE(d.IsChecked(Ids(2).enable));
        EXPECT_NE(w.m_genOn[2], 0);
        EXPECT_EQ(w.m_volume[2], 20);  // b's, not the silence of the fade
        // b's stored frequency, as the window showed it, and not the 400 Hz of a that is still
        // dying away.
        EXPECT_EQ(w.m_freq[2], 320.0);
        EXPECT_EQ(w.m_voiceDirty[4], 1);  // new tables at its own volume
    });
}

TEST_F(SequenceTest, ASaveOrAStopDuringAFadeHasTheGeneratorOffAsShown)
{
    // The first name is for the save during the fade, the second for the one after the stop.
    fakes.fileDialog.answers = {std::string("playing.syl"), std::string("stopped.syl")};
    Run([&](CToneDlg& w, DialogDriver& d) {
        PlaySequence(w, d, 3);
        d.Click(res::IDC_SAVE);
        EXPECT_TRUE(w.HasSequence());  // a save is no change
        d.Click(res::IDC_STOP);
        // A stop settles the fade: the state behind the window now agrees with the box, off and at
        // b's stored volume.
        EXPECT_EQ(w.m_genOn[2], 0);
        EXPECT_EQ(w.m_volume[2], 20);
        EXPECT_FALSE(d.IsChecked(Ids(2).enable));
        d.Click(res::IDC_SAVE);
        EXPECT_TRUE(w.HasSequence());
    });
    for (const char* name : {"playing.syl", "stopped.syl"}) {
        ProgrammeRecord saved;
        ASSERT_TRUE(ReadProgramme(name, saved).Ok()) << name;
        EXPECT_EQ(saved.genOn[2], 0) << name;
        EXPECT_EQ(saved.volume[2], 20) << name;
        // 250 is b's value and 150 would be a's, so the files hold the step on show and not the
        // one before it.
        EXPECT_EQ(saved.freq[1], 250.0) << name;
    }
}

TEST_F(SequenceTest, LoadingAProgrammeLeavesTheSequence)
{
    ProgrammeRecord p = Programme({{5, 123.0, 1.5, 33}});
    ASSERT_TRUE(WriteProgramme("p.syl", p).Ok());
    fakes.fileDialog.answers = {std::string("p.syl")};
    Run([&](CToneDlg& w, DialogDriver& d) {
        const std::string title = d.Title();
        // Stops at block 3, the last of step 1, so the very next block would change the settings
        // if the sequence were still followed.
        PlaySequence(w, d, 2);
        d.Click(res::IDC_LOAD);
        EXPECT_FALSE(w.HasSequence());
        EXPECT_EQ(d.Title(), title);
        EXPECT_EQ(d.Text(res::IDC_STATUS), "Gram !!!");
        FinishBlocks(4);  // into the sequence's second step, were it still playing
        // The expected state is made by applying the same record to a fresh ToneState, so anything
        // left over from the sequence shows as a difference.
        EXPECT_EQ(Image(w), [&] {
            ToneState loaded;
            ApplyProgramme(p, loaded);
            return Image(loaded);
        }());
        d.Click(res::IDC_STOP);
        d.Click(IDOK);
        FinishBlocks(1);
        EXPECT_EQ(d.Text(res::IDC_STATUS), "Gram !!!");
        // The programme's own 45 minutes are used from the next start on, with nothing left of the
        // sequence's length.
        EXPECT_EQ(d.Text(res::IDC_REMAINING), "45:00");
    });
}

TEST_F(SequenceTest, ASequenceLoadedWhilePlayingTakesOverAtTheNextBlock)
{
    Run([&](CToneDlg& w, DialogDriver& d) {
        d.Click(IDOK);
        FinishBlocks(1);
        EXPECT_EQ(d.Text(res::IDC_REMAINING), "30:00");
        ASSERT_TRUE(w.LoadSequenceFile("s.sylseq"));
        // The new countdown is there at once, replacing the 30 minutes, while the settings wait
        // for the next block.
        EXPECT_EQ(d.Text(res::IDC_REMAINING), "00:07");
        FinishBlocks(1);
        EXPECT_EQ(d.Text(res::IDC_STATUS), "Krok 1 z 3");
        EXPECT_EQ(d.Text(Ids(0).freqEdit), "200");
        EXPECT_TRUE(d.IsChecked(Ids(2).enable));
        EXPECT_EQ(w.m_freq[1], 150.0);
        // Seven ticks end it, so the sequence's length holds even though playing began without
        // one.
        fakes.timers.FireTimes(&w, kTimer, 7);
        EXPECT_EQ(w.m_playing, 0);
    });
}

TEST_F(SequenceTest, ASequenceNamedAtStartComesUpOverTheDefaultProgramme)
{
    // Has generator 7 on, which a.syl leaves off, so the check on that box shows which of the two
    // won.
    WriteDefault(Programme({{6, 111.0, 1.0, 11}}));
    std::filesystem::rename("s.sylseq", "S.SylSeq");  // as a case-blind system may spell it
    // Has to be set before Run opens the window. The extension must be known in any case of
    // letters, while the title keeps the spelling given.
    dialog.m_startupFile = "S.SylSeq";
    Run([&](CToneDlg& w, DialogDriver& d) {
        EXPECT_TRUE(w.HasSequence());
        EXPECT_NE(d.Title().find("S.SylSeq"), std::string::npos);
        EXPECT_EQ(d.Text(Ids(0).freqEdit), "200");
        EXPECT_FALSE(d.IsChecked(Ids(6).enable));
        d.Click(IDOK);
        EXPECT_EQ(d.Text(res::IDC_STATUS), "Krok 1 z 3");
    });
    EXPECT_TRUE(fakes.messageBox.calls.empty()) << ::testing::PrintToString(Texts());
}

TEST_F(SequenceTest, ABadSequenceNamedAtStartIsReportedOverTheDefaultProgramme)
{
    WriteDefault(Programme({{6, 111.0, 1.0, 11}}));
    // The arrow has no programme after it, so the line cannot be read as a glide, although a.syl
    // itself exists.
    std::ofstream("bad.sylseq") << "0:01 a.syl ->\n";
    dialog.m_startupFile = "bad.sylseq";
    Run([&](CToneDlg& w, DialogDriver& d) {
        EXPECT_FALSE(w.HasSequence());
        // The refusal leaves the default programme whole: it is shown, and Play uses it as an
        // ordinary sound with no steps.
        EXPECT_TRUE(d.IsChecked(Ids(6).enable));
        EXPECT_EQ(d.Text(Ids(6).freqEdit), "111");
        d.Click(IDOK);
        EXPECT_EQ(d.Text(res::IDC_STATUS), "Gram !!!");
    });
    EXPECT_EQ(Texts(),
              std::vector<std::string>{"bad.sylseq:1: brak nazwy programu po „->” | Uwaga !!!"});
}

}  // namespace
}  // namespace sylmor::test
