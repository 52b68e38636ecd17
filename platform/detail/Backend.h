// The functions each backend provides; the build picks one backend.
#pragma once

#include <memory>

#include "platform/Services.h"
#include "platform/detail/Peers.h"

namespace sylmor::platform::detail {

// owner may be null. The peer calls the sink and nothing else of the dialog.
std::unique_ptr<DialogPeer> CreateDialogPeer(const DialogTemplate& tmpl, DialogPeer* owner,
                                             DialogSink* sink);

// The real services of this backend, alive for the whole process.
Services BackendServices();

// Sets up the backend's application object for argc/argv, calls body and
// runs the event loop if body returns true. Returns the exit code.
int RunBackendApplication(int argc, char** argv, bool (*body)(void*), void* context);

}  // namespace sylmor::platform::detail
