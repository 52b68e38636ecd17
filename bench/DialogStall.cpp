// SPDX-License-Identifier: GPL-3.0-or-later
// How long the user-interface thread is held while a file dialog or a message
// box opens, the first time and later ones: the longest gap between the ticks
// of a 5 ms window timer, from just before the dialog is asked for until it
// has been up for 0.8 s. The file dialogs open in the current folder, so
// run it in a full one. Exits 1 when a gap exceeds 100 ms.
//
//   sylmor-dialog-stall [ROUNDS]      (default 3; needs a display)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "TickingWindow.h"
#include "platform/Dialog.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "platform/testing/DialogDriver.h"

namespace {

using namespace sylmor::platform;
using Clock = std::chrono::steady_clock;

constexpr double kTargetMs = 100;

class Ticking : public CDialog {
public:
    Ticking() : CDialog(sylmor::bench::TickingWindowTemplate(9100)) {}
    // Measures from now on; the file dialog or message box that opens next
    // is closed once it has been up for 0.8 s, time for a folder to be read.
    void Restart(bool fileDialog)
    {
        m_closeFileDialog = fileDialog;
        SetTimer(2, 800);
        m_last = Clock::now();
        m_longest = {};
    }
    double LongestMs()
    {
        OnTimer(0);  // up to now
        return std::chrono::duration<double, std::milli>(m_longest).count();
    }

protected:
    void OnTimer(UINT id) override
    {
        if (id == 2) {
            KillTimer(2);
            if (m_closeFileDialog)
                testing::OnNextFileDialog("", 5000);
            else
                testing::OnNextMessageBox([](const std::string&, const std::string&) {}, 5000);
        }
        const Clock::time_point now = Clock::now();
        m_longest = std::max(m_longest, now - m_last);
        m_last = now;
    }

private:
    Clock::time_point m_last = Clock::now();
    Clock::duration m_longest{};
    bool m_closeFileDialog = false;
};

}  // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    testing::EnsureApplication();
    Ticking window;
    bool missed = false;
    auto report = [&](const char* what, int round, double ms) {
        std::printf("%-12s %-6s %7.1f ms\n", what, round == 0 ? "first" : "again", ms);
        missed = missed || ms > kTargetMs;
    };
    testing::RunModalWith(
        window,
        [&](testing::DialogDriver&) {
            window.SetTimer(1, 5);
            for (int round = 0; round < rounds; ++round) {
                for (bool save : {false, true}) {
                    std::string name;
                    OPENFILENAME ofn;
                    ofn.hwndOwner = &window;
                    ofn.filterDescription = "Pliki Sylmor (*.syl)";
                    ofn.filterPattern = "*.syl";
                    ofn.file = &name;
                    ofn.title =
                        save ? "Podaj nazwe pliku do zapisu" : "Podaj nazwe pliku do odczytu";
                    ofn.Flags = save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST;
                    ofn.defExt = "syl";
                    window.Restart(true);
                    if (save)
                        GetSaveFileName(ofn);
                    else
                        GetOpenFileName(ofn);
                    report(save ? "save dialog" : "open dialog", round, window.LongestMs());
                }
                window.Restart(false);
                window.MessageBox("Utracono wyjście dźwięku.", "Info", MB_OK);
                report("message box", round, window.LongestMs());
            }
            window.KillTimer(1);
        },
        120000);
    std::printf("target: every gap under %.0f ms\n", kTargetMs);
    return missed ? 1 : 0;
}
