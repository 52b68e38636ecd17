// The main window: the program state and tone engine, bound to dialog 102.
//
// Its handlers are split by subject, all in app/: start-up, menu and closing
// in ToneDlg.cpp, the generator controls in ControlEvents.cpp, playback and
// the countdown in Playback.cpp, programme files in ProgrammeCommands.cpp,
// the range settings in ranges/.
#pragma once

#include "controls/SliderOps.h"
#include "controls/SliderScale.h"
#include "engine/ToneEngine.h"
#include "platform/Dialog.h"
#include "platform/FileDialog.h"
#include "platform/Resources.h"
#include "platform/SliderCtrl.h"
#include "platform/WaveOut.h"

namespace sylmor {

// The countdown's window timer.
constexpr UINT kCountdownTimer = 777;

class CToneDlg : public platform::CDialog, public ToneEngine {
public:
    explicit CToneDlg(platform::CWnd* parent = nullptr);
    ~CToneDlg() override;

    // Programme file: from a dialog, or "default.syl" without one while
    // m_startup is set. TRUE when a whole programme was taken over.
    BOOL LoadProgramme();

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

    // Output device.
    platform::HWAVEOUT m_hWaveOut = nullptr;
    platform::WAVEHDR m_hdr[2] = {};

protected:
    void DoDataExchange(platform::CDataExchange* pDX) override;
    platform::LRESULT DefWindowProc(platform::UINT msg, platform::WPARAM wParam,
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

    // Playback.
    void OnStop();
    void OnDeviceOpened();
    void OnBlockDone();
    void OnDeviceLost();
    void StopAfterTeardown();
    void StopCountdown();
    void ReleaseWaitingDevice();
    void ReturnToIdle();
    std::uint8_t PrepareHeader(platform::WAVEHDR* hdr);
    std::uint8_t UnprepareHeader(platform::WAVEHDR* hdr);
    std::uint8_t WriteHeader(platform::WAVEHDR* hdr);
    std::uint8_t ResetDevice();
    std::uint8_t CloseDevice();
    void SetUpHeader(int i);
    void ShowPlaying(bool playing);

    // Programme files.
    void OnLoadProgramme();
    void OnSaveProgramme();
    std::string m_saveName;  // offered again by the next save

    // Range settings.
    void OnSettings();
};

}  // namespace sylmor
