// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ProgressDialog.h"

#include <algorithm>

namespace sylmor::platform {

namespace {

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

// Keeps the newest step for the bar to take up; nothing is posted.
class Reporter : public CProgressDialog::Work {
public:
    Reporter(CWorkerThread::Context& context, std::atomic<std::int32_t>& step)
        : m_context(context), m_step(step)
    {}
    bool Cancelled() const override { return m_context.Cancelled(); }
    void Progress(std::int64_t done, std::int64_t total) override
    {
        const std::int64_t step =
            total > 0 ? std::clamp<std::int64_t>(done * kSteps / total, 0, kSteps) : kSteps;
        m_step.store(static_cast<std::int32_t>(step), std::memory_order_relaxed);
    }

private:
    CWorkerThread::Context& m_context;
    std::atomic<std::int32_t>& m_step;
};

}  // namespace

CProgressDialog::CProgressDialog(const std::string& caption, const std::string& text,
                                 std::function<void(Work&)> work, CWnd* parent)
    : CDialog(ProgressTemplate(caption), parent),
      m_text(text),
      m_work(std::make_shared<const std::function<void(Work&)>>(std::move(work)))
{}

// A work still running is not waited for, however the dialog ended.
CProgressDialog::~CProgressDialog() { m_worker.Abandon(); }

BOOL CProgressDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetDlgItemText(IDC_PROGRESS_TEXT, m_text);
    BindControl(IDC_PROGRESS_BAR, m_bar);
    m_bar.SetRange32(0, kSteps);
    m_bar.SetPos(0);
    // A fresh step for every run: an abandoned work may still write the last.
    m_step = std::make_shared<std::atomic<std::int32_t>>(0);
    const bool started = m_worker.Start(this, kDoneMessage,
                                        [work = m_work, step = m_step](CWorkerThread::Context& c) {
                                            Reporter reporter(c, *step);
                                            (*work)(reporter);
                                        });
    if (!started) {
        EndDialog(-1);
        return TRUE;
    }
    // Without a timer the bar moves only at the end.
    SetTimer(IDT_PROGRESS, kProgressPeriodMs);
    return TRUE;
}

// Enter is no way to end the work.
void CProgressDialog::OnOK() {}

void CProgressDialog::OnCancel()
{
    if (!m_worker.IsRunning())
        return;
    // It has returned by itself and its last word is on the way: that end
    // counts, as if the word had come first.
    if (m_worker.HasReturned()) {
        ShowProgress();
        EndDialog(IDOK);
        return;
    }
    // The work looks at the flag between steps, but a step may be long (an
    // encoder's last block); the window does not wait for it.
    m_worker.Abandon();
    EndDialog(IDCANCEL);
}

void CProgressDialog::OnTimer(UINT id)
{
    if (id == IDT_PROGRESS)
        ShowProgress();
    else
        CDialog::OnTimer(id);
}

void CProgressDialog::ShowProgress()
{
    const std::int32_t step = m_step->load(std::memory_order_relaxed);
    if (step != m_bar.GetPos())
        m_bar.SetPos(step);
}

LRESULT CProgressDialog::DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == kDoneMessage) {
        ShowProgress();
        EndDialog(IDOK);
    }
    return CDialog::DefWindowProc(msg, wParam, lParam);
}

}  // namespace sylmor::platform
