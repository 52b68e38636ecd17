// The Win32 backend's entry points: dialogs, services and the application.
#include "platform/win32/Win32Api.h"
#include "platform/win32/Win32Dialog.h"
#include "platform/win32/Win32Services.h"

namespace sylmor::platform::detail {

std::unique_ptr<DialogPeer> CreateDialogPeer(const DialogTemplate& tmpl, DialogPeer* owner,
                                             DialogSink* sink)
{
    return std::make_unique<win32::DialogPeerImpl>(tmpl, owner, sink);
}

Services BackendServices()
{
    static win32::MessageBoxService messageBox;
    static win32::BeepService beep;
    static win32::TimerService timers;
    static win32::FileDialogService fileDialog;
    static win32::ThreadService threads;
    return {&messageBox, &beep, &timers, &fileDialog, &win32::TheWaveOutService(), &threads};
}

int RunBackendApplication(int, char**, bool (*body)(void*), void* context)
{
    if (!body(context))
        return 0;
    ::MSG msg;
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    return static_cast<int>(msg.wParam);
}

}  // namespace sylmor::platform::detail
