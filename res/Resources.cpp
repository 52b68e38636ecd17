// SPDX-License-Identifier: GPL-3.0-or-later
#include "res/Resources.h"

namespace sylmor::res {

// Gathers the three dialogs, the strings and the icon into one set. It is built on the first call,
// which builds the dialog templates too, and shared afterwards.
const platform::ResourceSet& Resources()
{
    static const platform::ResourceSet set = [] {
        platform::ResourceSet s;
        s.dialogs = {AboutDialog(), MainDialog(), RangesDialog()};
        s.strings = {{IDS_ABOUTBOX, "&O programie..."},
                     {IDS_LOADSEQUENCE, "&Wczytaj sekwencję..."},
                     {IDS_EXPORT, "Eksportuj dźwięk..."}};
        s.icons = {AppIcon()};
        return s;
    }();
    return set;
}

}  // namespace sylmor::res
