// SPDX-License-Identifier: GPL-3.0-or-later
// A menu as a list of items; the window's menu stands in for the system menu.
#pragma once

#include <string>
#include <vector>

#include "platform/Types.h"

namespace sylmor::platform {

struct MenuItem {
    UINT flags = MF_STRING;
    UINT id = 0;
    std::string text;  // UTF-8, '&' marks the mnemonic
    bool IsSeparator() const { return (flags & MF_SEPARATOR) != 0; }
};

class CMenu {
public:
    BOOL AppendMenu(UINT flags, UINT id = 0, const std::string& text = {});
    const std::vector<MenuItem>& Items() const { return m_items; }
    int GetMenuItemCount() const { return static_cast<int>(m_items.size()); }

private:
    std::vector<MenuItem> m_items;
};

}  // namespace sylmor::platform
