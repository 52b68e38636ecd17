// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ranges/RangesDlg.h"

#include <cmath>
#include <limits>

#include "platform/DataExchange.h"
#include "platform/MessageBox.h"
#include "res/ResourceIds.h"

namespace sylmor {

using namespace platform;
using res::kRangeIds;

std::uint32_t SliderUnitsFromHertz(double hertz, double unitsPerHertz)
{
    const double units = std::round(hertz * unitsPerHertz);
    if (!(units > 0.0))  // also NaN
        return 0;
    constexpr double kLargest = std::numeric_limits<std::uint32_t>::max();
    if (units >= kLargest)
        return std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(units);
}

CRangesDlg::CRangesDlg() : CDialog(res::IDD_RANGES)
{
    // The opener sets the sides; until then every generator shows "L-/P+".
    for (auto& side : m_side)
        side = 1;
    for (auto& limit : m_limit)
        limit = 0.0;
    MapCommand<CRangesDlg>(BN_CLICKED, res::IDC_RANGES_SAVE, &CRangesDlg::OnSaveRanges);
    MapCommand<CRangesDlg>(BN_CLICKED, res::IDC_RANGES_LOAD, &CRangesDlg::OnLoadRanges);
}

void CRangesDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    // In entry order, which is what a failing box and the file both follow.
    DDX_Text(pDX, kRangeIds[0].freqTo, m_limit[0]);
    DDX_Text(pDX, kRangeIds[0].freqFrom, m_limit[1]);
    DDX_Text(pDX, kRangeIds[0].diffFrom, m_limit[2]);
    DDX_Text(pDX, kRangeIds[0].diffTo, m_limit[3]);
    for (int g = 1; g < kGenerators; ++g) {
        DDX_Text(pDX, kRangeIds[g].freqFrom, m_limit[FreqFromEntry(g)]);
        DDX_Text(pDX, kRangeIds[g].freqTo, m_limit[FreqToEntry(g)]);
        DDX_Text(pDX, kRangeIds[g].diffFrom, m_limit[DiffFromEntry(g)]);
        DDX_Text(pDX, kRangeIds[g].diffTo, m_limit[DiffToEntry(g)]);
    }
}

BOOL CRangesDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    ShowSides();
    return TRUE;
}

void CRangesDlg::OnOK()
{
    // A box without a number has had its message and the focus; checking
    // the limits as well would beep and pull the focus away from it.
    if (!UpdateData(TRUE))
        return;
    if (ValidateAll())
        CDialog::OnOK();
}

BOOL CRangesDlg::ValidateGenerator(double freqFrom, double freqTo, double diffFrom, double diffTo)
{
    // Written so that NaN fails every test.
    const bool ok = freqFrom + 10 <= freqTo     // a frequency range of 10 Hz at least
                    && diffFrom + 1 <= diffTo   // a difference range of 1 Hz at least
                    && diffTo + 20 <= freqFrom  // neither ear goes below 20 Hz
                    && freqFrom >= 20 && freqTo <= 20000 && diffFrom >= 0 && diffTo <= 19980;
    if (ok)
        return TRUE;
    MessageBeep(MB_ICONINFORMATION);
    return FALSE;
}

BOOL CRangesDlg::ValidateAll()
{
    ReadSides();
    for (int g = 0; g < kGenerators; ++g) {
        if (ValidateGenerator(m_limit[FreqFromEntry(g)], m_limit[FreqToEntry(g)],
                              m_limit[DiffFromEntry(g)], m_limit[DiffToEntry(g)]))
            continue;
        // Whichever limit failed, the generator's first box is where to start.
        if (CWnd* edit = GetDlgItem(kRangeIds[g].freqFrom)) {
            edit->SetFocus();
            edit->SendMessage(EM_SETSEL, 0, -1);
            edit->SendMessage(EM_SCROLLCARET);
        }
        return FALSE;
    }
    return TRUE;
}

void CRangesDlg::ReadSides()
{
    for (int g = 0; g < kGenerators; ++g)
        m_side[g] = IsDlgButtonChecked(kRangeIds[g].sidePlus) == BST_CHECKED ? 1 : -1;
}

void CRangesDlg::ShowSides()
{
    for (int g = 0; g < kGenerators; ++g) {
        const auto& ids = kRangeIds[g];
        CheckRadioButton(ids.sidePlus, ids.sideMinus,
                         m_side[g] == 1 ? ids.sidePlus : ids.sideMinus);
    }
}

}  // namespace sylmor
