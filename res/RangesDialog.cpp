// SPDX-License-Identifier: GPL-3.0-or-later
#include <string>

#include "res/Resources.h"

namespace sylmor::res {

using namespace platform;

namespace {

// Lays out the range settings dialog: eight generator boxes in two rows of four above a row of
// buttons. AddGenerator fills one box with the limits for frequency and difference and the two
// side radio buttons, all placed from the box's corner. The order of the controls matters, because
// the Group style divides the list into runs. NameControls then names the finished list, and the
// template is kept for later calls.
struct Box {
    int x, y, height;
};
// The column steps are uneven and the lower boxes one unit taller. They end at 94 + 83 = 177, just
// above the buttons at 182.
constexpr Box kBoxes[8] = {{7, 7, 82},  {96, 7, 82},  {185, 7, 82},  {275, 7, 82},
                           {7, 94, 83}, {96, 94, 83}, {185, 94, 83}, {276, 94, 83}};

constexpr unsigned kEdit = ControlStyle::Border | ControlStyle::AutoHScroll | ControlStyle::TabStop;
// Every label starts a control group, so each generator's two radio buttons
// form a group of their own.
constexpr unsigned kLabel = ControlStyle::AlignLeft | ControlStyle::Group;

void AddGenerator(std::vector<ControlTemplate>& c, int g, const RangeIds& ids, Box b)
{
    const int x = b.x, y = b.y;
    c.push_back({IDC_STATIC, ControlKind::GroupBox, "Generator " + std::to_string(g + 1), x, y, 85,
                 b.height, ControlStyle::Group});
    c.push_back(
        {IDC_STATIC, ControlKind::StaticText, "Częstotliwość:", x + 21, y + 11, 46, 8, kLabel});
    c.push_back({ids.freqFrom, ControlKind::Edit, "", x + 5, y + 23, 28, 12, kEdit});
    c.push_back({IDC_STATIC, ControlKind::StaticText, "do", x + 37, y + 25, 9, 8, kLabel});
    c.push_back({ids.freqTo, ControlKind::Edit, "", x + 51, y + 23, 28, 12, kEdit});
    c.push_back({IDC_STATIC, ControlKind::StaticText, "Różnica:", x + 29, y + 41, 29, 8, kLabel});
    c.push_back({ids.diffFrom, ControlKind::Edit, "", x + 5, y + 52, 28, 12, kEdit});
    c.push_back({IDC_STATIC, ControlKind::StaticText, "do", x + 37, y + 54, 9, 8, kLabel});
    c.push_back({ids.diffTo, ControlKind::Edit, "", x + 51, y + 52, 28, 12, kEdit});
    // Neither radio button has the Group style, so both belong to the run opened by the "do" label
    // above. LeftText puts the first one's text before its button, and the two buttons face each
    // other.
    c.push_back({ids.sidePlus, ControlKind::RadioButton, "L-/P+", x + 6, y + 69, 32, 10,
                 ControlStyle::TabStop | ControlStyle::LeftText});
    c.push_back({ids.sideMinus, ControlKind::RadioButton, "L+/P-", x + 45, y + 69, 32, 10,
                 ControlStyle::TabStop});
}

}  // namespace

const DialogTemplate& RangesDialog()
{
    static const DialogTemplate t = [] {
        DialogTemplate d;
        d.id = IDD_RANGES;
        d.cx = 368;
        d.cy = 199;
        d.caption = "Zakresy suwaków";
        d.fontName = "MS Sans Serif";
        d.fontPointSize = 8;
        d.style = DialogStyle::Popup | DialogStyle::Caption | DialogStyle::SystemMenu |
                  DialogStyle::ModalFrame;
        for (int g = 0; g < 8; ++g)
            AddGenerator(d.controls, g, kRangeIds[g], kBoxes[g]);
        // Group on the first button also closes the run of the last generator's radio buttons.
        constexpr unsigned button = ControlStyle::TabStop | ControlStyle::Group;
        auto& c = d.controls;
        c.push_back({IDC_RANGES_LOAD, ControlKind::PushButton, "Wczytaj", 7, 182, 40, 14, button});
        c.push_back({IDC_RANGES_SAVE, ControlKind::PushButton, "Zapisz", 51, 182, 40, 14, button});
        c.push_back({IDCANCEL, ControlKind::PushButton, "Anuluj", 277, 182, 40, 14, button});
        c.push_back({IDOK, ControlKind::DefPushButton, "OK", 321, 182, 40, 14, button});
        // The edits have no text and the label "do" occurs sixteen times, so the names must tell
        // generator and limit.
        NameControls(d);
        return d;
    }();
    return t;
}

}  // namespace sylmor::res
