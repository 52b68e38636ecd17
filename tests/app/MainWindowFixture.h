// SPDX-License-Identifier: GPL-3.0-or-later
// The main window run for real in a folder of its own, with the outside
// world replaced by doubles.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/ToneDlg.h"
#include "files/ProgrammeFile.h"
#include "platform/NumberText.h"
#include "platform/WinApp.h"
#include "platform/WorkerThread.h"
#include "platform/files/StoredFiles.h"
#include "platform/testing/DialogDriver.h"
#include "platform/testing/FakeServices.h"
#include "res/ResourceIds.h"
#include "res/Resources.h"

namespace sylmor::test {

namespace fs = std::filesystem;
using platform::testing::DialogDriver;

// Everything the window shows, to tell that a failed load changed nothing.
inline std::vector<std::string> Shown(const DialogDriver& d)
{
    std::vector<std::string> shown;
    for (int g = 0; g < kGenerators; ++g) {
        const auto& i = res::kGeneratorIds[g];
        for (int id : {i.freqEdit, i.diffEdit, i.volEdit})
            shown.push_back(d.Text(id));
        for (int id : {i.freqSlider, i.diffSlider, i.volSlider}) {
            shown.push_back(std::to_string(d.SliderPos(id)) + "/" +
                            std::to_string(d.SliderMinimum(id)) + "/" +
                            std::to_string(d.SliderMaximum(id)));
        }
        shown.push_back(d.IsChecked(i.enable) ? "on" : "off");
    }
    shown.push_back(d.Text(res::IDC_DURATION));
    return shown;
}

// The state's programme as file bytes: every field, no padding.
inline std::string Image(const ToneState& state)
{
    std::ostringstream out;
    WriteProgramme(out, CaptureProgramme(state));
    return out.str();
}

class MainWindowTest : public testing::Test {
protected:
    MainWindowTest()
    {
        platform::SetAppName("sylmor");
        platform::SetResources(&res::Resources());
        m_folder = fs::temp_directory_path() /
                   ("sylmor-app-" + std::to_string(::getpid()) + "-" + std::to_string(++s_count));
        fs::create_directories(m_folder);
        m_previous = fs::current_path();
        fs::current_path(m_folder);
        // The sound's thread has done what it was told before a test looks.
        platform::testing::SetSettle(&SoundFeeder::WaitUntilIdle);
    }
    ~MainWindowTest() override
    {
        // A work cancelled in the test still writes in the folder.
        platform::CWorkerThread::JoinAbandoned();
        platform::testing::SetSettle(nullptr);
        fs::current_path(m_previous);
        std::error_code ec;
        fs::remove_all(m_folder, ec);
        platform::SelectClassicLocale();
    }

    // Runs the window with the steps inside its modal loop; the window is
    // closed afterwards if the steps left it open.
    int Run(const std::function<void(CToneDlg&, DialogDriver&)>& steps)
    {
        bool ran = false;
        const int result = platform::testing::RunModalWith(dialog, [&](DialogDriver& d) {
            ran = true;
            steps(dialog, d);
        });
        EXPECT_TRUE(ran) << "the window did not open";
        return result;
    }

    void WriteDefault(const std::vector<unsigned char>& bytes)
    {
        std::ofstream("default.syl", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }

    void WriteDefault(const ProgrammeRecord& record)
    {
        ASSERT_TRUE(WriteProgramme("default.syl", record).Ok());
    }

    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const auto& call : fakes.messageBox.calls)
            texts.push_back(call.text + " | " + call.caption);
        return texts;
    }

    static const res::GeneratorIds& Ids(int g) { return res::kGeneratorIds[g]; }

    platform::testing::FakeServices fakes;
    CToneDlg dialog;

private:
    fs::path m_folder;
    fs::path m_previous;
    static inline int s_count = 0;
};

}  // namespace sylmor::test
