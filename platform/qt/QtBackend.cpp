// SPDX-License-Identifier: GPL-3.0-or-later
// The Qt backend's entry points: dialogs, services and the application.
#include <QApplication>

#include <algorithm>
#include <cstdio>

#include "platform/WinApp.h"
#include "platform/detail/Backend.h"
#include "platform/qt/PulseWaveOut.h"
#include "platform/qt/QtDialog.h"
#include "platform/qt/QtDisplay.h"
#include "platform/qt/QtFileDialog.h"
#include "platform/qt/QtServices.h"
#include "platform/qt/QtSettings.h"
#include "platform/qt/QtSupport.h"

namespace sylmor::platform::detail {

std::unique_ptr<DialogPeer> CreateDialogPeer(const DialogTemplate& tmpl, DialogPeer* owner,
                                             DialogSink* sink)
{
    // Qt ends the process when a widget is built before the application object exists, so a caller
    // that comes too early gets null instead.
    if (!qApp)
        return nullptr;
    return std::make_unique<qt::DialogPeerImpl>(tmpl, owner, sink);
}

Services BackendServices()
{
    // Built on the first call and kept until the program ends, so the pointers handed out stay
    // valid and every call returns the same services.
    static qt::MessageBoxService messageBox;
    static qt::BeepService beep;
    static qt::TimerService timers;
    static qt::FileDialogService fileDialog;
    static qt::PulseWaveOutService waveOut;
    static qt::ThreadService threads;
    static qt::SettingsService settings;
    Services services{&messageBox, &beep, &timers, &fileDialog, &waveOut};
    services.threads = &threads;
    services.settings = &settings;
    return services;
}

int RunBackendApplication(int argc, char** argv, ApplicationBody body, void* context)
{
    // Tested before QApplication is built, whose constructor would abort the process without a
    // display.
    if (!qt::HasUsableDisplay(argc, argv)) {
        std::fprintf(
            stderr,
            "%s: cannot show the window: no display (DISPLAY or WAYLAND_DISPLAY is not set "
            "or cannot be reached)\n",
            AfxGetAppName().c_str());
        return 1;
    }
    // QApplication keeps a reference to this count and lowers it as it removes its own options, so
    // the variable must outlive it. With "prog -style fusion file" it falls from 4 to 2, and the
    // body receives only "file".
    int qtArgc = argc;
    QApplication application(qtArgc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral(SYLMOR_DESKTOP_ID));
    qt::InstallPolishTranslations();
    qt::InstallIconCache();
    // Qt has taken its own options (-style, -platform, ...) out of argv.
    if (!body(context, std::vector<std::string>(argv + std::min(qtArgc, 1), argv + qtArgc)))
        return 0;
    return QApplication::exec();
}

}  // namespace sylmor::platform::detail
