// SPDX-License-Identifier: GPL-3.0-or-later
#include <string>

#include "Version.h"
#include "res/Resources.h"

namespace sylmor::res {

using namespace platform;

// Builds the About box on the first call and hands out the same template afterwards. Icon, short
// version and OK button have fixed places; the lines below them come from a small table and are
// stacked downwards.
const DialogTemplate& AboutDialog()
{
    static const DialogTemplate t = [] {
        DialogTemplate d;
        d.id = IDD_ABOUTBOX;
        d.cx = 217;
        // Taller than the first version's 55, for the full version, the
        // copyright and the licences below its line.
        d.cy = 100;
        d.caption = "O Sylmoru";
        d.fontName = "MS Sans Serif";
        d.fontPointSize = 8;
        d.style = DialogStyle::Popup | DialogStyle::Caption | DialogStyle::SystemMenu |
                  DialogStyle::ModalFrame;
        // The last field is the id under which AppIcon returns its images, so the two have to
        // agree.
        ControlTemplate icon{IDC_STATIC, ControlKind::Icon, "", 11, 17, 20, 20, 0, IDR_MAINFRAME};
        d.controls = {
            icon,
            {IDC_STATIC, ControlKind::StaticText, std::string("Sylmor Wersja ") + kShortVersion, 40,
             10, 119, 8, ControlStyle::NoPrefix},
            {IDOK, ControlKind::DefPushButton, "OK", 178, 7, 32, 14,
             ControlStyle::TabStop | ControlStyle::Group},
        };
        struct Line {
            std::string text;
            int rows;  // a static text of more rows wraps its words
        };
        const Line lines[] = {
            {std::string("Pełny numer wersji: ") + kVersion, 1},
            {std::string("Copyright © ") + kCopyrightYears + " Sylmor developers", 1},
            {"Licencja: GNU GPL 3 lub późniejsza, bez gwarancji", 1},
            {kLibrariesLine, kLibrariesRows},
            {kLibraryLicencesLine, 1},
        };
        // Each line takes 8 units a row and a gap of 4: the first three stand at 30, 42 and 54,
        // the libraries at 66. The last one ends at 78 + 8 * kLibrariesRows, which is 94 for two
        // rows; a third would run past the height of 100.
        int y = 30;
        for (const Line& line : lines) {
            d.controls.push_back({IDC_STATIC, ControlKind::StaticText, line.text, 40, y, 170,
                                  8 * line.rows, ControlStyle::NoPrefix});
            y += 8 * line.rows + 4;
        }
        return d;
    }();
    return t;
}

}  // namespace sylmor::res
