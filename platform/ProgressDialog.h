// SPDX-License-Identifier: GPL-3.0-or-later
// A modal dialog that runs work off the user-interface thread and shows how
// far it is: a line of text, a progress bar and "Anuluj". The button (and
// Esc and the close box) asks the work to stop and waits until it has; the
// dialog closes by itself once the work has returned.
#pragma once

#include <cstdint>
#include <functional>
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
        // How far it is; the bar follows in steps of a thousandth.
        virtual void Progress(std::int64_t done, std::int64_t total) = 0;
    };

    static constexpr int IDC_PROGRESS_TEXT = 1000;
    static constexpr int IDC_PROGRESS_BAR = 1001;

    CProgressDialog(const std::string& caption, const std::string& text,
                    std::function<void(Work&)> work, CWnd* parent = nullptr);
    ~CProgressDialog() override;

    // DoModal: IDOK when the work returned by itself, IDCANCEL when it was
    // asked to stop, -1 when it could not be started (the dialog then does
    // not appear).

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    std::string m_text;
    std::function<void(Work&)> m_work;
    CWorkerThread m_worker;
    CProgressCtrl m_bar;
    bool m_cancelled = false;
};

}  // namespace sylmor::platform
