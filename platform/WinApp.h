// SPDX-License-Identifier: GPL-3.0-or-later
// The application object and the entry point that the executable's main calls.
#pragma once

#include <string>
#include <vector>

#include "platform/Types.h"

namespace sylmor::platform {

class CWnd;

class CWinApp {
public:
    // Without a name the executable's file name (without extension) is used.
    explicit CWinApp(const char* appName = nullptr);
    virtual ~CWinApp();
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    // Returning FALSE ends the program without an event loop of its own.
    virtual BOOL InitInstance() { return TRUE; }
    virtual int ExitInstance() { return 0; }

    // The default handler of ID_HELP. There is no help content to show.
    virtual void OnHelp() {}

    // The three-dimensional look is the only look there is; kept for callers.
    BOOL Enable3dControls() { return TRUE; }

    CWnd* m_pMainWnd = nullptr;
    std::string m_pszAppName;
    // The command line after the program's name, without what the backend
    // took for itself, as UTF-8; set before InitInstance.
    std::vector<std::string> m_args;
};

CWinApp* AfxGetApp();
// The application's name, or the one set by SetAppName when there is no
// application object (tests).
std::string AfxGetAppName();
void SetAppName(const std::string& name);
// The program's title as its message boxes name it ("Sylmor"), where the
// program has set one; its name otherwise.
std::string AfxGetAppTitle();
void SetAppTitle(const std::string& title);

// Creates the backend's application, runs app.InitInstance and, if it returned
// TRUE, the event loop. Returns the process exit code.
int RunApplication(CWinApp& app, int argc, char** argv);

// Name of the executable without directory and extension.
std::string ExecutableName(const char* argv0);

}  // namespace sylmor::platform
