// SPDX-License-Identifier: GPL-3.0-or-later
// Control peers over Qt widgets, one class per kind of control.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "platform/DialogTemplate.h"
#include "platform/detail/Peers.h"

namespace sylmor::platform::qt {

// Set on a dialog window while focus changes there are not to be reported.
inline constexpr char kQuietFocusProperty[] = "sylmorQuietFocus";

// How a control reports to its dialog: a window message for the dialog.
using Notify = std::function<void(UINT msg, WPARAM wParam, LPARAM lParam)>;

class ControlPeer : public detail::WindowPeer {
public:
    ControlPeer(const ControlTemplate& tmpl, QWidget* widget);
    int ControlId() const override { return m_id; }
    ControlKind Kind() const override { return m_kind; }
    void SetEnabled(bool enabled) override;
    bool IsEnabled() const override;
    void SetFocus() override;
    bool HasFocus() const override;
    void SetText(const std::string& text) override;
    std::string Text() const override;
    bool HasText(std::string_view text) const override;

    QWidget* Widget() const { return m_widget; }

protected:
    int m_id;
    ControlKind m_kind;
    QPointer<QWidget> m_widget;
};

class ButtonPeer : public ControlPeer {
public:
    ButtonPeer(const ControlTemplate& tmpl, QWidget* widget) : ControlPeer(tmpl, widget) {}
    void SetCheck(int state) override;
    int GetCheck() const override;
};

class EditPeer : public ControlPeer {
public:
    EditPeer(const ControlTemplate& tmpl, QWidget* widget) : ControlPeer(tmpl, widget) {}
    void SetSelection(int start, int end) override;
    void ScrollCaret() override;
};

class StaticPeer : public ControlPeer {
public:
    StaticPeer(const ControlTemplate& tmpl, QWidget* widget)
        : ControlPeer(tmpl, widget), m_noPrefix((tmpl.style & ControlStyle::NoPrefix) != 0)
    {}
    void SetText(const std::string& text) override;
    // Against the text as given: the label shows it without its mnemonics.
    bool HasText(std::string_view text) const override { return m_text == text; }

private:
    bool m_noPrefix;
    std::string m_text;
};

class ProgressPeer : public ControlPeer {
public:
    ProgressPeer(const ControlTemplate& tmpl, QWidget* widget) : ControlPeer(tmpl, widget) {}
    void SetRange(std::int32_t lower, std::int32_t upper) override;
    void SetPos(std::int32_t position) override;
    std::int32_t GetPos() const override;
};

// A one-line static whose text is wider than its rectangle grows to show it
// whole: the layout was made for a narrower font than the one installed here.
// Wider statics and other widgets are left as they are.
void FitOneLineStatic(QWidget* widget);

// Creates the widget and its peer for one template entry, with its
// notifications wired to notify.
std::unique_ptr<ControlPeer> CreateControl(const ControlTemplate& tmpl, QWidget* parent,
                                           const Notify& notify);

// Makes the radio buttons of each control group exclude each other; a group
// starts at every control with the Group style.
void GroupRadioButtons(const DialogTemplate& tmpl, const std::vector<ControlPeer*>& controls);

}  // namespace sylmor::platform::qt
