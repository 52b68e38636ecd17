// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/cli/Signals.h"

#include <signal.h>
#include <unistd.h>

#include <cstddef>

#include "platform/files/FileSystem.h"
#include "render/cli/Progress.h"
#include "render/cli/StreamOutput.h"

namespace sylmor::render {

namespace {

const int kEndingSignals[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGPIPE, SIGTERM,   SIGUSR1,
                              SIGUSR2, SIGALRM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF};

// Set before any handler is installed; read only by the handler.
volatile sig_atomic_t g_toStandardOutput = 0;

// Only async-signal-safe calls from here on: unlink, write, _exit.
void Append(char*& at, const char* text)
{
    while (*text)
        *at++ = *text++;
}

void OnEndingSignal(int signo)
{
    fileio::RemoveTemporaries();

    char message[128];
    char* at = message;
    if (g_barOnScreen)
        Append(at, "\n");
    Append(at, "sylmor-render: stopped by signal ");
    char digits[8];
    int count = 0;
    for (int n = signo; n > 0 || count == 0; n /= 10)
        digits[count++] = static_cast<char>('0' + n % 10);
    while (count > 0)
        *at++ = digits[--count];
    // A stream's reader keeps what it has had; a file is all or nothing.
    Append(at, g_toStandardOutput ? "\n" : "; no output written\n");
    (void)!::write(STDERR_FILENO, message, static_cast<std::size_t>(at - message));
    ::_exit(128 + signo);
}

}  // namespace

void EndCleanlyOnSignals(OutputKind output)
{
    g_toStandardOutput = output == OutputKind::StandardOutput;
    struct sigaction action = {};
    action.sa_handler = OnEndingSignal;
    // A second signal waits until the first one's cleanup is done, which
    // ends the process.
    sigemptyset(&action.sa_mask);
    for (int signo : kEndingSignals)
        sigaddset(&action.sa_mask, signo);
    for (int signo : kEndingSignals) {
        if (signo == SIGPIPE && output == OutputKind::StandardOutput)
            continue;
        struct sigaction previous = {};
        if (sigaction(signo, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN)
            continue;
        sigaction(signo, &action, nullptr);
    }
    if (output == OutputKind::StandardOutput) {
        // How the reader going away is seen, even when the signal came in
        // ignored: the write it broke off returns EPIPE, and the render
        // stops at the next block.
        struct sigaction closed = action;
        closed.sa_handler = OnOutputClosed;
        closed.sa_flags = SA_RESTART;
        sigaction(SIGPIPE, &closed, nullptr);
    }
}

}  // namespace sylmor::render
