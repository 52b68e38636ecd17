// SPDX-License-Identifier: GPL-3.0-or-later
// Drives a running dialog in offscreen widget tests: finds controls by id,
// types, moves the focus, clicks, presses keys and works sliders and the
// window menu as a user would. Every action lets queued events run after it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/DialogUnits.h"
#include "platform/Types.h"

namespace sylmor::platform {
class CDialog;
}

namespace sylmor::platform::testing {

enum class Key { Enter, Escape, Tab, BackTab, Space, Up, Down, PageUp, PageDown, Home, End };

class DialogDriver {
public:
    // The dialog must be running (inside DoModal).
    explicit DialogDriver(CDialog& dialog);

    bool HasControl(int id) const;
    std::string Text(int id) const;
    bool IsEnabled(int id) const;
    bool HasFocus(int id) const;
    // Id of the control with the keyboard focus, 0 when none has it.
    int FocusedId() const;
    bool IsChecked(int id) const;
    std::string SelectedText(int id) const;
    int SliderPos(int id) const;
    // The trackbar's limits, page step and tick interval as shown.
    int SliderMinimum(int id) const;
    int SliderMaximum(int id) const;
    int SliderPageStep(int id) const;
    // A progress bar's position and upper limit.
    int ProgressPos(int id) const;
    int ProgressMaximum(int id) const;
    PixelRect Geometry(int id) const;  // in the dialog's client area
    // Pixels clearly darker than a light background (text, grey text too)
    // inside the control's frame, as the whole dialog draws now, overlapping
    // siblings included.
    int InkPixels(int id) const;
    int ClientWidth() const;
    int ClientHeight() const;
    BaseUnits Units() const;
    std::string Title() const;
    bool IsResizable() const;
    bool HasMaximizeButton() const;
    bool IsVisible() const;
    // Ids of the controls that Tab visits, in order, starting at the first.
    std::vector<int> TabOrder() const;

    // Focus as a click into the control would move it.
    void Focus(int id);
    // Focus, replace the whole text by typing it key by key.
    void Type(int id, const std::string& text);
    void Click(int id);
    // To the focused control, or to the dialog when nothing has the focus.
    void Press(Key key);
    void PressOn(int id, Key key);
    // A drag of the slider's thumb through the given positions, then release.
    void Drag(int id, const std::vector<int>& positions);
    void Wheel(int id, int notches);  // positive: rolled up
    // A mouse click into the slider's channel near its top or bottom end.
    void ClickChannel(int id, bool nearTop);
    // Window-menu entries as shown (text, id; separators have id 0).
    std::vector<std::pair<std::string, UINT>> WindowMenu() const;
    // Chooses the entry with this id; false when there is none or it is
    // disabled.
    bool ChooseWindowMenu(UINT id);
    // The close box of the title bar.
    void CloseBox();

    // For drivers of dialogs the test did not create itself.
    struct FromBackend {};
    DialogDriver(FromBackend, void* backendDialog) : m_peer(backendDialog) {}

private:
    void* m_peer;
};

// Lets queued events run: for ms milliseconds, or until none are left. Work
// of other threads that the window waits for (the sound's feeder) is settled
// first, so a test sees what it posted without sleeping.
void ProcessEvents(int ms = 0);

// What settling waits for: set by a test fixture, empty by default.
void SetSettle(std::function<void()> settle);
// Waits for it; returns at once when nothing was set.
void Settle();

// Runs dialog.DoModal() with steps called once inside its modal loop. If the
// steps leave the dialog open, it is ended with IDCANCEL; a dialog that is
// still open after timeoutMs is ended too, so a test cannot hang. A dialog that
// never comes up (no template, ended during initialisation) and the timeout
// are test failures, reported through GoogleTest.
int RunModalWith(CDialog& dialog, const std::function<void(DialogDriver&)>& steps,
                 int timeoutMs = 10000);

// Schedules steps for the next dialog that will be shown modally above the
// current one (one opened by the code under test), then returns at once. A
// dialog that does not appear within timeoutMs is a test failure.
void OnNextModal(const std::function<void(DialogDriver&)>& steps, int timeoutMs = 10000);

// Schedules steps for the next real message box (text, caption); the box is
// then closed with its first button. Returns at once.
void OnNextMessageBox(
    const std::function<void(const std::string& text, const std::string& caption)>& steps,
    int timeoutMs = 10000);

// Schedules an answer for the next real file dialog: the name is typed into
// it and accepted, or an empty name cancels it. Returns at once.
void OnNextFileDialog(const std::string& name, int timeoutMs = 10000);
// The same, after `look` has seen the file-type filters as the dialog shows them.
void OnNextFileDialog(const std::string& name,
                      const std::function<void(const std::vector<std::string>& filters)>& look,
                      int timeoutMs = 10000);

// Creates the offscreen application if there is none.
void EnsureApplication();

}  // namespace sylmor::platform::testing
