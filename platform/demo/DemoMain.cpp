// SPDX-License-Identifier: GPL-3.0-or-later
// Shows one of the program's dialogs (the main window unless an id is given)
// with some values filled in, so its layout can be looked at.
#include <cstdlib>
#include <string>

#include "platform/DataExchange.h"
#include "platform/Dialog.h"
#include "platform/NumberText.h"
#include "platform/Resources.h"
#include "platform/SliderCtrl.h"
#include "platform/WinApp.h"
#include "res/Resources.h"

using namespace sylmor::platform;

namespace {

// Shows one dialog with sample values and exits when it closes. main picks the template id and
// registers the resources before it runs the application; InitInstance then shows DemoDialog
// modally and returns FALSE, so no further event loop starts. The id is a file-wide variable
// because the dialog's constructor reads it long after main has set it.
int g_templateId = sylmor::res::IDD_MAIN;

class DemoDialog : public CDialog {
public:
    DemoDialog() : CDialog(static_cast<UINT>(g_templateId)) {}

protected:
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        SelectPolishLocale();
        // The slider pointers are dereferenced without a test, so this block must run only for the
        // template that has these controls.
        if (g_templateId == sylmor::res::IDD_MAIN) {
            for (const auto& ids : sylmor::res::kGeneratorIds) {
                for (int id : {ids.freqSlider, ids.diffSlider, ids.volSlider}) {
                    auto* slider = static_cast<CSliderCtrl*>(GetDlgItem(id));
                    slider->SetRange(1000, 5000);
                    // A range of 4000 with a tick every 200 gives 20 intervals.
                    slider->SetTicFreq(200);
                    slider->SetPos(1000);
                }
                SetDlgItemText(ids.freqEdit, FormatDouble(500.0));
                SetDlgItemText(ids.diffEdit, FormatDouble(12.5));
                SetDlgItemText(ids.volEdit, "50");
            }
            CheckDlgButton(sylmor::res::kGeneratorIds[0].enable, BST_CHECKED);
            SetDlgItemText(sylmor::res::IDC_DURATION, "30");
        }
        if (CMenu* menu = GetSystemMenu(FALSE)) {
            std::string about;
            // The separator goes in only together with a text, so no bare line ends the menu.
            if (LoadString(sylmor::res::IDS_ABOUTBOX, about) && !about.empty()) {
                menu->AppendMenu(MF_SEPARATOR);
                menu->AppendMenu(MF_STRING, sylmor::res::IDM_ABOUTBOX, about);
            }
        }
        SetIcon(LoadIcon(sylmor::res::IDR_MAINFRAME), TRUE);
        SetIcon(LoadIcon(sylmor::res::IDR_MAINFRAME), FALSE);
        return TRUE;
    }
};

class DemoApp : public CWinApp {
public:
    BOOL InitInstance() override
    {
        DemoDialog dialog;
        m_pMainWnd = &dialog;
        dialog.DoModal();
        // The dialog lives in this stack frame, so the pointer is cleared before it dangles.
        m_pMainWnd = nullptr;
        return FALSE;
    }
};

}  // namespace

int main(int argc, char** argv)
{
    // Text that does not start with a number makes the id 0, as atoi reports no error.
    if (argc > 1)
        g_templateId = std::atoi(argv[1]);
    SetResources(&sylmor::res::Resources());
    DemoApp app;
    return RunApplication(app, argc, argv);
}
