// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ProgressDialog.h"

#include <algorithm>

namespace sylmor::platform {

namespace {

constexpr UINT kProgressMessage = WM_APP + 0x50;
constexpr UINT kDoneMessage = WM_APP + 0x51;
constexpr int kSteps = 1000;

DialogTemplate ProgressTemplate(const std::string& caption)
{
    DialogTemplate t;
    t.cx = 220;
    t.cy = 64;
    t.caption = caption;
    t.fontName = "MS Sans Serif";
    t.style = DialogStyle::Caption | DialogStyle::SystemMenu | DialogStyle::ModalFrame |
              DialogStyle::Popup;
    t.controls = {
        {CProgressDialog::IDC_PROGRESS_TEXT, ControlKind::StaticText, "", 7, 7, 206, 16,
         ControlStyle::NoPrefix},
        {CProgressDialog::IDC_PROGRESS_BAR, ControlKind::ProgressBar, "", 7, 26, 206, 10, 0},
        {IDCANCEL, ControlKind::PushButton, "Anuluj", 85, 43, 50, 14, ControlStyle::TabStop},
    };
    return t;
}

// Posts only when the bar would move, so a fast work does not flood the
// user-interface thread.
class Reporter : public CProgressDialog::Work {
public:
    explicit Reporter(CWorkerThread::Context& context) : m_context(context) {}
    bool Cancelled() const override { return m_context.Cancelled(); }
    void Progress(std::int64_t done, std::int64_t total) override
    {
        const std::int64_t step =
            total > 0 ? std::clamp<std::int64_t>(done * kSteps / total, 0, kSteps) : kSteps;
        if (step == m_step)
            return;
        m_step = step;
        m_context.Post(kProgressMessage, static_cast<WPARAM>(step));
    }

private:
    CWorkerThread::Context& m_context;
    std::int64_t m_step = -1;
};

}  // namespace

CProgressDialog::CProgressDialog(const std::string& caption, const std::string& text,
                                 std::function<void(Work&)> work, CWnd* parent)
    : CDialog(ProgressTemplate(caption), parent), m_text(text), m_work(std::move(work))
{}

CProgressDialog::~CProgressDialog() = default;

BOOL CProgressDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetDlgItemText(IDC_PROGRESS_TEXT, m_text);
    BindControl(IDC_PROGRESS_BAR, m_bar);
    m_bar.SetRange32(0, kSteps);
    m_bar.SetPos(0);
    m_cancelled = false;
    const bool started = m_worker.Start(this, kDoneMessage, [this](CWorkerThread::Context& c) {
        Reporter reporter(c);
        m_work(reporter);
    });
    if (!started)
        EndDialog(-1);
    return TRUE;
}

// Enter is no way to end the work.
void CProgressDialog::OnOK() {}

void CProgressDialog::OnCancel()
{
    if (!m_worker.IsRunning())
        return;
    // The work looks at the flag between steps, so the wait is short; once it
    // is over, nothing of the work is left running.
    m_cancelled = true;
    m_worker.Cancel();
    m_worker.Wait();
    EndDialog(IDCANCEL);
}

LRESULT CProgressDialog::DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == kProgressMessage)
        m_bar.SetPos(static_cast<std::int32_t>(wParam));
    else if (msg == kDoneMessage && !m_cancelled)
        EndDialog(IDOK);
    return CDialog::DefWindowProc(msg, wParam, lParam);
}

}  // namespace sylmor::platform
