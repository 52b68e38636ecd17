// SPDX-License-Identifier: GPL-3.0-or-later
// "Zakresy suwaków": the slider limits in hertz and the sides of the eight
// generators, checked before they may reach the main window, and kept in
// range files.
#pragma once

#include <cstdint>

#include "files/RangeFile.h"
#include "platform/Dialog.h"
#include "state/ToneState.h"

namespace sylmor {

// Positions of generator g's limits in the limit block. Generator 1 keeps
// its frequency limits the other way round; range files store them so.
constexpr int FreqFromEntry(int g) { return g == 0 ? 1 : 4 * g; }
constexpr int FreqToEntry(int g) { return g == 0 ? 0 : 4 * g + 1; }
constexpr int DiffFromEntry(int g) { return 4 * g + 2; }
constexpr int DiffToEntry(int g) { return 4 * g + 3; }

// A limit in hertz back in slider units (10 or 100 per hertz). Rounded to
// the nearest unit, because the hertz shown for a limit are the nearest
// double and may lie just below it (29 hundredths show as 0.29, and
// 0.29 * 100 is 28.999999999999996). Anything below 0 or not a number gives
// 0, anything beyond 32 bits the largest limit.
std::uint32_t SliderUnitsFromHertz(double hertz, double unitsPerHertz);

class CRangesDlg : public platform::CDialog {
public:
    CRangesDlg();

    // Reads the sides, then checks generators 1 to 8; the first that fails
    // gets the focus on its frequency-from box, whole text selected.
    BOOL ValidateAll();
    // FALSE, with one beep, unless the ranges are wide enough, the
    // differences stay 20 Hz below the frequencies and all lie in hearing.
    BOOL ValidateGenerator(double freqFrom, double freqTo, double diffFrom, double diffTo);
    // Radio buttons into m_side: +1 when "L-/P+" is checked, -1 otherwise.
    void ReadSides();
    // m_side into the radio buttons: +1 is "L-/P+", anything else "L+/P-".
    void ShowSides();

    std::int8_t m_side[kGenerators];
    double m_limit[kLimits];  // hertz, in the order above

protected:
    void DoDataExchange(platform::CDataExchange* pDX) override;
    void OnOK() override;
    BOOL OnInitDialog() override;

private:
    void OnSaveRanges();
    void OnLoadRanges();
};

}  // namespace sylmor
