// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ToneDlg.h"

#include <utility>

#include "app/AboutDlg.h"
#include "app/CommandLine.h"
#include "controls/SliderOps.h"
#include "platform/DataExchange.h"
#include "platform/Menu.h"
#include "platform/NumberText.h"
#include "platform/WinApp.h"
#include "res/ResourceIds.h"

namespace sylmor {

using namespace platform;
using res::kGeneratorIds;

// Builds the main dialog, which is also a tone engine, and carries its state between members and
// controls. The constructor ties control notifications to handlers. Initialisation then settles
// the values, sizes the sliders to the limits, places them and writes the boxes, in that order. An
// exchange that writes to the controls also publishes the settings to the feeder, so screen and
// sound follow the same members. Closing stops playback before the dialog ends.
CToneDlg::CToneDlg(CWnd* parent) : CDialog(res::IDD_MAIN, parent)
{
    // What the message boxes of the window and its dialogs are titled.
    SetAppTitle("Sylmor");
    // Each range holds a single id. The range form is used because its handlers receive the id, so
    // one handler can serve the same box of every generator.
    for (int g = 0; g < kGenerators; ++g) {
        const auto& ids = kGeneratorIds[g];
        MapCommandRange<CToneDlg>(EN_KILLFOCUS, ids.freqEdit, ids.freqEdit,
                                  &CToneDlg::OnFreqEditLeft);
        MapCommandRange<CToneDlg>(EN_KILLFOCUS, ids.diffEdit, ids.diffEdit,
                                  &CToneDlg::OnDiffEditLeft);
        MapCommandRange<CToneDlg>(EN_KILLFOCUS, ids.volEdit, ids.volEdit, &CToneDlg::OnVolEditLeft);
        MapCommandRange<CToneDlg>(BN_CLICKED, ids.enable, ids.enable, &CToneDlg::OnEnableClicked);
    }
    MapCommand<CToneDlg>(EN_KILLFOCUS, res::IDC_DURATION, &CToneDlg::OnDurationLeft);
    MapCommand<CToneDlg>(BN_CLICKED, res::IDC_STOP, &CToneDlg::OnStop);
    MapCommand<CToneDlg>(BN_CLICKED, res::IDC_LOAD, &CToneDlg::OnLoadProgramme);
    MapCommand<CToneDlg>(BN_CLICKED, res::IDC_SAVE, &CToneDlg::OnSaveProgramme);
    MapCommand<CToneDlg>(BN_CLICKED, res::IDC_SETTINGS, &CToneDlg::OnSettings);
    m_hIcon = LoadIcon(res::IDR_MAINFRAME);
}

// Resetting in the body ends the feeder while the whole window still exists. Left to member
// destruction, it would outlive the members declared after it, such as m_sequence.
CToneDlg::~CToneDlg()
{
    // Every way out passes OnCancel, which stops playback; this only guards
    // against a window that never ran its close (nothing to report to then).
    m_feeder.reset();
}

void CToneDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    for (int g = kGenerators - 1; g >= 0; --g) {
        DDX_Control(pDX, kGeneratorIds[g].volSlider, m_volSlider[g]);
        DDX_Control(pDX, kGeneratorIds[g].diffSlider, m_diffSlider[g]);
        DDX_Control(pDX, kGeneratorIds[g].freqSlider, m_freqSlider[g]);
    }
    const auto generator = [&](int g) {
        DDX_Text(pDX, kGeneratorIds[g].freqEdit, m_freqEdit[g]);
        DDX_Text(pDX, kGeneratorIds[g].diffEdit, m_diffEdit[g]);
        DDX_Text(pDX, kGeneratorIds[g].volEdit, m_volEdit[g]);
    };
    DDX_Check(pDX, kGeneratorIds[0].enable, m_enableBox[0]);
    DDX_Check(pDX, kGeneratorIds[1].enable, m_enableBox[1]);
    DDX_Text(pDX, res::IDC_STATUS, m_status);
    generator(0);
    generator(1);
    // Generators 3 to 8 exchange their enable boxes first and their edits afterwards, as the first
    // two did above.
    for (int g = 2; g < kGenerators; ++g)
        DDX_Check(pDX, kGeneratorIds[g].enable, m_enableBox[g]);
    for (int g = 2; g < kGenerators; ++g)
        generator(g);
    DDX_Text(pDX, res::IDC_REMAINING, m_remaining);
    DDX_Text(pDX, res::IDC_DURATION, m_duration);
    // The limit check directly follows the exchange of the box it checks, so it tests the value
    // just moved.
    DDV_MinMaxUInt(pDX, m_duration, kMinDuration, kMaxDuration);
    if (!pDX->m_bSaveAndValidate)
        PublishToFeeder();
}

BOOL CToneDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    DescribeSliders();
    SelectPolishLocale();
    m_status = "Nie gram.";
    m_duration = 30;
    m_remaining = "00:00";
    // While this is set, LoadProgramme opens the start-up file or the default without a dialog, so
    // it must be cleared again before the user can load anything.
    m_startup = 1;
    if (!LoadProgramme())
        ApplyBuiltInDefaults();
    // Limits go before positions, because a slider keeps its position inside the range it has at
    // that moment.
    ApplySliderRanges();
    SyncSlidersFromValues();
    m_stopping = 0;
    m_playing = 0;
    m_startup = 0;
    UpdateData(FALSE);

    if (CMenu* menu = GetSystemMenu(FALSE)) {
        const std::pair<int, UINT> entries[] = {{res::IDS_LOADSEQUENCE, res::IDM_LOADSEQUENCE},
                                                {res::IDS_EXPORT, res::IDM_EXPORT},
                                                {res::IDS_ABOUTBOX, res::IDM_ABOUTBOX}};
        for (const auto& [string, command] : entries) {
            std::string text;
            LoadString(string, text);
            // A string that comes back empty drops its separator too, so no stray line is left in
            // the menu.
            if (!text.empty()) {
                menu->AppendMenu(MF_SEPARATOR);
                menu->AppendMenu(MF_STRING, command, text);
            }
        }
    }
    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);
    // Before the window shows, as the start-up load's messages are.
    if (NamesRangeFile(m_startupFile))
        ShowStartupRanges();
    else if (NamesSequenceFile(m_startupFile))
        LoadSequenceFile(m_startupFile);
    return TRUE;  // the focus goes to the first tab stop, generator 1's box
}

void CToneDlg::OnSysCommand(UINT id, LPARAM lParam)
{
    // The low four bits belong to the system.
    if ((id & 0xFFF0) == res::IDM_ABOUTBOX) {
        CAboutDlg about;
        about.DoModal();
    } else if ((id & 0xFFF0) == res::IDM_EXPORT) {
        OnExportSound();
    } else if ((id & 0xFFF0) == res::IDM_LOADSEQUENCE) {
        OnLoadSequence();
    } else {
        CDialog::OnSysCommand(id, lParam);
    }
}

void CToneDlg::OnCancel()
{
    // Playback ends while the window and its controls still exist; the base call that closes the
    // dialog comes last.
    OnStop();
    ReleaseWaitingDevice();
    CDialog::OnCancel();
}

SliderSet CToneDlg::Sliders()
{
    // The set holds pointers to this window's own sliders, so it must not outlive the window.
    SliderSet set;
    for (int g = 0; g < kGenerators; ++g) {
        set.freq[g] = &m_freqSlider[g];
        set.diff[g] = &m_diffSlider[g];
        set.vol[g] = &m_volSlider[g];
    }
    return set;
}

// The sylmor:: prefix is needed here and below: without it the name finds the member itself, which
// hides the free function.
void CToneDlg::ApplySliderRanges() { sylmor::ApplySliderRanges(*this, Sliders()); }

void CToneDlg::SyncSlidersFromValues() { sylmor::SyncSlidersFromValues(*this, Sliders()); }

void CToneDlg::ClampValuesToRanges() { sylmor::ClampValuesToRanges(*this); }

}  // namespace sylmor
