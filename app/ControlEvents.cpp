// SPDX-License-Identifier: GPL-3.0-or-later
// What the generator controls of the main window do: a slider moved, an edit
// box left, an on/off box clicked, the duration box left.
#include <utility>

#include "app/ToneDlg.h"
#include "controls/SliderScale.h"
#include "platform/DataExchange.h"
#include "platform/SliderCtrl.h"
#include "res/ResourceIds.h"

namespace sylmor {

using namespace platform;

namespace {

int GeneratorOf(UINT id, int res::GeneratorIds::*field)
{
    for (int g = 0; g < kGenerators; ++g) {
        if (res::kGeneratorIds[g].*field == static_cast<int>(id))
            return g;
    }
    return -1;
}

}  // namespace

void CToneDlg::DescribeSliders()
{
    // Read at the time of asking: the limits change with the range settings.
    const auto scale = [this](SliderKind kind, int r, const double* shown) {
        return SliderValueScale{[shown] { return *shown; },
                                [this, kind, r](std::int32_t p) {
                                    return ValueFromPosition(kind, m_rangeMin[r], m_rangeMax[r], p);
                                },
                                [this, kind, r](double v) {
                                    return PositionFromValue(kind, m_rangeMin[r], m_rangeMax[r], v);
                                }};
    };
    for (int g = 0; g < kGenerators; ++g) {
        m_freqSlider[g].SetValueScale(scale(SliderKind::Frequency, 2 * g, &m_freqEdit[g]));
        m_diffSlider[g].SetValueScale(scale(SliderKind::Difference, 2 * g + 1, &m_diffEdit[g]));
        SliderValueScale volume = scale(SliderKind::Volume, 0, nullptr);
        volume.shown = [this, g] { return static_cast<double>(m_volEdit[g]); };
        m_volSlider[g].SetValueScale(std::move(volume));
    }
}

void CToneDlg::OnVScroll(UINT code, UINT pos, CSliderCtrl* sender)
{
    // Codes 0 to 8 are the ones a slider sends; all of them mean "moved".
    if (code <= SB_ENDSCROLL) {
        for (int g = 0; g < kGenerators; ++g) {
            if (sender == &m_freqSlider[g]) {
                LeaveSequence();
                const double v = ValueFromPosition(SliderKind::Frequency, m_rangeMin[2 * g],
                                                   m_rangeMax[2 * g], m_freqSlider[g].GetPos());
                m_freq[g] = m_freqEdit[g] = v;
            } else if (sender == &m_diffSlider[g]) {
                LeaveSequence();
                const double v = ValueFromPosition(SliderKind::Difference, m_rangeMin[2 * g + 1],
                                                   m_rangeMax[2 * g + 1], m_diffSlider[g].GetPos());
                m_diff[g] = m_diffEdit[g] = v;
            } else if (sender == &m_volSlider[g]) {
                LeaveSequence();
                const std::uint16_t v = VolumeFromPosition(m_volSlider[g].GetPos());
                m_volume[g] = v;
                m_volEdit[g] = v;
            } else {
                continue;
            }
            MarkGeneratorDirty(g);
            UpdateData(FALSE);  // the edit box follows the thumb during a drag
            break;
        }
    }
    CDialog::OnVScroll(code, pos, sender);
}

void CToneDlg::LeaveLimitedEdit(int g, SliderKind kind)
{
    UpdateData(TRUE);  // a failure has shown its message; the last good value is kept
    LeaveSequence();   // after the exchange, which reads the status back
    const bool freq = kind == SliderKind::Frequency;
    const int r = freq ? 2 * g : 2 * g + 1;
    double& value = freq ? m_freq[g] : m_diff[g];
    double& edit = freq ? m_freqEdit[g] : m_diffEdit[g];
    CSliderCtrl& slider = freq ? m_freqSlider[g] : m_diffSlider[g];

    value = edit;
    const double lower = static_cast<double>(m_rangeMin[r]) * UnitOf(kind);
    const double upper = static_cast<double>(m_rangeMax[r]) * UnitOf(kind);
    // A value inside the limits stays exactly as typed; only the thumb is
    // rounded to a slider position.
    if (value < lower)
        value = lower;
    else if (value > upper)
        value = upper;
    slider.SetPos(PositionFromEdit(kind, m_rangeMin[r], m_rangeMax[r], value));
    edit = value;
    UpdateData(FALSE);
    MarkGeneratorDirty(g);
}

void CToneDlg::OnFreqEditLeft(UINT id)
{
    LeaveLimitedEdit(GeneratorOf(id, &res::GeneratorIds::freqEdit), SliderKind::Frequency);
}

void CToneDlg::OnDiffEditLeft(UINT id)
{
    LeaveLimitedEdit(GeneratorOf(id, &res::GeneratorIds::diffEdit), SliderKind::Difference);
}

void CToneDlg::OnVolEditLeft(UINT id)
{
    const int g = GeneratorOf(id, &res::GeneratorIds::volEdit);
    UpdateData(TRUE);
    LeaveSequence();
    const UINT n = m_volEdit[g];
    m_volume[g] = ClampVolume(n);
    m_volSlider[g].SetPos(PositionFromVolume(m_volume[g]));
    m_volEdit[g] = m_volume[g];
    UpdateData(FALSE);
    MarkGeneratorDirty(g);
}

void CToneDlg::OnEnableClicked(UINT id)
{
    // Follows the model, not the box's mark; the two agree from start-up on.
    // The mixer reads m_genOn for every block, so no new tables are needed.
    const int g = GeneratorOf(id, &res::GeneratorIds::enable);
    LeaveSequence();  // first: a generator fading out is off from then on, as its box shows
    if (m_genOn[g] != 0) {
        m_genOn[g] = 0;
        m_enableBox[g] = 0;
    } else {
        m_genOn[g] = 1;
        m_enableBox[g] = 1;
    }
}

void CToneDlg::OnDurationLeft()
{
    // Read and checked here; the countdown takes it at the next PLAY.
    UpdateData(TRUE);
}

}  // namespace sylmor
