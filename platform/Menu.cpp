// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Menu.h"

namespace sylmor::platform {

// Adds items in call order; an ordinary item needs text, while a separator is stored with id 0 and
// empty text.
BOOL CMenu::AppendMenu(UINT flags, UINT id, const std::string& text)
{
    if (!(flags & MF_SEPARATOR) && text.empty())
        return FALSE;
    m_items.push_back(
        {flags, (flags & MF_SEPARATOR) ? 0 : id, (flags & MF_SEPARATOR) ? std::string() : text});
    return TRUE;
}

}  // namespace sylmor::platform
