// SPDX-License-Identifier: GPL-3.0-or-later
#include "Version.h"
#include "res/Resources.h"

namespace sylmor::res {

using namespace platform;

namespace {

// Lays out the main window: eight generator groups in two rows of four, and to their right a
// column with the buttons, the duration, the remaining time and the status. AddGenerator appends
// one group from its ids and its corner, and MainDialog adds the column. NameControls comes last
// because it works on the finished list. The template is built on the first call and shared after
// that.
struct Origin {
    int x, y;
};
// A table and not a formula, as the last two groups of the lower row stand one unit further right
// than those above them. A group is 83 by 112, which leaves 4 units to the next: 7 + 83 = 90, then
// 94.
constexpr Origin kGroupOrigins[8] = {{7, 7},   {94, 7},   {181, 7},   {268, 7},
                                     {7, 123}, {94, 123}, {182, 123}, {269, 123}};

constexpr unsigned kSlider = ControlStyle::Vertical | ControlStyle::TicksBoth |
                             ControlStyle::AutoTicks | ControlStyle::TabStop;
constexpr unsigned kEdit = ControlStyle::Border | ControlStyle::AutoHScroll | ControlStyle::TabStop;

// One generator's group, laid out relative to its group box.
void AddGenerator(std::vector<ControlTemplate>& c, const GeneratorIds& ids, Origin o)
{
    // The check box has to follow its group box directly: NameControls recognises the untitled box
    // by its place just before the generator's check box.
    c.push_back({IDC_STATIC, ControlKind::GroupBox, "", o.x, o.y, 83, 112, ControlStyle::Group});
    c.push_back(
        {ids.enable, ControlKind::CheckBox, "Włącz", o.x + 9, o.y, 36, 10, ControlStyle::TabStop});
    // The three sliders are 25 wide at 4, 30 and 56, so the last ends at 81 inside the 83 of the
    // box. Each edit box stands under the slider of the same quantity.
    c.push_back({ids.freqSlider, ControlKind::Trackbar, "", o.x + 4, o.y + 11, 25, 85, kSlider});
    c.push_back({ids.freqEdit, ControlKind::Edit, "", o.x + 3, o.y + 97, 27, 12,
                 kEdit | ControlStyle::AlignRight});
    c.push_back({ids.diffSlider, ControlKind::Trackbar, "", o.x + 30, o.y + 11, 25, 85, kSlider});
    c.push_back({ids.diffEdit, ControlKind::Edit, "", o.x + 30, o.y + 97, 26, 12, kEdit});
    c.push_back({ids.volSlider, ControlKind::Trackbar, "", o.x + 56, o.y + 11, 25, 85, kSlider});
    c.push_back({ids.volEdit, ControlKind::Edit, "", o.x + 58, o.y + 97, 20, 12, kEdit});
}

}  // namespace

const DialogTemplate& MainDialog()
{
    static const DialogTemplate t = [] {
        DialogTemplate d;
        d.id = IDD_MAIN;
        d.cx = 407;
        d.cy = 242;
        d.caption = std::string("Sylmor ") + kShortVersion;
        d.fontName = "MS Sans Serif";
        d.fontPointSize = 8;
        d.style = DialogStyle::Popup | DialogStyle::Caption | DialogStyle::SystemMenu |
                  DialogStyle::MinimizeBox;
        for (int g = 0; g < 8; ++g)
            AddGenerator(d.controls, kGeneratorIds[g], kGroupOrigins[g]);
        constexpr unsigned tab = ControlStyle::TabStop;
        auto& c = d.controls;
        c.push_back(
            {IDOK, ControlKind::DefPushButton, "PLAY", 355, 7, 45, 14, tab | ControlStyle::Group});
        c.push_back({IDC_STOP, ControlKind::PushButton, "STOP", 355, 22, 45, 14,
                     tab | ControlStyle::Disabled});
        c.push_back({IDC_STATIC, ControlKind::StaticText, "Czas trwania:", 357, 41, 44, 8,
                     ControlStyle::AlignLeft});
        c.push_back({IDC_DURATION, ControlKind::Edit, "", 362, 53, 30, 12,
                     tab | ControlStyle::Border | ControlStyle::Number | ControlStyle::AlignCenter |
                         ControlStyle::Multiline});
        c.push_back({IDC_STATIC, ControlKind::StaticText, "Pozostało:", 361, 71, 33, 8,
                     ControlStyle::AlignLeft});
        c.push_back(
            {IDC_REMAINING, ControlKind::StaticText, "00:00", 362, 84, 30, 12,
             ControlStyle::AlignCenter | ControlStyle::Border | ControlStyle::CenterVertically});
        c.push_back({IDC_STATUS, ControlKind::StaticText, "Nie gram.", 361, 106, 33, 8,
                     ControlStyle::AlignCenter});
        c.push_back({IDC_LOAD, ControlKind::PushButton, "Wczytaj", 355, 126, 45, 14, tab});
        c.push_back({IDC_SAVE, ControlKind::PushButton, "Zapisz", 355, 142, 45, 14, tab});
        c.push_back({IDC_SETTINGS, ControlKind::PushButton, "Ustawienia", 355, 166, 45, 14, tab});
        c.push_back({IDCANCEL, ControlKind::PushButton, "Koniec", 355, 221, 45, 14, tab});
        // Needs d.id as well as the controls, since ids repeat between dialogs: 1004 is the first
        // generator's check box here and the second generator's lower frequency limit in the range
        // settings.
        NameControls(d);
        return d;
    }();
    return t;
}

}  // namespace sylmor::res
