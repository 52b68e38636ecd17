// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/detail/ChosenFileName.h"

#include <cctype>

namespace sylmor::platform::detail {
namespace {
// Completes a name picked in a file dialog and stores it for the caller. TakeChosenName works out
// the expected extension, appends it or flags a different one, and only then checks the length, so
// an added extension counts too. Case is ignored: "TXT" matches "txt".
bool SameIgnoringCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}
}  // namespace

bool TakeChosenName(OPENFILENAME& ofn, std::string path, DWORD& error)
{
    const auto slash = path.find_last_of("/\\");
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // Searched in the name alone: "/a.b/song" counts as having no extension.
    const auto dot = name.find_last_of('.');
    // The chosen entry of the type list names the extension, if it has one.
    std::string extension = ofn.defExt;
    const std::vector<FileFilter> filters = FiltersOf(ofn);
    // The index counts from 1; 0 or one past the list keeps defExt.
    if (ofn.nFilterIndex >= 1 && ofn.nFilterIndex <= filters.size() &&
        !filters[ofn.nFilterIndex - 1].extension.empty())
        extension = filters[ofn.nFilterIndex - 1].extension;
    if (!extension.empty()) {
        if (dot == std::string::npos)
            path += "." + extension;
        else if (!SameIgnoringCase(name.substr(dot + 1), extension))
            ofn.Flags |= OFN_EXTENSIONDIFFERENT;
    }
    // One place is kept for a terminator: with nMaxFile 260, 259 bytes fit.
    if (!ofn.file || path.size() + 1 > ofn.nMaxFile) {
        error = ofn.file ? FNERR_BUFFERTOOSMALL : CDERR_INITIALIZATION;
        return false;
    }
    *ofn.file = path;
    error = CDERR_GENERALCODES;
    return true;
}

}  // namespace sylmor::platform::detail
