// SPDX-License-Identifier: GPL-3.0-or-later
// The small window the stall measurements tick in: its timer's lateness is
// how long the user-interface thread was held.
#pragma once

#include "platform/DialogTemplate.h"
#include "platform/Types.h"

namespace sylmor::bench {

inline platform::DialogTemplate TickingWindowTemplate(int id)
{
    using namespace platform;
    DialogTemplate t;
    t.id = id;
    t.cx = 200;
    t.cy = 80;
    t.caption = "Sylmor";
    t.fontName = "MS Sans Serif";
    t.style = DialogStyle::Popup | DialogStyle::Caption | DialogStyle::SystemMenu;
    t.controls = {{IDOK, ControlKind::DefPushButton, "OK", 140, 10, 45, 14, ControlStyle::TabStop}};
    return t;
}

}  // namespace sylmor::bench
