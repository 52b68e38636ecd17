// The Qt backend's entry points: dialogs, services and the application.
#include <QApplication>

#include "platform/detail/Backend.h"
#include "platform/qt/PulseWaveOut.h"
#include "platform/qt/QtDialog.h"
#include "platform/qt/QtFileDialog.h"
#include "platform/qt/QtServices.h"

namespace sylmor::platform::detail {

std::unique_ptr<DialogPeer> CreateDialogPeer(const DialogTemplate& tmpl, DialogPeer* owner,
                                             DialogSink* sink)
{
    if (!qApp)
        return nullptr;
    return std::make_unique<qt::DialogPeerImpl>(tmpl, owner, sink);
}

Services BackendServices()
{
    static qt::MessageBoxService messageBox;
    static qt::BeepService beep;
    static qt::TimerService timers;
    static qt::FileDialogService fileDialog;
    static qt::PulseWaveOutService waveOut;
    return {&messageBox, &beep, &timers, &fileDialog, &waveOut};
}

int RunBackendApplication(int argc, char** argv, bool (*body)(void*), void* context)
{
    int qtArgc = argc;
    QApplication application(qtArgc, argv);
    if (!body(context))
        return 0;
    return QApplication::exec();
}

}  // namespace sylmor::platform::detail
