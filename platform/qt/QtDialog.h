// SPDX-License-Identifier: GPL-3.0-or-later
// A dialog window built from a template: the Qt widget and its peer.
#pragma once

#include <QDialog>
#include <QEventLoop>
#include <QIcon>
#include <QMenu>
#include <map>
#include <memory>
#include <vector>

#include "platform/DialogUnits.h"
#include "platform/detail/Peers.h"
#include "platform/qt/QtControls.h"

namespace sylmor::platform::qt {

class DialogPeerImpl;

class DialogWidget : public QDialog {
public:
    DialogWidget(DialogPeerImpl* peer, QWidget* parent, Qt::WindowFlags flags);

    DialogPeerImpl* Peer() const { return m_peer; }
    // The window menu as it would open now; choosing an entry dispatches it.
    std::unique_ptr<QMenu> MakeWindowMenu();
    // Alt with a key is the window's, not the focused control's.
    void WatchKeysOf(QWidget* control);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

public:
    void reject() override;

private:
    void OpenWindowMenu();

    DialogPeerImpl* m_peer;
};

class DialogPeerImpl : public detail::DialogPeer {
public:
    DialogPeerImpl(const DialogTemplate& tmpl, detail::DialogPeer* owner, detail::DialogSink* sink);
    ~DialogPeerImpl() override;

    int ControlId() const override { return 0; }
    ControlKind Kind() const override { return ControlKind::Dialog; }
    void SetEnabled(bool enabled) override { m_enabled = enabled; }
    bool IsEnabled() const override { return m_enabled; }
    void SetFocus() override;
    bool HasFocus() const override;
    void SetText(const std::string& text) override;
    std::string Text() const override;
    bool Post(UINT msg, WPARAM wParam, LPARAM lParam) override;

    detail::WindowPeer* Control(int id) override;
    int RunModal() override;
    void End(int result) override;
    bool IsMinimized() const override;
    void Minimize() override;
    void Restore() override;
    void SetIcon(HICON icon, bool big) override;
    void SetQuietFocus(bool quiet) override;
    void* NativeWindow() override { return m_widget.get(); }

    // For the widget and the test driver.
    DialogWidget* Widget() const { return m_widget.get(); }
    const DialogTemplate& Template() const { return m_template; }
    const BaseUnits& Units() const { return m_units; }
    ControlPeer* ControlPeerFor(int id) const;
    bool IsRunning() const { return m_running; }
    bool HasEnded() const { return m_ended; }
    // From controls: dropped once the dialog is ending. The leave of an edit
    // is held until the focus change is complete, and handled before any
    // other notification that comes after it.
    void NotifyFromControl(UINT msg, WPARAM wParam, LPARAM lParam);
    // Everything else: always delivered while the window exists.
    LRESULT Deliver(UINT msg, WPARAM wParam, LPARAM lParam);
    const CMenu* SystemMenu() const { return m_sink->SystemMenu(); }
    int DefaultButtonId() const;

private:
    void BuildControls();
    void FocusFirstTabStop();
    void HoldLeave(UINT id);
    void DeliverHeldLeaves();

    DialogTemplate m_template;
    detail::DialogSink* m_sink;
    std::unique_ptr<DialogWidget> m_widget;
    QEventLoop* m_loop = nullptr;
    std::vector<std::unique_ptr<ControlPeer>> m_controls;  // template order
    std::vector<UINT> m_heldLeaves;                        // edits that lost the focus
    BaseUnits m_units;
    QIcon m_icons[2];
    bool m_enabled = true;
    bool m_running = false;
    bool m_ended = false;
    int m_result = IDCANCEL;
};

}  // namespace sylmor::platform::qt
