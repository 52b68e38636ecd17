// SPDX-License-Identifier: GPL-3.0-or-later
// "Eksportuj dźwięk..." of the window menu, with scripted file dialogs and
// message boxes and the real progress dialog on the offscreen platform.
#include <sndfile.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <iterator>

#include "../support/ReferenceSound.h"
#include "MainWindowFixture.h"
#include "engine/ToneEngine.h"
#include "platform/ProgressDialog.h"
#include "render/Formats.h"
#include "render/RenderLoop.h"
#include "render/SoundFileSink.h"
#include "sequence/Sequence.h"
#include "sequence/SequenceFile.h"

namespace sylmor::test {
namespace {

using namespace platform;
using platform::testing::ProcessEvents;

constexpr int kBar = CProgressDialog::IDC_PROGRESS_BAR;

struct Sound {
    SF_INFO info{};
    std::vector<std::int16_t> samples;
};

Sound ReadSound(const fs::path& path)
{
    Sound sound;
    SNDFILE* file = sf_open(path.string().c_str(), SFM_READ, &sound.info);
    if (!file) {
        ADD_FAILURE() << "libsndfile cannot read " << path << ": " << sf_strerror(nullptr);
        return sound;
    }
    sound.samples.resize(static_cast<std::size_t>(sound.info.frames) * 2);
    EXPECT_EQ(sf_readf_short(file, sound.samples.data(), sound.info.frames), sound.info.frames);
    sf_close(file);
    return sound;
}

std::string Contents(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> Listing(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

bool RunEventsUntil(const std::function<bool()>& done, int seconds = 10)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done() && std::chrono::steady_clock::now() < deadline)
        ProcessEvents(2);
    return done();
}

// Two generators that differ from the built-in setting, so that a snapshot
// taken from the wrong place would show.
ProgrammeRecord TwoGenerators()
{
    ProgrammeRecord p;
    for (int g = 0; g < kGenerators; ++g) {
        p.rangeMin[2 * g] = 1000;
        p.rangeMax[2 * g] = 50000;
        p.rangeMin[2 * g + 1] = 0;
        p.rangeMax[2 * g + 1] = 5000;
        p.freq[g] = 500.0;
        p.volume[g] = 50;
        p.side[g] = 1;
    }
    p.freq[0] = 200.0;
    p.diff[0] = 10.0;
    p.genOn[0] = 1;
    p.freq[2] = 1000.0;
    p.diff[2] = 4.0;
    p.volume[2] = 70;
    p.side[2] = -1;
    p.genOn[2] = 1;
    p.duration = 3;
    return p;
}

// What sylmor-render writes from a programme or sequence file. Where the
// build has no renderer to run (Windows), its library is called as the
// renderer calls it.
std::string Rendered(const std::string& input, const std::string& output)
{
#ifdef SYLMOR_RENDER_EXE
    const std::string command = std::string("'") + SYLMOR_RENDER_EXE + "' " + input + " " + output;
    return std::system(command.c_str()) == 0 ? "" : "sylmor-render failed";
#else
    ToneEngine engine;
    engine.ApplyBuiltInDefaults();
    engine.m_duration = 30;
    std::optional<Sequence> sequence;
    if (input.ends_with(".sylseq")) {
        if (!LoadSequence(input, sequence.emplace()).Ok())
            return "cannot read " + input;
    } else {
        std::ifstream in(input, std::ios::binary);
        ProgrammeRecord record;
        if (!ReadProgramme(in, record).Ok())
            return "cannot read " + input;
        ApplyProgramme(record, engine);
    }
    render::Encoding encoding;
    encoding.format = render::FormatForFileName(output);
    if (!encoding.format)
        return "no format for " + output;
    const std::int64_t frames =
        sequence ? sequence->TotalFrames() : std::int64_t{engine.m_duration} * 60 * kSampleRate;
    render::SoundFileSink sink;
    if (!sink.Open(output, frames, encoding).Ok())
        return "cannot write " + output;
    const auto proceed = [](std::int64_t) { return true; };
    const render::RenderOutcome outcome =
        sequence ? render::RenderSequence(engine, *sequence, frames, sink, proceed)
                 : render::RenderProgramme(engine, frames, sink, proceed);
    return outcome.end == render::RenderOutcome::Done ? "" : "the render failed";
#endif
}

class ExportCommandTest : public MainWindowTest {
protected:
    ExportCommandTest()
    {
        WriteDefault(TwoGenerators());
        fs::create_directories("out");
    }

    // The window menu's entry, as a user chooses it; the export runs to its
    // end inside, unless the progress dialog's steps end it.
    void Export(DialogDriver& d) { EXPECT_TRUE(d.ChooseWindowMenu(res::IDM_EXPORT)); }

    // Lets events run, and ticks the progress dialog's timer (the fakes' ticks
    // only when told), until `done` holds.
    bool RunExportUntil(const std::function<bool()>& done)
    {
        return RunEventsUntil([&] {
            std::vector<platform::testing::FakeTimers::Timer> bars;
            for (const auto& timer : fakes.timers.running)
                if (timer.target != &dialog && timer.id == CProgressDialog::IDT_PROGRESS)
                    bars.push_back(timer);
            for (const auto& timer : bars)
                fakes.timers.Fire(timer.target, timer.id);
            return done();
        });
    }
};

TEST_F(ExportCommandTest, TheWindowMenuOffersItBeforeTheAboutEntry)
{
    Run([&](CToneDlg&, DialogDriver& d) {
        const auto menu = d.WindowMenu();
        ASSERT_GE(menu.size(), 4u);
        EXPECT_EQ(menu[menu.size() - 4].second, 0u);  // separator
        EXPECT_EQ(menu[menu.size() - 3],
                  std::make_pair(std::string("Eksportuj dźwięk..."), res::IDM_EXPORT));
        EXPECT_EQ(menu[menu.size() - 2].second, 0u);
        EXPECT_EQ(menu.back().second, res::IDM_ABOUTBOX);
    });
}

// The file holds what sylmor-render writes from what "Zapisz" saves at that
// moment, for the duration in the box, a change made just before included.
TEST_F(ExportCommandTest, WritesWhatTheRendererWritesFromTheSameSettings)
{
    fakes.fileDialog.answers = {std::string("out/export.flac"), std::string("saved.syl")};
    Run([&](CToneDlg&, DialogDriver& d) {
        d.Type(Ids(2).freqEdit, "1234,5");
        d.Type(res::IDC_DURATION, "2");  // not committed when the menu is chosen
        Export(d);
        d.Click(res::IDC_SAVE);
    });
    ASSERT_EQ(fakes.fileDialog.calls.size(), 2u);
    const auto& call = fakes.fileDialog.calls[0];
    EXPECT_TRUE(call.save);
    EXPECT_EQ(call.owner, &dialog);
    EXPECT_EQ(call.title, "Eksportuj dźwięk do pliku");
    EXPECT_EQ(call.flags, OFN_OVERWRITEPROMPT);
    EXPECT_EQ(call.defExt, "wav");
    EXPECT_EQ(Texts(), std::vector<std::string>{
                           "Dźwięk zapisany w pliku\nout/export.flac | Eksport dźwięku"});
    EXPECT_EQ(fakes.messageBox.calls[0].flags, MB_OK | MB_ICONINFORMATION);
    // Two minutes of sound, and one message for the window: that it is done.
    EXPECT_EQ(fakes.threads.posted, 1) << "the work told the window of its steps one by one";

    ASSERT_EQ(Rendered("saved.syl", "out/cli.flac"), "");
    const Sound exported = ReadSound("out/export.flac");
    const Sound rendered = ReadSound("out/cli.flac");
    EXPECT_EQ(exported.info.frames, 2 * 60 * kSampleRate);
    EXPECT_EQ(exported.info.frames, rendered.info.frames);
    EXPECT_TRUE(exported.samples == rendered.samples) << "the export differs from the renderer";
}

// The export of a minute is the programme's sound worked out from first
// principles, with nothing of the program.
TEST_F(ExportCommandTest, AMinuteIsTheSoundWorkedOutFromFirstPrinciples)
{
    fakes.fileDialog.answers = {std::string("out/minute.wav")};
    Run([&](CToneDlg&, DialogDriver& d) {
        d.Type(res::IDC_DURATION, "1");
        Export(d);
    });
    ASSERT_EQ(Texts(), std::vector<std::string>{
                           "Dźwięk zapisany w pliku\nout/minute.wav | Eksport dźwięku"});
    const ProgrammeRecord p = TwoGenerators();
    reference::Step step;
    step.frames = 60 * kSampleRate;
    for (int g = 0; g < kGenerators; ++g)
        step.gen[g] = {p.genOn[g] != 0, p.freq[g], p.diff[g], p.volume[g], p.side[g]};
    const std::vector<std::int16_t> expected = reference::HeldSteps({step});

    SF_INFO info{};
    SNDFILE* file = sf_open("out/minute.wav", SFM_READ, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    std::vector<std::int16_t> samples(static_cast<std::size_t>(info.frames) * 2);
    EXPECT_EQ(sf_readf_short(file, samples.data(), info.frames), info.frames);
    sf_close(file);
    EXPECT_EQ(info.frames, 60 * kSampleRate);
    const auto differ =
        std::mismatch(samples.begin(), samples.end(), expected.begin(), expected.end());
    EXPECT_TRUE(differ.first == samples.end() && differ.second == expected.end())
        << "the first difference at frame " << (differ.first - samples.begin()) / 2;
}

// Every format a user knows is exported as the renderer writes it from what
// "Zapisz" saves: decoded, the same frames, the lossy ones too (their
// encoders are deterministic; only an Ogg stream's serial number is not).
class ExportFormat : public ExportCommandTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(ExportFormat, DecodesAsTheRenderersFile)
{
    const std::string extension = GetParam();
    fakes.fileDialog.answers = {"out/export." + extension, std::string("saved.syl")};
    Run([&](CToneDlg&, DialogDriver& d) {
        d.Type(res::IDC_DURATION, "1");
        Export(d);
        d.Click(res::IDC_SAVE);
    });
    EXPECT_EQ(Texts(), std::vector<std::string>{"Dźwięk zapisany w pliku\nout/export." + extension +
                                                " | Eksport dźwięku"});
    ASSERT_EQ(Rendered("saved.syl", "out/cli." + extension), "");
    const Sound exported = ReadSound("out/export." + extension);
    const Sound rendered = ReadSound("out/cli." + extension);
    const int rate = extension == "opus" ? 48000 : kSampleRate;  // Opus has no 44100 Hz
    EXPECT_EQ(exported.info.samplerate, rate);
    EXPECT_EQ(exported.info.frames, 60 * rate);
    EXPECT_EQ(exported.info.frames, rendered.info.frames);
    EXPECT_TRUE(exported.samples == rendered.samples) << "the export differs from the renderer";
}

INSTANTIATE_TEST_SUITE_P(Formats, ExportFormat,
                         ::testing::Values("wav", "flac", "ogg", "opus", "mp3"),
                         [](const auto& info) { return std::string(info.param); });

// With a sequence loaded the export is the sequence, whole, whatever the
// duration box says; once the user has taken over, it is the settings again.
TEST_F(ExportCommandTest, ALoadedSequenceIsExportedWholeAsTheRendererWritesIt)
{
    ProgrammeRecord b = TwoGenerators();
    b.freq[0] = 260.0;
    b.genOn[2] = 0;
    ASSERT_TRUE(WriteProgramme("a.syl", TwoGenerators()).Ok());
    ASSERT_TRUE(WriteProgramme("b.syl", b).Ok());
    std::ofstream("s.sylseq") << "0:01 a.syl\n0:02 a.syl -> b.syl\n";
    fakes.fileDialog.answers = {std::string("out/seq.wav"), std::string("out/after.wav")};
    Run([&](CToneDlg& w, DialogDriver& d) {
        ASSERT_TRUE(w.LoadSequenceFile("s.sylseq"));
        d.Type(res::IDC_DURATION, "1");
        Export(d);
        d.Click(Ids(0).enable);  // takes over
        d.Click(Ids(0).enable);
        Export(d);
    });
    EXPECT_EQ(Texts(), (std::vector<std::string>{
                           "Dźwięk zapisany w pliku\nout/seq.wav | Eksport dźwięku",
                           "Dźwięk zapisany w pliku\nout/after.wav | Eksport dźwięku"}));

    ASSERT_EQ(Rendered("s.sylseq", "out/cli.wav"), "");
    const Sound exported = ReadSound("out/seq.wav");
    const Sound rendered = ReadSound("out/cli.wav");
    EXPECT_EQ(exported.info.frames, 3 * kSampleRate);
    EXPECT_EQ(exported.info.frames, rendered.info.frames);
    EXPECT_TRUE(exported.samples == rendered.samples) << "the export differs from the renderer";
    EXPECT_EQ(ReadSound("out/after.wav").info.frames, 60 * kSampleRate);
}

// "Anuluj" stops the work and takes its unfinished file with it; a file of
// that name from before stays as it was. Long exports go to FLAC, which stays
// small should a cancel fail.
TEST_F(ExportCommandTest, AnulujLeavesNothingBehind)
{
    std::ofstream("out/long.flac") << "an earlier export";
    fakes.fileDialog.answers = {std::string("out/long.flac")};
    int barSeen = 0;
    Run([&](CToneDlg&, DialogDriver& d) {
        d.Type(res::IDC_DURATION, "900");  // fifteen hours: far longer than the test
        platform::testing::OnNextModal([&](DialogDriver& progress) {
            EXPECT_EQ(progress.Title(), "Eksport dźwięku");
            EXPECT_EQ(progress.Text(CProgressDialog::IDC_PROGRESS_TEXT), "Zapisuję long.flac");
            EXPECT_TRUE(RunExportUntil([&] { return progress.ProgressPos(kBar) > 0; }));
            EXPECT_EQ(Listing("out").size(), 2u) << "the export has its temporary file";
            barSeen = progress.ProgressPos(kBar);
            progress.Click(IDCANCEL);
        });
        Export(d);
        // The dialog closed without waiting; the work removes its temporary
        // on its own, and the window says nothing meanwhile either.
        EXPECT_TRUE(RunEventsUntil([] { return CWorkerThread::AbandonedCount() == 0; }))
            << "the cancelled work was not reaped";
        ProcessEvents(20);
    });
    EXPECT_GT(barSeen, 0);
    EXPECT_LT(barSeen, 1000);
    EXPECT_TRUE(fakes.messageBox.calls.empty()) << Texts()[0];
    EXPECT_EQ(Listing("out"), std::vector<std::string>{"long.flac"});
    EXPECT_EQ(Contents("out/long.flac"), "an earlier export");
}

// The export runs off the user-interface thread: while it renders, the
// window refills every block the device has played.
TEST_F(ExportCommandTest, PlaybackGoesOnWhileItRenders)
{
    fakes.fileDialog.answers = {std::string("out/while.flac")};  // small, should it run on
    std::size_t refilledDuring = 0;
    Run([&](CToneDlg& w, DialogDriver& d) {
        d.Type(res::IDC_DURATION, "600");
        d.Click(IDOK);
        ASSERT_EQ(w.m_playing, 1);
        platform::testing::OnNextModal([&](DialogDriver& progress) {
            ASSERT_TRUE(RunExportUntil([&] { return progress.ProgressPos(kBar) > 0; }));
            const std::size_t before = fakes.waveOut.played.size();
            for (int i = 0; i < 6; ++i) {
                ASSERT_TRUE(fakes.waveOut.FinishBlock());
                ProcessEvents();
                EXPECT_EQ(fakes.waveOut.Queued(), 2u) << "block " << i << " was not refilled";
            }
            refilledDuring = fakes.waveOut.played.size() - before;
            EXPECT_LT(progress.ProgressPos(kBar), 1000) << "the export was over too soon";
            progress.Click(IDCANCEL);
        });
        Export(d);
        EXPECT_EQ(w.m_playing, 1);
        d.Click(res::IDC_STOP);
    });
    EXPECT_EQ(refilledDuring, 6u);
}

// Each way an export does not happen says why in Polish, or nothing for a
// cancel, and leaves no file.
struct Message {
    std::string text;
    std::string caption;
    UINT flags;
};

struct RefusalCase {
    const char* name;
    std::function<void(platform::testing::FakeServices&)> script;
    const char* duration;  // typed into the box first
    std::vector<Message> messages;
    std::size_t fileDialogs;
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class ExportRefused : public ExportCommandTest,
                      public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(ExportRefused, SaysWhyAndWritesNothing)
{
    GetParam().script(fakes);
    Run([&](CToneDlg&, DialogDriver& d) {
        d.Type(res::IDC_DURATION, GetParam().duration);
        Export(d);
    });
    const auto& calls = fakes.messageBox.calls;
    ASSERT_EQ(calls.size(), GetParam().messages.size()) << ::testing::PrintToString(Texts());
    for (std::size_t i = 0; i < calls.size(); ++i) {
        const Message& expected = GetParam().messages[i];
        EXPECT_EQ(calls[i].text, expected.text);
        EXPECT_EQ(calls[i].caption, expected.caption);
        EXPECT_EQ(calls[i].flags, expected.flags);
    }
    EXPECT_EQ(fakes.fileDialog.calls.size(), GetParam().fileDialogs);
    EXPECT_TRUE(Listing("out").empty());
}

constexpr UINT kError = MB_OK | MB_ICONERROR;

INSTANTIATE_TEST_SUITE_P(
    Cases, ExportRefused,
    ::testing::Values(
        RefusalCase{
            "DialogCancelled", [](auto& f) { f.fileDialog.answers = {std::nullopt}; }, "1", {}, 1},
        RefusalCase{"DialogFails",
                    [](auto& f) { f.fileDialog.failWith = CDERR_INITIALIZATION; },
                    "1",
                    {{"Wystąpił błąd !!!", "Uwaga !!!", kError}},
                    1},
        RefusalCase{"UnknownExtension",
                    [](auto& f) { f.fileDialog.answers = {std::string("out/x.xyz")}; },
                    "1",
                    {{"Nie znam formatu dźwięku o takim rozszerzeniu !\nWybierz jedno z listy "
                      "typów plików, np. .wav albo .flac.",
                      "I jak ?", kError}},
                    1},
        // .mpc is Musepack to most users; the window does not write the
        // sampler format of that extension.
        RefusalCase{"SamplerFormatOfMusepacksExtension",
                    [](auto& f) { f.fileDialog.answers = {std::string("out/x.mpc")}; },
                    "1",
                    {{"Nie znam formatu dźwięku o takim rozszerzeniu !\nWybierz jedno z listy "
                      "typów plików, np. .wav albo .flac.",
                      "I jak ?", kError}},
                    1},
        RefusalCase{"MissingFolder",
                    [](auto& f) { f.fileDialog.answers = {std::string("out/none/x.wav")}; },
                    "1",
                    {{"Nie udało się wyeksportować dźwięku !!!\n\nNie ma takiego pliku ani "
                      "folderu: nie mogę utworzyć pliku w folderze „out/none/x.wav”.",
                      "Uwaga !!!", kError}},
                    1},
        // Fifteen hours and more: past the 4 GiB that a WAV header can count.
        RefusalCase{"TooLongForWav",
                    [](auto& f) { f.fileDialog.answers = {std::string("out/x.wav")}; },
                    "999",
                    {{"Plik byłby dłuższy niż 4 GiB, na ile pozwala ten format; wybierz .w64, "
                      ".rf64 lub .flac.",
                      "I jak ?", kError}},
                    1},
        RefusalCase{"TooLongForAiff",
                    [](auto& f) { f.fileDialog.answers = {std::string("out/x.aiff")}; },
                    "900",
                    {{"Plik byłby dłuższy niż 4 GiB, na ile pozwala ten format; wybierz .w64, "
                      ".rf64 lub .flac.",
                      "I jak ?", kError}},
                    1},
        RefusalCase{"NoThread",
                    [](auto& f) {
                        f.fileDialog.answers = {std::string("out/x.wav")};
                        f.threads.failStart = true;
                    },
                    "1",
                    {{"Nie mogę rozpocząć eksportu !!!", "Błąd !!!", kError}},
                    1},
        RefusalCase{"DurationRefused",
                    [](auto&) {},
                    "0",
                    {{"Wprowadź liczbę całkowitą w polu „Czas trwania” z zakresu od 1 do "
                      "999999.",
                      "Sylmor", MB_OK | MB_ICONEXCLAMATION}},
                    0}),
    [](const auto& info) { return std::string(info.param.name); });

// Known before a frame is made: no work starts to be thrown away at the end.
TEST_F(ExportCommandTest, ALengthTheFormatCannotHoldStartsNoWork)
{
    fakes.fileDialog.answers = {std::string("out/x.wav")};
    Run([&](CToneDlg&, DialogDriver& d) {
        d.Type(res::IDC_DURATION, "999");
        Export(d);
    });
    EXPECT_EQ(fakes.threads.started, 0);
    EXPECT_EQ(Texts().size(), 1u);
}

#ifndef _WIN32
// The export writes as "Zapisz" saves: a FIFO chosen by name is refused at
// once, neither waited on nor replaced by a file.
TEST_F(ExportCommandTest, AFifoIsRefusedAndKept)
{
    ASSERT_EQ(::mkfifo("out/fifo.wav", 0644), 0);
    fakes.fileDialog.answers = {std::string("out/fifo.wav")};
    Run([&](CToneDlg&, DialogDriver& d) {
        d.Type(res::IDC_DURATION, "1");
        Export(d);
    });
    EXPECT_EQ(Texts(),
              std::vector<std::string>{"Nie udało się wyeksportować dźwięku !!!\n\n"
                                       "„out/fifo.wav” nie jest zwykłym plikiem. | Uwaga !!!"});
    struct stat status {};
    ASSERT_EQ(::lstat("out/fifo.wav", &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
    EXPECT_EQ(Listing("out"), std::vector<std::string>{"fifo.wav"});
}
#endif

// The dialog offers the name of the last export again.
TEST_F(ExportCommandTest, OffersTheLastNameAgain)
{
    fakes.fileDialog.answers = {std::string("out/first.au"), std::nullopt};
    Run([&](CToneDlg&, DialogDriver& d) {
        d.Type(res::IDC_DURATION, "1");
        Export(d);
        Export(d);
    });
    ASSERT_EQ(fakes.fileDialog.calls.size(), 2u);
    EXPECT_EQ(fakes.fileDialog.calls[0].offeredName, "");
    EXPECT_EQ(fakes.fileDialog.calls[1].offeredName, "out/first.au");
    EXPECT_EQ(Listing("out"), std::vector<std::string>{"first.au"});
}

// One entry per format a user knows, then all of them; the chosen entry
// gives a bare name its extension, and is offered again next time.
TEST_F(ExportCommandTest, OffersEachKnownFormatAndTheChosenOneNamesTheFile)
{
    fakes.fileDialog.answers = {std::string("out/nagranie"), std::nullopt};
    fakes.fileDialog.filterChoices = {2};
    Run([&](CToneDlg&, DialogDriver& d) {
        d.Type(res::IDC_DURATION, "1");
        Export(d);
        Export(d);
    });
    ASSERT_EQ(fakes.fileDialog.calls.size(), 2u);
    std::vector<std::string> shown;
    for (const FileFilter& type : fakes.fileDialog.calls[0].filters)
        shown.push_back(type.description.substr(0, type.description.find(" (")));
    EXPECT_EQ(shown,
              (std::vector<std::string>{"WAV", "FLAC, bezstratny", "Ogg Vorbis", "Opus", "MP3",
                                        "AIFF", "W64, także ponad 4 GiB", "RF64, także ponad 4 GiB",
                                        "Wszystkie obsługiwane"}));
    const auto& types = fakes.fileDialog.calls[0].filters;
    EXPECT_EQ(types[1].pattern, "*.flac");
    EXPECT_EQ(types[1].extension, "flac");
    EXPECT_EQ(types[5].pattern, "*.aiff;*.aif");
    EXPECT_EQ(types.back().pattern.rfind("*.wav;", 0), 0u);
    EXPECT_EQ(types.back().pattern.find("mpc"), std::string::npos) << types.back().pattern;
    EXPECT_EQ(fakes.fileDialog.calls[0].filterIndex, 1u);
    EXPECT_EQ(fakes.fileDialog.calls[1].filterIndex, 2u);
    EXPECT_EQ(Listing("out"), std::vector<std::string>{"nagranie.flac"});
}

// Each kind of file's dialog opens where that kind was last chosen, and the
// place is kept in the user's settings for the next run.
TEST_F(ExportCommandTest, EachKindOfFileOpensWhereItWasLastChosen)
{
    fakes.settings.values["Foldery/syl"] = "/programy/z/wczoraj";
    fakes.fileDialog.answers = {std::string("out/x.wav"), std::nullopt, std::nullopt, std::nullopt};
    Run([&](CToneDlg&, DialogDriver& d) {
        d.Type(res::IDC_DURATION, "1");
        Export(d);
        Export(d);
        d.Click(res::IDC_LOAD);
        d.Click(res::IDC_LOAD);
    });
    ASSERT_EQ(fakes.fileDialog.calls.size(), 4u);
    EXPECT_EQ(fakes.fileDialog.calls[0].initialDir, "");
    EXPECT_EQ(fakes.fileDialog.calls[1].initialDir, "out");
    EXPECT_EQ(fakes.fileDialog.calls[2].initialDir, "/programy/z/wczoraj");
    EXPECT_EQ(fakes.settings.values["Foldery/eksport"], "out");
    EXPECT_EQ(fakes.settings.values["Foldery/syl"], "/programy/z/wczoraj") << "a cancel moved it";
}

}  // namespace
}  // namespace sylmor::test
