// SPDX-License-Identifier: GPL-3.0-or-later
// "Wczytaj sekwencję..." of the window menu, and what playback does while a
// sequence is loaded: its settings block by block in the engine and on the
// screen, its step in the status, its whole length in the countdown. Any
// change the user makes takes over from it.
#include <cmath>
#include <cstdio>

#include "app/ErrorText.h"
#include "app/FileCommands.h"
#include "app/ToneDlg.h"
#include "controls/SliderScale.h"
#include "platform/FileDialog.h"
#include "platform/files/StoredFiles.h"
#include "sequence/SequenceFile.h"

namespace sylmor {

using namespace platform;

namespace {

std::string FileNameOf(const std::string& path)
{
    const auto slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The player says which generators are on; the check boxes are the window's.
void ShowOn(ToneView& view, const ShownOn& on)
{
    for (int g = 0; g < kGenerators; ++g)
        view.m_enableBox[g] = on[static_cast<std::size_t>(g)] ? 1 : 0;
}

}  // namespace

void CToneDlg::OnLoadSequence()
{
    std::string path;
    OPENFILENAME ofn = FileDialogFor(this, kSequenceFiles, path, "Podaj nazwę pliku sekwencji",
                                     OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST);
    if (!ChooseFile(this, ofn, false))
        return;
    LoadSequenceInBackground(path);
}

void CToneDlg::LoadSequenceInBackground(const std::string& path) { m_sequenceLoad.Load(path); }

BOOL CToneDlg::LoadSequenceFile(const std::string& path)
{
    m_sequenceLoad.Drop();
    LoadedSequence loaded;
    loaded.path = path;
    loaded.error = LoadSequence(path, loaded.sequence);
    return TakeSequence(loaded);
}

BOOL CToneDlg::TakeSequence(LoadedSequence& loaded)
{
    if (!loaded.error.Ok()) {
        const WindowMessage message = MessageFor(loaded.error);
        MessageBox(message.text, message.caption, MB_OK | MB_ICONERROR);
        return FALSE;
    }
    m_sequence = std::make_unique<SequencePlayer>(std::move(loaded.sequence));
    if (m_caption.empty())
        m_caption = GetWindowText();
    SetWindowText(m_caption + " – " + FileNameOf(loaded.path));

    // While playing, the sequence takes over from the next block, from
    // whatever sounds now, as it goes from one step to the next; otherwise
    // the window shows where it starts.
    if (!m_playing) {
        ShowOn(*this, m_sequence->Start(*this));
        ApplySliderRanges();
        SyncSlidersFromValues();
    }
    if (m_playing || m_hWaveOut)
        SetCountdown(m_sequence->TotalSeconds());
    UpdateData(FALSE);
    return TRUE;
}

void CToneDlg::StartSequence()
{
    if (!m_sequence)
        return;
    ShowOn(*this, m_sequence->Start(*this));
    m_shownFor = nullptr;  // the feeder plays a copy of it from here
    ApplySliderRanges();
    SyncSlidersFromValues();
    SetCountdown(m_sequence->TotalSeconds());
}

void CToneDlg::SetCountdown(std::int64_t seconds)
{
    m_minLeft = static_cast<std::int32_t>(seconds / 60);
    m_secLeft = static_cast<std::int32_t>(seconds % 60);
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d", m_minLeft, m_secLeft);
    m_remaining = text;
}

void CToneDlg::ShowSequenceBlock(const SoundReport& block)
{
    // The state has the block's settings already; past the end nothing
    // changes and the last settings hold until the countdown stops.
    m_shownFor = m_sequence.get();
    m_shownSettings = block.settings;
    m_shownStep = block.stepText;
    if (block.rangesChanged)
        ApplySliderRanges();
    SyncSlidersFromValues();
    // A generator that is fading out is shown as it will be once it is
    // silent: off, at the values the sequence gives it. That is also what a
    // user who takes over keeps.
    const ProgrammeRecord& settings = block.settings;
    for (int g = 0; g < kGenerators; ++g) {
        if (settings.genOn[g] != 0 || m_genOn[g] == 0)
            continue;
        m_enableBox[g] = 0;
        m_freqEdit[g] = settings.freq[g];
        m_diffEdit[g] = settings.diff[g];
        m_volEdit[g] = settings.volume[g];
        m_freqSlider[g].SetPos(PositionFromValue(SliderKind::Frequency, m_rangeMin[2 * g],
                                                 m_rangeMax[2 * g], settings.freq[g]));
        m_diffSlider[g].SetPos(PositionFromValue(SliderKind::Difference, m_rangeMin[2 * g + 1],
                                                 m_rangeMax[2 * g + 1], settings.diff[g]));
        m_volSlider[g].SetPos(PositionFromVolume(settings.volume[g]));
    }
    // A glide passes through values with every digit a double has; its
    // boxes show them to the hundredth. The state keeps them whole.
    const auto& steps = m_sequence->GetSequence().steps;
    if (block.step >= 0 && static_cast<std::size_t>(block.step) < steps.size() &&
        steps[static_cast<std::size_t>(block.step)].glide) {
        for (int g = 0; g < kGenerators; ++g) {
            m_freqEdit[g] = std::round(m_freqEdit[g] * 100.0) / 100.0;
            m_diffEdit[g] = std::round(m_diffEdit[g] * 100.0) / 100.0;
        }
    }
    m_status = m_shownStep;
    // At once rather than at the next tick: the check boxes are read back by
    // every edit box's exchange and must show what the state holds.
    UpdateData(FALSE);
}

std::string CToneDlg::PlayingStatus() const
{
    if (!m_sequence)
        return "Gram !!!";
    return m_shownFor == m_sequence.get() ? m_shownStep : m_sequence->StepText();
}

const ProgrammeRecord& CToneDlg::SequenceSettings() const
{
    return m_shownFor == m_sequence.get() ? m_shownSettings : m_sequence->Settings();
}

void CToneDlg::LeaveFade()
{
    // The feeder's copy of the player knows which generator fades; the window
    // sees it as one the block's settings have off while the state has it on.
    if (m_shownFor != m_sequence.get()) {
        ShowOn(*this, m_sequence->Leave(*this));
        return;
    }
    for (int g = 0; g < kGenerators; ++g) {
        if (m_shownSettings.genOn[g] != 0 || m_genOn[g] == 0)
            continue;
        m_genOn[g] = 0;
        m_enableBox[g] = 0;
        m_freq[g] = m_shownSettings.freq[g];
        m_diff[g] = m_shownSettings.diff[g];
        m_volume[g] = m_shownSettings.volume[g];
        m_side[g] = m_shownSettings.side[g];
        MarkGeneratorDirty(g);
    }
}

void CToneDlg::LeaveSequence()
{
    if (!m_sequence)
        return;
    LeaveFade();
    m_sequence.reset();
    m_shownFor = nullptr;
    SetWindowText(m_caption);
    if (m_playing)
        m_status = "Gram !!!";
}

ProgrammeRecord CToneDlg::ProgrammeShown() const
{
    ProgrammeRecord record = CaptureProgramme(*this);
    if (!m_sequence)
        return record;
    // The state differs from the window only for a generator fading out.
    const ProgrammeRecord& settings = SequenceSettings();
    for (int g = 0; g < kGenerators; ++g) {
        if (settings.genOn[g] != 0 || record.genOn[g] == 0)
            continue;
        record.genOn[g] = 0;
        record.freq[g] = settings.freq[g];
        record.diff[g] = settings.diff[g];
        record.volume[g] = settings.volume[g];
        record.side[g] = settings.side[g];
    }
    return record;
}

void CToneDlg::SequenceStopped()
{
    // Kept for the next PLAY; a generator caught fading out is put off as
    // the window shows it, so that a save writes what is shown.
    if (m_sequence)
        LeaveFade();
}

}  // namespace sylmor
