// "Ustawienia": the range settings dialog, and taking its result over.
#include "app/ToneDlg.h"
#include "settings/RangesDlg.h"

namespace sylmor {

using namespace platform;

namespace {

constexpr double kTenthsToHertz = 0.1;
constexpr double kHundredthsToHertz = 0.01;

}  // namespace

void CToneDlg::OnSettings()
{
    CRangesDlg dialog;
    for (int g = 0; g < kGenerators; ++g) {
        dialog.m_side[g] = m_side[g];
        // Multiplied, not divided, as the sliders scale.
        dialog.m_limit[FreqFromEntry(g)] = static_cast<double>(m_rangeMin[2 * g]) * kTenthsToHertz;
        dialog.m_limit[FreqToEntry(g)] = static_cast<double>(m_rangeMax[2 * g]) * kTenthsToHertz;
        dialog.m_limit[DiffFromEntry(g)] = static_cast<double>(m_rangeMin[2 * g + 1]) * kHundredthsToHertz;
        dialog.m_limit[DiffToEntry(g)] = static_cast<double>(m_rangeMax[2 * g + 1]) * kHundredthsToHertz;
    }
    if (dialog.DoModal() != IDOK)
        return;

    for (int g = 0; g < kGenerators; ++g) {
        m_rangeMin[2 * g] = SliderUnitsFromHertz(dialog.m_limit[FreqFromEntry(g)], 10.0);
        m_rangeMax[2 * g] = SliderUnitsFromHertz(dialog.m_limit[FreqToEntry(g)], 10.0);
        m_rangeMin[2 * g + 1] = SliderUnitsFromHertz(dialog.m_limit[DiffFromEntry(g)], 100.0);
        m_rangeMax[2 * g + 1] = SliderUnitsFromHertz(dialog.m_limit[DiffToEntry(g)], 100.0);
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
