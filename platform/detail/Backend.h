// SPDX-License-Identifier: GPL-3.0-or-later
// The functions each backend provides; the build picks one backend.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/Services.h"
#include "platform/detail/Peers.h"

namespace sylmor::platform::detail {

// owner may be null. The peer calls the sink and nothing else of the dialog.
std::unique_ptr<DialogPeer> CreateDialogPeer(const DialogTemplate& tmpl, DialogPeer* owner,
                                             DialogSink* sink);

// The real services of this backend, alive for the whole process.
Services BackendServices();

// Sets up the backend's application object for argc/argv, calls body with
// the arguments the backend leaves to the program (UTF-8, without the
// program's name) and runs the event loop if body returns true. Returns the
// exit code.
using ApplicationBody = bool (*)(void* context, std::vector<std::string> args);
int RunBackendApplication(int argc, char** argv, ApplicationBody body, void* context);

}  // namespace sylmor::platform::detail
