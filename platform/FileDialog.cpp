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

DWORD CommDlgExtendedError()
{
    IFileDialogService* service = Service();
    return service ? service->CommDlgExtendedError() : CDERR_INITIALIZATION;
}

}  // namespace sylmor::platform
