// SPDX-License-Identifier: GPL-3.0-or-later
#include "Version.h"
#include "res/Resources.h"

namespace sylmor::res {

using namespace platform;

const DialogTemplate& AboutDialog()
{
    static const DialogTemplate t = [] {
        DialogTemplate d;
        d.id = IDD_ABOUTBOX;
        d.cx = 217;
        d.cy = 55;
        d.caption = "O Sylmoru";
        d.fontName = "MS Sans Serif";
        d.fontPointSize = 8;
        d.style = DialogStyle::Popup | DialogStyle::Caption | DialogStyle::SystemMenu |
                  DialogStyle::ModalFrame;
        ControlTemplate icon{IDC_STATIC, ControlKind::Icon, "", 11, 17, 20, 20, 0, IDR_MAINFRAME};
        d.controls = {
            icon,
            {IDC_STATIC, ControlKind::StaticText, std::string("Sylmor Wersja ") + kShortVersion, 40,
             10, 119, 8, ControlStyle::NoPrefix},
            {IDOK, ControlKind::DefPushButton, "OK", 178, 7, 32, 14,
             ControlStyle::TabStop | ControlStyle::Group},
        };
        return d;
    }();
    return t;
}

}  // namespace sylmor::res
