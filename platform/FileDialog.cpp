// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/FileDialog.h"

#include "platform/Services.h"

namespace sylmor::platform {
namespace {
// Without a service the dialogs cannot even start.
IFileDialogService* Service() { return CurrentServices().fileDialog; }
}  // namespace

BOOL GetOpenFileName(OPENFILENAME& ofn)
{
    IFileDialogService* service = Service();
    return service && service->GetOpenFileName(ofn) ? TRUE : FALSE;
}

BOOL GetSaveFileName(OPENFILENAME& ofn)
{
    IFileDialogService* service = Service();
    return service && service->GetSaveFileName(ofn) ? TRUE : FALSE;
}

std::vector<FileFilter> FiltersOf(const OPENFILENAME& ofn)
{
    // The first entry lives in fields of its own, so it goes in front; an nFilterIndex of n then
    // names element n - 1.
    std::vector<FileFilter> filters{{ofn.filterDescription, ofn.filterPattern, ofn.defExt}};
    filters.insert(filters.end(), ofn.moreFilters.begin(), ofn.moreFilters.end());
    return filters;
}

DWORD CommDlgExtendedError()
{
    IFileDialogService* service = Service();
    // A missing service reports an initialisation error, so the FALSE it caused above is not taken
    // for a cancel, which is 0.
    return service ? service->CommDlgExtendedError() : CDERR_INITIALIZATION;
}

}  // namespace sylmor::platform
