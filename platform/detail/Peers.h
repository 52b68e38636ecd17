// SPDX-License-Identifier: GPL-3.0-or-later
// What the framework classes need of a backend's windows. A backend
// implements these over its own widgets; app code never sees them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/DialogTemplate.h"
#include "platform/Resources.h"
#include "platform/SliderCtrl.h"
#include "platform/Types.h"

namespace sylmor::platform {
class CMenu;
}

namespace sylmor::platform::detail {

// One control or one dialog window. Operations that do not apply to a kind do
// nothing and report 0.
class WindowPeer {
public:
    virtual ~WindowPeer() = default;

    virtual int ControlId() const = 0;
    virtual ControlKind Kind() const = 0;
    virtual void SetEnabled(bool enabled) = 0;
    virtual bool IsEnabled() const = 0;
    virtual void SetFocus() = 0;
    virtual bool HasFocus() const = 0;
    virtual void SetText(const std::string& text) = 0;
    virtual std::string Text() const = 0;
    // Whether the control's text is this one; a backend answers it without
    // making a copy where it can.
    virtual bool HasText(std::string_view text) const { return Text() == text; }
    // Dialogs only: queued behind earlier posts, delivered through the sink.
    virtual bool Post(UINT, WPARAM, LPARAM) { return false; }

    // Buttons.
    virtual void SetCheck(int) {}
    virtual int GetCheck() const { return 0; }
    // Edits; end -1 means the end of the text.
    virtual void SetSelection(int, int) {}
    virtual void ScrollCaret() {}
    // Trackbars.
    virtual void SetRange(std::int32_t, std::int32_t) {}
    virtual void SetTicFreq(std::int32_t) {}
    virtual void SetPageSize(std::int32_t) {}
    virtual void SetPos(std::int32_t) {}
    virtual std::int32_t GetPos() const { return 0; }
    virtual void SetValueScale(SliderValueScale) {}
};

// The framework's side of a dialog, called by the backend on the UI thread.
class DialogSink {
public:
    virtual ~DialogSink() = default;
    // Runs the dialog's initialisation; true asks for the default focus.
    virtual bool InitDialog() = 0;
    // Every message the window receives: commands, scrolls, timers, system
    // commands, posted messages.
    virtual LRESULT Dispatch(UINT msg, WPARAM wParam, LPARAM lParam) = 0;
    // The window menu, or null without a system menu.
    virtual const CMenu* SystemMenu() const = 0;
};

class DialogPeer : public WindowPeer {
public:
    // Null when the dialog has no such control.
    virtual WindowPeer* Control(int id) = 0;
    // Creates the window, initialises it through the sink, shows it and runs
    // its modal loop until End; returns End's result.
    virtual int RunModal() = 0;
    virtual void End(int result) = 0;
    virtual bool IsMinimized() const = 0;
    virtual void Minimize() = 0;
    virtual void Restore() = 0;
    virtual void SetIcon(HICON icon, bool big) = 0;
    // While set, controls that lose the focus do not report it: the framework
    // is moving the focus back after a refused entry.
    virtual void SetQuietFocus(bool quiet) = 0;
    // The backend's own window object, for the backend's services.
    virtual void* NativeWindow() = 0;
};

}  // namespace sylmor::platform::detail
