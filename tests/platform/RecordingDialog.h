// SPDX-License-Identifier: GPL-3.0-or-later
// A dialog that writes down what reaches its handlers, over a small template
// or one of the program's own.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/DataExchange.h"
#include "platform/Dialog.h"
#include "platform/SliderCtrl.h"

namespace sylmor::platform::testing {

// Two edits, a check box, a trackbar, a static, OK (default) and Cancel.
inline DialogTemplate SmallTemplate()
{
    // The tests address these controls by bare number (10, 11, 20, 30), so changing an id here
    // means changing them as well.
    DialogTemplate t;
    t.id = 9001;
    t.cx = 200;
    t.cy = 120;
    t.caption = "Próba";
    t.fontName = "MS Sans Serif";
    t.style = DialogStyle::Popup | DialogStyle::Caption | DialogStyle::SystemMenu;
    const unsigned tab = ControlStyle::TabStop;
    t.controls = {
        {10, ControlKind::Edit, "", 10, 10, 50, 12, tab | ControlStyle::Border},
        {11, ControlKind::Edit, "", 10, 26, 50, 12, tab | ControlStyle::Border},
        {20, ControlKind::CheckBox, "Włącz", 10, 42, 50, 10, tab},
        {30, ControlKind::Trackbar, "", 70, 10, 25, 85,
         tab | ControlStyle::Vertical | ControlStyle::TicksBoth | ControlStyle::AutoTicks},
        {40, ControlKind::StaticText, "tekst", 10, 60, 50, 8, 0},
        {IDOK, ControlKind::DefPushButton, "OK", 140, 10, 45, 14, tab},
        {IDCANCEL, ControlKind::PushButton, "Anuluj", 140, 28, 45, 14, tab},
    };
    return t;
}

// The recording handlers write their entry first and then pass the call to CDialog, so an entry
// stands before those its handling leads to. OnOK is passed on only when okCloses is set.
class RecordingDialog : public CDialog {
public:
    explicit RecordingDialog(const DialogTemplate& t, CWnd* parent = nullptr) : CDialog(t, parent)
    {}
    explicit RecordingDialog(UINT id, CWnd* parent = nullptr) : CDialog(id, parent) {}

    struct Scroll {
        UINT code;
        CSliderCtrl* sender;
        int posSeen;  // the sender's GetPos while the handler runs
    };
    // One log for several handlers, so it shows their order too. Timer ticks go to their own list
    // and leave comparisons of the whole log undisturbed.
    std::vector<std::string> events;
    std::vector<Scroll> scrolls;
    std::vector<UINT> timers;
    std::function<void(CDataExchange*)> exchange;
    std::function<void()> onInit;
    // False lets a test press OK, see it recorded and go on using the open dialog.
    bool okCloses = false;

protected:
    BOOL OnInitDialog() override
    {
        // The base class goes first, so onInit runs on a dialog whose own initialisation is done.
        CDialog::OnInitDialog();
        if (onInit)
            onInit();
        return TRUE;
    }
    void DoDataExchange(CDataExchange* pDX) override
    {
        // Calling an empty std::function would throw, and most tests set no exchange.
        if (exchange)
            exchange(pDX);
    }
    void OnOK() override
    {
        events.push_back("OnOK");
        if (okCloses)
            CDialog::OnOK();
    }
    void OnCancel() override
    {
        events.push_back("OnCancel");
        CDialog::OnCancel();
    }
    BOOL OnCommand(UINT id, UINT code) override
    {
        events.push_back("command " + std::to_string(id) + " " + std::to_string(code));
        return CDialog::OnCommand(id, code);
    }
    void OnVScroll(UINT code, UINT pos, CSliderCtrl* sender) override
    {
        // The position is read now, before the base handler runs; -1 stands for a scroll without a
        // sender.
        scrolls.push_back({code, sender, sender ? sender->GetPos() : -1});
        events.push_back("scroll " + std::to_string(code));
        CDialog::OnVScroll(code, pos, sender);
    }
    void OnTimer(UINT id) override
    {
        timers.push_back(id);
        CDialog::OnTimer(id);
    }
    void OnSysCommand(UINT id, LPARAM lParam) override
    {
        events.push_back("syscommand " + std::to_string(id));
        CDialog::OnSysCommand(id, lParam);
    }
    LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        // Messages are logged by their distance from WM_USER: WM_USER + 1 with wParam 2 gives
        // "message 1 2". lParam is not logged, and lower messages pass unrecorded.
        if (msg >= WM_USER)
            events.push_back("message " + std::to_string(msg - WM_USER) + " " +
                             std::to_string(wParam));
        return CDialog::DefWindowProc(msg, wParam, lParam);
    }
};

}  // namespace sylmor::platform::testing
