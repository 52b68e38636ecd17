// SPDX-License-Identifier: GPL-3.0-or-later
// "Ustawienia": the range settings dialog, and taking its result over; and
// a range file named on the command line, shown in the same dialog.
#include <algorithm>
#include <iterator>

#include "app/FileCommands.h"
#include "app/ToneDlg.h"
#include "app/ranges/RangesDlg.h"
#include "controls/SliderScale.h"
#include "platform/files/StoredFiles.h"

namespace sylmor {

using namespace platform;

void CToneDlg::OnSettings() { RunSettings(nullptr); }

void CToneDlg::ShowStartupRanges()
{
    RangeRecord record;
    if (const Error error = ReadRanges(m_startupFile, record); !error.Ok()) {
        ReportFileError(this, error);
        return;
    }
    RunSettings(&record);
}

void CToneDlg::RunSettings(const RangeRecord* shown)
{
    CRangesDlg dialog;
    // Hertz per slider unit and back, as the sliders scale.
    const double freqUnit = UnitOf(SliderKind::Frequency);
    const double diffUnit = UnitOf(SliderKind::Difference);
    const double freqScale = ScaleOf(SliderKind::Frequency);
    const double diffScale = ScaleOf(SliderKind::Difference);
    for (int g = 0; g < kGenerators; ++g) {
        dialog.m_side[g] = m_side[g];
        dialog.m_limit[FreqFromEntry(g)] = static_cast<double>(m_rangeMin[2 * g]) * freqUnit;
        dialog.m_limit[FreqToEntry(g)] = static_cast<double>(m_rangeMax[2 * g]) * freqUnit;
        dialog.m_limit[DiffFromEntry(g)] = static_cast<double>(m_rangeMin[2 * g + 1]) * diffUnit;
        dialog.m_limit[DiffToEntry(g)] = static_cast<double>(m_rangeMax[2 * g + 1]) * diffUnit;
    }
    if (shown) {
        std::copy(std::begin(shown->limit), std::end(shown->limit), dialog.m_limit);
        std::copy(std::begin(shown->side), std::end(shown->side), dialog.m_side);
    }
    if (dialog.DoModal() != IDOK)
        return;
    LeaveSequence();

    for (int g = 0; g < kGenerators; ++g) {
        m_rangeMin[2 * g] = SliderUnitsFromHertz(dialog.m_limit[FreqFromEntry(g)], freqScale);
        m_rangeMax[2 * g] = SliderUnitsFromHertz(dialog.m_limit[FreqToEntry(g)], freqScale);
        m_rangeMin[2 * g + 1] = SliderUnitsFromHertz(dialog.m_limit[DiffFromEntry(g)], diffScale);
        m_rangeMax[2 * g + 1] = SliderUnitsFromHertz(dialog.m_limit[DiffToEntry(g)], diffScale);
    }
    ApplySliderRanges();
    ClampValuesToRanges();
    SyncSlidersFromValues();
    UpdateData(FALSE);
    for (int g = 0; g < kGenerators; ++g)
        m_side[g] = dialog.m_side[g];
    // Even unchanged limits get new tables: each voice changes over at its
    // next loop point.
    MarkAllDirty();
}

}  // namespace sylmor
