// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Resources.h"

namespace sylmor::platform {
namespace {
// Looks resources up by id in the one installed set, of which only the pointer is kept. Each
// search is linear and the first entry with the id wins; before a set is installed nothing is
// found. Templates and icons are returned as pointers into the set's vectors, so changing those
// can leave them dangling.
const ResourceSet* g_resources = nullptr;
}

void SetResources(const ResourceSet* resources) { g_resources = resources; }

const DialogTemplate* FindDialogTemplate(int id)
{
    if (!g_resources)
        return nullptr;
    for (const auto& d : g_resources->dialogs)
        if (d.id == id)
            return &d;
    return nullptr;
}

bool LoadString(UINT id, std::string& out)
{
    out.clear();
    if (!g_resources)
        return false;
    for (const auto& s : g_resources->strings)
        if (s.id == static_cast<int>(id)) {
            out = s.text;
            return true;
        }
    return false;
}

HICON LoadIcon(UINT id)
{
    if (!g_resources)
        return nullptr;
    for (const auto& icon : g_resources->icons)
        if (icon.id == static_cast<int>(id))
            return &icon;
    return nullptr;
}

}  // namespace sylmor::platform
