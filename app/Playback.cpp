// SPDX-License-Identifier: GPL-3.0-or-later
// Playback on the default wave output: PLAY, the feeder's news (the device
// open, the blocks mixed, the failures), the countdown, and the stop. The
// two half-second blocks in flight are the feeder's (SoundFeeder.cpp).
#include <cstdio>

#include "app/ToneDlg.h"
#include "platform/DataExchange.h"
#include "platform/Services.h"
#include "res/ResourceIds.h"

namespace sylmor {

using namespace platform;

namespace {

constexpr UINT kTickMs = 1000;

std::string Format(const char* pattern, int a, int b = 0)
{
    char text[32];
    std::snprintf(text, sizeof text, pattern, a, b);
    return text;
}

}  // namespace

void CToneDlg::OnOK()
{
    if (m_playing || m_hWaveOut)
        return;
    // A rejected duration can leave 0 behind; a countdown from 00:00 would
    // never end, so it is refused the way the box refuses it.
    if (m_duration < kMinDuration || m_duration > kMaxDuration) {
        CDataExchange dx(this, TRUE);
        dx.PrepareCtrl(res::IDC_DURATION);
        DDV_MinMaxUInt(&dx, m_duration, kMinDuration, kMaxDuration);
        return;
    }
    if (!SetTimer(kCountdownTimer, kTickMs)) {
        MessageBox("Nie mogę przydzielic zegara !!!", "Info", MB_OK);
        return;
    }
    m_countdownStart = GetTickCount64();
    m_ticks = 0;
    m_minLeft = static_cast<std::int32_t>(m_duration);
    m_secLeft = 0;
    m_remaining = Format("%02d:00", m_minLeft);
    StartSequence();  // a loaded one: its first settings, and its length to count down
    UpdateData(FALSE);

    auto feeder = std::make_unique<SoundFeeder>([this] { return MayAllocate(); });
    if (!feeder->AllocateTables()) {
        KillTimer(kCountdownTimer);  // the message below is the one that matters
        MessageBox("Brak pamięci na sample !!!", "Błąd !!!", MB_OK);
        return;
    }
    UpdateData(TRUE);  // a failed exchange has said so; playback goes on

    // Generator 1 keeps the value its box shows rather than being read back
    // from its slider, which can only stand on whole tenths.
    ResetVoicesForPlay();
    SoundSettings settings;
    settings.Take(*this);
    m_published = settings;
    m_publishedSequence = m_sequence.get();
    auto player = m_sequence ? std::make_unique<SequencePlayer>(*m_sequence) : nullptr;
    m_feeder = std::move(feeder);
    m_hWaveOut = &m_feederDevice;
    // The device opens on the feeder's thread: a server that is slow to
    // answer keeps the window waiting for nothing.
    if (!m_feeder->Start(settings, std::move(player), [this] { OnFeederNews(); })) {
        OnOpenFailed();
        return;
    }
    m_status = "Czekaj...";
    UpdateData(FALSE);
    ShowPlaying(true);
}

LRESULT CToneDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    const LRESULT result = CDialog::WindowProc(msg, wParam, lParam);
    PublishToFeeder();
    return result;
}

// After every message, and whenever the window is written (a handler's last
// step, also when it is called without a message): what changed since the
// feeder last had it goes to it, and reaches the sound in the next block.
void CToneDlg::PublishToFeeder()
{
    if (!m_feeder || m_takingNews)
        return;
    SoundSettings now;
    now.Take(*this);
    const bool values = !now.SameValues(m_published);
    const bool sequence = m_sequence.get() != m_publishedSequence;
    if (!values && !sequence && !now.HasMarksBeyond(m_published))
        return;
    // Only the marks set since: those the feeder had are its own to clear.
    SoundSettings sent = now;
    bool rising = false;
    for (int v = 0; v < kVoices; ++v) {
        sent.voiceDirty[v] = now.voiceDirty[v] && !m_published.voiceDirty[v];
        rising = rising || sent.voiceDirty[v];
    }
    sent.regen = now.regen && (rising || !m_published.regen);
    auto player = sequence && m_sequence ? std::make_unique<SequencePlayer>(*m_sequence) : nullptr;
    m_feeder->Publish(sent, values, sequence, std::move(player));
    m_published = now;
    m_publishedSequence = m_sequence.get();
}

void CToneDlg::OnFeederNews()
{
    if (!m_feeder)
        return;
    const SoundReport r = m_feeder->TakeReport();
    // What the feeder mixed counts only once it has every change of the
    // window: a change on its way is not undone by an older block.
    if (r.block && r.generation == m_feeder->Generation()) {
        m_takingNews = true;
        if (r.sequenceBlock && m_sequence) {
            r.engine.PutValues(*this);
            for (int g = 0; g < kGenerators; ++g)
                m_enableBox[g] = m_genOn[g] != 0 ? 1 : 0;
            ShowSequenceBlock(r);
        }
        r.engine.PutMarks(*this);
        m_published.Take(*this);
        m_takingNews = false;
    }
    if (r.openFailed) {
        OnOpenFailed();
    } else if (r.ended) {
        // The feeder has closed the device; what failed on the way, in order.
        ReportFailures(r.failed, r.failedCount);
        StopAfterTeardown();
        return;
    } else if (r.opened && !m_playing) {
        OnDeviceOpened();
    }
    if (r.lost && !m_stopping && m_playing)
        OnDeviceLost();
    PublishToFeeder();
}

void CToneDlg::OnDeviceOpened()
{
    m_stopping = 0;
    m_playing = 1;
    m_status = PlayingStatus();
    UpdateData(FALSE);
}

void CToneDlg::OnOpenFailed()
{
    // The countdown stops before the message: it would otherwise run on
    // behind the open message box with nothing playing. What PLAY wrote of
    // the countdown stays.
    m_feeder.reset();
    m_hWaveOut = nullptr;
    KillTimer(kCountdownTimer);  // the message below is the one that matters
    m_status = "Nie gram.";
    UpdateData(FALSE);
    ShowPlaying(false);
    MessageBox("Nie mogę otworzyć urządzenia WAVE_MAPPER !!!", "Info", MB_OK);
}

void CToneDlg::ReportFailures(const SoundStep* failed, int count)
{
    for (int i = 0; i < count; ++i) {
        switch (failed[i]) {
        case SoundStep::Memory:
            MessageBox("Nie moge przydzielić pamięci !!!", "???", MB_OK);
            break;
        case SoundStep::Prepare:
            MessageBox("Nie mogę przygotować nagłówka !!!", "Info", MB_OK);
            break;
        case SoundStep::Unprepare:
            MessageBox("Nie mogę zwolnić nagłówka !!!", "Info", MB_OK);
            break;
        case SoundStep::Write:
            MessageBox("Nie mogę zagrać !!!", "Info", MB_OK);
            break;
        case SoundStep::Reset:
            MessageBox("Nie mogę zatrzymać wava !!!", "Info", MB_OK);
            break;
        case SoundStep::Close:
            MessageBox("Nie mogę zamknać WAVE_MAPPER'a !!!", "Info", MB_OK);
            break;
        }
    }
}

void CToneDlg::OnDeviceLost()
{
    // Stopped first, so that the window says "Nie gram." behind the message.
    OnStop();
    MessageBox("Utracono wyjście dźwięku.", "Info", MB_OK);
}

void CToneDlg::OnStop()
{
    if (m_stopping || !m_playing)
        return;
    StopCountdown();
    m_stopping = 1;
    SoundStep failed[8];
    int count = 0;
    if (m_feeder)
        m_feeder->Stop(failed, count, 8);  // reset, unprepare, unprepare, close
    ReportFailures(failed, count);
    ReturnToIdle();
}

void CToneDlg::StopAfterTeardown()
{
    // The device is closed already; the rest of a stop, without closing the
    // window, so that the user's settings survive a device failure.
    StopCountdown();
    m_stopping = 1;
    ReturnToIdle();
}

void CToneDlg::StopCountdown()
{
    if (!KillTimer(kCountdownTimer))
        MessageBox("Nie mogę zwolnic zegara !!!", "Info", MB_OK);
}

void CToneDlg::ReleaseWaitingDevice()
{
    // Closing while the device has not yet said it is open.
    if (m_playing || !m_hWaveOut)
        return;
    StopCountdown();
    m_stopping = 1;
    SoundStep failed[8];
    int count = 0;
    if (m_feeder)
        m_feeder->Stop(failed, count, 8);  // the close of a device that opened meanwhile
    ReportFailures(failed, count);
    ReturnToIdle();
}

void CToneDlg::ReturnToIdle()
{
    m_feeder.reset();  // its engine's tables and blocks with it
    m_hWaveOut = nullptr;
    m_playing = 0;
    SequenceStopped();
    m_status = "Nie gram.";
    m_remaining = "00:00";
    UpdateData(FALSE);
    ShowPlaying(false);
}

void CToneDlg::OnTimer(UINT id)
{
    ++m_ticks;
    if (m_secLeft != 0) {
        --m_secLeft;
    } else {
        m_secLeft = 59;
        --m_minLeft;
    }
    if (m_minLeft == 0 && m_secLeft == 0)
        OnStop();
    m_remaining = Format("%02d:%02d", m_minLeft, m_secLeft);
    UpdateData(FALSE);
    if (m_playing || m_hWaveOut)
        ArmNextTick();
    CDialog::OnTimer(id);
}

// A window timer's ticks come late, and by an amount of their own on every
// system; counted from the last tick, the lateness would add up. The next
// tick is due a whole number of seconds after PLAY, and one that is overdue
// comes at once, so the count catches up.
void CToneDlg::ArmNextTick()
{
    const std::uint64_t due = m_countdownStart + (std::uint64_t{m_ticks} + 1) * kTickMs;
    const std::uint64_t now = GetTickCount64();
    const UINT wait = due > now ? static_cast<UINT>(due - now) : 1;
    SetTimer(kCountdownTimer, wait);  // if it fails, the timer runs on at its last period
}

void CToneDlg::ShowPlaying(bool playing)
{
    CWnd* duration = GetDlgItem(res::IDC_DURATION);
    CWnd* play = GetDlgItem(IDOK);
    CWnd* stop = GetDlgItem(res::IDC_STOP);
    // A control that is disabled with the focus would pass it on down the
    // tab order; it goes to the button that undoes what was just done, so
    // that Space and Enter go on meaning STOP, then PLAY.
    const CWnd* focus = GetFocus();
    const bool handOver = focus && (playing ? focus == play || focus == duration : focus == stop);
    CWnd* next = playing ? stop : play;
    if (next)
        next->EnableWindow(TRUE);
    if (handOver && next)
        GotoDlgCtrl(next);
    if (duration)
        duration->EnableWindow(!playing);
    if (play)
        play->EnableWindow(!playing);
    if (stop)
        stop->EnableWindow(playing);
}

}  // namespace sylmor
