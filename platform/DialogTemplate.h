// SPDX-License-Identifier: GPL-3.0-or-later
// A dialog described as data: window size, caption, font and style, and the
// controls in creation order, which is also the tab order. Positions and sizes
// are in dialog units, relative to the client area.
#pragma once

#include <string>
#include <vector>

namespace sylmor::platform {

enum class ControlKind {
    PushButton,
    DefPushButton,
    GroupBox,
    StaticText,
    CheckBox,     // automatic: toggles its own mark when clicked
    RadioButton,  // automatic within its group
    Edit,
    Trackbar,
    Icon,
    ProgressBar,
    Dialog,  // a dialog window itself, never in a template
};

// Window style of a dialog.
namespace DialogStyle {
constexpr unsigned Caption = 1u << 0;
constexpr unsigned SystemMenu = 1u << 1;
constexpr unsigned MinimizeBox = 1u << 2;
constexpr unsigned ModalFrame = 1u << 3;
constexpr unsigned Popup = 1u << 4;
}  // namespace DialogStyle

// Style of a control; each flag means something only for the kinds named.
namespace ControlStyle {
constexpr unsigned TabStop = 1u << 0;
constexpr unsigned Disabled = 1u << 1;          // disabled at creation
constexpr unsigned Group = 1u << 2;             // starts a new control group
constexpr unsigned Border = 1u << 3;            // edits and statics
constexpr unsigned AlignLeft = 0;               // edits and statics (the default)
constexpr unsigned AlignCenter = 1u << 4;       // edits and statics
constexpr unsigned AlignRight = 1u << 5;        // edits
constexpr unsigned CenterVertically = 1u << 6;  // statics
constexpr unsigned NoPrefix = 1u << 7;          // statics: '&' shown as is
constexpr unsigned AutoHScroll = 1u << 8;       // edits
constexpr unsigned Number = 1u << 9;            // edits: digits only
constexpr unsigned Multiline = 1u << 10;        // edits
constexpr unsigned Vertical = 1u << 11;         // trackbars
constexpr unsigned TicksBoth = 1u << 12;        // trackbars
constexpr unsigned AutoTicks = 1u << 13;        // trackbars
constexpr unsigned LeftText = 1u << 14;         // radio buttons and check boxes
}  // namespace ControlStyle

struct ControlTemplate {
    int id = -1;
    ControlKind kind = ControlKind::StaticText;
    std::string text;  // UTF-8
    int x = 0, y = 0, cx = 0, cy = 0;
    unsigned style = 0;
    int imageId = 0;  // icon resource of an Icon control
    // What assistive technology calls the control (UTF-8); empty: its text.
    std::string name{};
};

struct DialogTemplate {
    int id = 0;
    int cx = 0, cy = 0;
    std::string caption;  // UTF-8
    std::string fontName;
    int fontPointSize = 8;
    unsigned style = 0;
    std::vector<ControlTemplate> controls;

    const ControlTemplate* Find(int controlId) const
    {
        for (const auto& c : controls)
            if (c.id == controlId)
                return &c;
        return nullptr;
    }
};

}  // namespace sylmor::platform
