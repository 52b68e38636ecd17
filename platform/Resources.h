// SPDX-License-Identifier: GPL-3.0-or-later
// The program's resources: dialog templates, strings and icons, handed to the
// platform once at start by whoever owns them (the res library).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/DialogTemplate.h"
#include "platform/Types.h"

namespace sylmor::platform {

struct IconImage {
    int width = 0, height = 0;
    std::vector<std::uint32_t> argb;  // row by row, top row first, 0xAARRGGBB
};

struct IconResource {
    int id = 0;
    std::vector<IconImage> images;  // one per size
};

struct StringResource {
    int id = 0;
    std::string text;  // UTF-8
};

struct ResourceSet {
    std::vector<DialogTemplate> dialogs;
    std::vector<StringResource> strings;
    std::vector<IconResource> icons;
};

using HICON = const IconResource*;

// The set stays owned by the caller and must outlive its use.
void SetResources(const ResourceSet* resources);
const DialogTemplate* FindDialogTemplate(int id);
// False when there is no such string; out is then left empty.
bool LoadString(UINT id, std::string& out);
// Null when there is no such icon.
HICON LoadIcon(UINT id);

}  // namespace sylmor::platform
