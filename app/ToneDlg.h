// SPDX-License-Identifier: GPL-3.0-or-later
// The main window: the program state and tone engine, bound to dialog 102.
//
// Its handlers are split by subject, all in app/: start-up, menu and closing
// in ToneDlg.cpp, the generator controls in ControlEvents.cpp, playback and
// the countdown in Playback.cpp, programme files in ProgrammeCommands.cpp,
// the export of the sound in ExportCommand.cpp, sequences in
// SequenceCommands.cpp, the range settings in ranges/.
#pragma once

#include <memory>
#include <string>

#include "app/SequenceLoad.h"
#include "app/SoundFeeder.h"
#include "controls/SliderOps.h"
#include "controls/SliderScale.h"
#include "engine/ToneEngine.h"
#include "platform/Dialog.h"
#include "platform/FileDialog.h"
#include "platform/Resources.h"
#include "platform/SliderCtrl.h"
#include "platform/WaveOut.h"
#include "sequence/SequencePlayer.h"

namespace sylmor {

// The countdown's window timer.
constexpr UINT kCountdownTimer = 777;
struct RangeRecord;

class CToneDlg : public platform::CDialog, public ToneEngine {
public:
    explicit CToneDlg(platform::CWnd* parent = nullptr);
    ~CToneDlg() override;

    // Programme file: from a dialog, or without one while m_startup is set:
    // a programme named in m_startupFile, or else "default.syl", whose
    // absence is no error. TRUE when a whole programme was taken over.
    BOOL LoadProgramme();

    // Sequence file (.sylseq), read whole: PLAY plays it until the user
    // changes a setting or loads a programme. TRUE when it was taken; a
    // refused one has been reported and changes nothing. Read on this
    // thread, as at start; a load still running is not taken.
    BOOL LoadSequenceFile(const std::string& path);
    // The same, read on a worker thread; the window changes only once the
    // file has been read, and meanwhile handles events and plays on. A load
    // asked for while one runs replaces it.
    void LoadSequenceInBackground(const std::string& path);
    bool IsLoadingSequence() const { return m_sequenceLoad.IsLoading(); }
    bool HasSequence() const { return m_sequence != nullptr; }

    // Named on the command line: a programme opened at start instead of
    // "default.syl", a range file (.rng), shown at start in "Zakresy
    // suwaków", where OK takes it over, or a sequence (.sylseq), loaded over
    // the default programme.
    std::string m_startupFile;

    // Slider operations on the 24 sliders of this window.
    void ApplySliderRanges();
    void SyncSlidersFromValues();
    void ClampValuesToRanges();

    // Declared in the order the exchange binds them: generator 8 first,
    // volume, difference, frequency within each.
    platform::CSliderCtrl m_volSlider[kGenerators];
    platform::CSliderCtrl m_diffSlider[kGenerators];
    platform::CSliderCtrl m_freqSlider[kGenerators];

    platform::HICON m_hIcon = nullptr;

    // Output device: not null from PLAY to the stop. The device itself is
    // opened, fed and closed on the feeder's thread.
    platform::HWAVEOUT m_hWaveOut = nullptr;

    // Playback's thread, from PLAY to the stop; null otherwise.
    const SoundFeeder* Feeder() const { return m_feeder.get(); }

protected:
    void DoDataExchange(platform::CDataExchange* pDX) override;
    // Every message, then what it changed is published to the feeder.
    platform::LRESULT WindowProc(platform::UINT msg, platform::WPARAM wParam,
                                 platform::LPARAM lParam) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    void OnSysCommand(UINT id, platform::LPARAM lParam) override;
    void OnVScroll(UINT code, UINT pos, platform::CSliderCtrl* sender) override;
    void OnTimer(UINT id) override;

private:
    SliderSet Sliders();

    // Generator controls.
    void OnFreqEditLeft(UINT id);
    void OnDiffEditLeft(UINT id);
    void OnVolEditLeft(UINT id);
    void OnEnableClicked(UINT id);
    void OnDurationLeft();
    void LeaveLimitedEdit(int g, SliderKind kind);
    // The sliders as a screen reader presents them: the values of their boxes.
    void DescribeSliders();

    // Playback.
    void OnStop();
    void OnFeederNews();
    void OnDeviceOpened();
    void OnOpenFailed();
    void OnDeviceLost();
    void ReportFailures(const SoundStep* failed, int count);
    void StopAfterTeardown();
    void StopCountdown();
    void ReleaseWaitingDevice();
    void ReturnToIdle();
    void PublishToFeeder();
    void ShowPlaying(bool playing);
    void ArmNextTick();
    std::uint64_t m_countdownStart = 0;  // steady clock at PLAY, in ms
    std::uint32_t m_ticks = 0;           // countdown ticks since PLAY
    std::unique_ptr<SoundFeeder> m_feeder;
    platform::WaveOutDevice m_feederDevice;  // what m_hWaveOut names while it plays
    SoundSettings m_published;               // the settings as the feeder has them
    const SequencePlayer* m_publishedSequence = nullptr;
    bool m_takingNews = false;  // the feeder's own settings are not sent back to it

    // Programme files.
    void OnLoadProgramme();
    void OnSaveProgramme();
    std::string m_saveName;  // offered again by the next save

    // Range settings.
    void OnSettings();
    void RunSettings(const RangeRecord* shown);  // null: the window's own limits and sides
    void ShowStartupRanges();

    // The sound to a file, from the window menu.
    void OnExportSound();
    std::string m_exportName;          // offered again by the next export
    platform::DWORD m_exportType = 1;  // the entry of the type list chosen last

    // Sequences.
    void OnLoadSequence();
    void StartSequence();  // PLAY: the first settings and the whole length
    void ShowSequenceBlock(const SoundReport& block);  // a sequence's block, mixed
    void LeaveSequence();    // the user takes over; without a sequence nothing
    void SequenceStopped();  // playback has gone back to idle
    std::string PlayingStatus() const;
    ProgrammeRecord ProgrammeShown() const;           // the state as the window shows it
    const ProgrammeRecord& SequenceSettings() const;  // of the block shown last
    void LeaveFade();  // a generator fading out is put off as it is shown
    void SetCountdown(std::int64_t seconds);
    BOOL TakeSequence(LoadedSequence& loaded);  // a read file into the window
    std::unique_ptr<SequencePlayer> m_sequence;
    CSequenceLoad m_sequenceLoad{[this](LoadedSequence& loaded) {
        // A window closed meanwhile takes nothing.
        if (IsAttached())
            TakeSequence(loaded);
    }};
    // The block of m_sequence the feeder played last (its own copy moves on;
    // this one stays where PLAY started it).
    const SequencePlayer* m_shownFor = nullptr;
    ProgrammeRecord m_shownSettings;
    std::string m_shownStep;
    std::string m_caption;  // the window's own, while a sequence's name is added to it
};

}  // namespace sylmor
