// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/WinApp.h"

#include <string_view>

#include "platform/WorkerThread.h"
#include "platform/detail/Backend.h"

namespace sylmor::platform {
namespace {
// Runs the application object through its life. RunApplication gives the backend a callback and a
// context; the backend calls back with the arguments it left over, and the result of InitInstance
// decides whether an event loop follows. ExitInstance comes last, after abandoned works are
// joined. Lookups fall back in turn: the title, the object's name, then the one from SetAppName.
CWinApp* g_app = nullptr;
std::string g_fallbackName;
std::string g_title;

struct RunContext {
    CWinApp* app;
};

bool RunInitInstance(void* context, std::vector<std::string> args)
{
    CWinApp* app = static_cast<RunContext*>(context)->app;
    app->m_args = std::move(args);
    const bool loop = app->InitInstance() != FALSE;
    // A work cancelled as the window closed ends here, while the backend it
    // posts through is still there; the window is gone, so nothing waits.
    if (!loop)
        CWorkerThread::JoinAbandoned();
    return loop;
}
}  // namespace

CWinApp::CWinApp(const char* appName) : m_pszAppName(appName ? appName : "") { g_app = this; }

CWinApp::~CWinApp()
{
    // Another object may have registered itself since, so only the current one clears the pointer.
    if (g_app == this)
        g_app = nullptr;
}

CWinApp* AfxGetApp() { return g_app; }

std::string AfxGetAppName()
{
    if (g_app && !g_app->m_pszAppName.empty())
        return g_app->m_pszAppName;
    return g_fallbackName;
}

void SetAppName(const std::string& name) { g_fallbackName = name; }

std::string AfxGetAppTitle() { return g_title.empty() ? AfxGetAppName() : g_title; }

void SetAppTitle(const std::string& title) { g_title = title; }

std::string ExecutableName(const char* argv0)
{
    std::string_view path = argv0 ? argv0 : "";
    auto slash = path.find_last_of("/\\");
    if (slash != std::string_view::npos)
        path.remove_prefix(slash + 1);
    auto dot = path.find_last_of('.');
    // A dot at index 0 is kept: ".tool" stays whole, while "bin/a.b.exe" gives "a.b".
    if (dot != std::string_view::npos && dot > 0)
        path = path.substr(0, dot);
    return std::string(path);
}

int RunApplication(CWinApp& app, int argc, char** argv)
{
    if (app.m_pszAppName.empty())
        app.m_pszAppName = ExecutableName(argc > 0 ? argv[0] : nullptr);
    RunContext context{&app};
    int code = detail::RunBackendApplication(argc, argv, &RunInitInstance, &context);
    // Catches works abandoned during the event loop, after RunInitInstance has returned.
    CWorkerThread::JoinAbandoned();
    int exitCode = app.ExitInstance();
    // A nonzero backend code wins; ExitInstance has run either way.
    return code != 0 ? code : exitCode;
}

}  // namespace sylmor::platform
