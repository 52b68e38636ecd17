// SPDX-License-Identifier: GPL-3.0-or-later
// A dialog window made by the dialog manager from an in-memory template, and
// the peers of its controls.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <vector>

#include "platform/win32/Win32Api.h"

namespace sylmor::platform::win32 {

// Widens a one-line static text control whose text it cannot show whole.
void FitOneLineStatic(::HWND control);

// Every peer of this backend stands for one system window.
class NativePeer {
public:
    virtual ~NativePeer() = default;
    virtual ::HWND Handle() const = 0;
};

class ControlPeerImpl : public detail::WindowPeer, public NativePeer {
public:
    explicit ControlPeerImpl(const ControlTemplate& tmpl) : m_id(tmpl.id), m_kind(tmpl.kind) {}

    int ControlId() const override { return m_id; }
    ControlKind Kind() const override { return m_kind; }
    void SetEnabled(bool enabled) override;
    bool IsEnabled() const override;
    void SetFocus() override;
    bool HasFocus() const override;
    void SetText(const std::string& text) override;
    std::string Text() const override;

    void SetCheck(int state) override;
    int GetCheck() const override;
    void SetSelection(int start, int end) override;
    void ScrollCaret() override;
    void SetRange(std::int32_t lower, std::int32_t upper) override;
    void SetTicFreq(std::int32_t interval) override;
    void SetPageSize(std::int32_t size) override;
    void SetPos(std::int32_t position) override;
    std::int32_t GetPos() const override;

    ::HWND Handle() const override { return m_hwnd; }
    void Attach(::HWND hwnd);

private:
    ::LRESULT Send(::UINT msg, ::WPARAM wParam = 0, ::LPARAM lParam = 0) const;

    int m_id;
    ControlKind m_kind;
    ::HWND m_hwnd = nullptr;  // null before the dialog exists and after it has gone
    int m_wheelPending = 0;   // a trackbar's wheel turn short of a notch
};

class DialogPeerImpl : public detail::DialogPeer, public NativePeer {
public:
    DialogPeerImpl(const DialogTemplate& tmpl, detail::DialogPeer* owner, detail::DialogSink* sink);
    ~DialogPeerImpl() override;

    int ControlId() const override { return 0; }
    ControlKind Kind() const override { return ControlKind::Dialog; }
    void SetEnabled(bool enabled) override;
    bool IsEnabled() const override;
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
    void SetQuietFocus(bool quiet) override { m_quietFocus = quiet; }
    void* NativeWindow() override { return m_hwnd; }

    ::HWND Handle() const override { return m_hwnd; }
    const DialogTemplate& Template() const { return m_template; }
    bool HasEnded() const { return m_ended; }
    // Shown and running its modal loop, not ending.
    bool IsUp() const { return m_hwnd && m_running && !m_ended && ::IsWindowVisible(m_hwnd); }
    // The dialogs that exist, oldest first; for the test driver.
    static const std::vector<DialogPeerImpl*>& Live();

private:
    static ::INT_PTR CALLBACK DialogProc(::HWND hwnd, ::UINT msg, ::WPARAM wParam, ::LPARAM lParam);
    ::INT_PTR OnInitDialog();
    ::INT_PTR Proc(::UINT msg, ::WPARAM wParam, ::LPARAM lParam);
    ::INT_PTR OnCommand(::WPARAM wParam, ::LPARAM lParam);
    ::INT_PTR OnSysCommand(::WPARAM wParam, ::LPARAM lParam);
    void OnPosted();
    bool PaintIcon();
    void ApplyIcon(bool big);
    // The framework's window menu beyond the system's own entries, appended
    // to the real system menu.
    void SyncSystemMenu();
    void Ring();
    LRESULT Deliver(UINT msg, WPARAM wParam, LPARAM lParam);

    struct Posted {
        UINT msg;
        WPARAM wParam;
        LPARAM lParam;
        bool killFocus;  // an edit's EN_KILLFOCUS, held until the focus has settled
    };
    void DeliverPosted(const Posted& p);
    // Before any other control's notification: a trackbar acts on the very
    // press that took the focus from an edit.
    void DeliverHeldLeaves();

    DialogTemplate m_template;
    detail::DialogSink* m_sink;
    ::HWND m_owner = nullptr;
    bool m_ownerWasEnabled = false;
    ::HWND m_hwnd = nullptr;
    std::map<int, std::unique_ptr<ControlPeerImpl>> m_controls;
    struct LastScroll {
        ::HWND sender;
        ::UINT code;
    };
    LastScroll m_lastScroll{nullptr, 0};
    std::deque<Posted> m_posted;
    std::size_t m_rung = 0;  // posted entries whose doorbell is in the system queue
    HICON m_icons[2] = {nullptr, nullptr};
    int m_appendedMenuItems = 0;
    bool m_running = false;
    bool m_ended = false;
    bool m_destroyed = false;
    bool m_quietFocus = false;
    int m_result = IDCANCEL;
};

}  // namespace sylmor::platform::win32
