// SPDX-License-Identifier: GPL-3.0-or-later
// A modal dialog that runs work off the user-interface thread and shows how
// far it is: a line of text, a progress bar and "Anuluj". The button (and
// Esc and the close box) asks the work to stop and closes the dialog at once;
// the work ends on its own thread (CWorkerThread::Abandon). The dialog
// closes by itself once the work has returned.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/Dialog.h"
#include "platform/ProgressCtrl.h"
#include "platform/WorkerThread.h"

namespace sylmor::platform {

class CProgressDialog : public CDialog {
public:
    // What the work sees, on its own thread.
    class Work {
    public:
        virtual ~Work() = default;
        // Set once the user asked to stop; the work should end soon.
        virtual bool Cancelled() const = 0;
        // How far it is. Only the newest report counts: the bar takes it up
        // on a timer, in steps of a thousandth, however often it comes, so a
        // fast work never floods the user-interface thread.
        virtual void Progress(std::int64_t done, std::int64_t total) = 0;
    };

    static constexpr int IDC_PROGRESS_TEXT = 1000;
    static constexpr int IDC_PROGRESS_BAR = 1001;
    // The dialog's timer that moves the bar: twenty times a second.
    static constexpr UINT IDT_PROGRESS = 1;
    static constexpr UINT kProgressPeriodMs = 50;

    CProgressDialog(const std::string& caption, const std::string& text,
                    std::function<void(Work&)> work, CWnd* parent = nullptr);
    ~CProgressDialog() override;

    // DoModal: IDOK when the work returned by itself (also when it had just
    // returned as the user asked it to stop; the bar then shows its last
    // report), IDCANCEL when it was asked to stop: it may still be running
    // then, and whatever the work shares with the caller must stay valid
    // until it ends (hold it in the work's own captures). -1 when it could
    // not be started (the dialog then does not appear).

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnTimer(UINT id) override;
    LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    void ShowProgress();

    std::string m_text;
    // Shared with the work's thread, which may outlive the dialog.
    std::shared_ptr<const std::function<void(Work&)>> m_work;
    std::shared_ptr<std::atomic<std::int32_t>> m_step;  // the newest report, in thousandths
    CWorkerThread m_worker;
    CProgressCtrl m_bar;
};

}  // namespace sylmor::platform
