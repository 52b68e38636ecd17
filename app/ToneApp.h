// The application object: runs the main window modally and ends with it.
#pragma once

#include "platform/WinApp.h"

namespace sylmor {

class CToneApp : public platform::CWinApp {
public:
    BOOL InitInstance() override;
};

}  // namespace sylmor
