// SPDX-License-Identifier: GPL-3.0-or-later
// Playback on the default wave output: PLAY, the device's notifications with
// the two half-second blocks in flight, the countdown, and the stop.
#include <cstdio>

#include "app/ToneDlg.h"
#include "platform/DataExchange.h"
#include "platform/Services.h"
#include "res/ResourceIds.h"

namespace sylmor {

using namespace platform;

namespace {

const WAVEFORMATEX kFormat = {WAVE_FORMAT_PCM, 2, kSampleRate, kSampleRate * 4, 4, 16, 0};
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

    if (!AllocateTables()) {
        KillTimer(kCountdownTimer);  // the message below is the one that matters
        MessageBox("Brak pamięci na sample !!!", "Błąd !!!", MB_OK);
        return;
    }
    UpdateData(TRUE);  // a failed exchange has said so; playback goes on

    if (waveOutOpen(&m_hWaveOut, WAVE_MAPPER, &kFormat, this, CALLBACK_WINDOW) !=
        MMSYSERR_NOERROR) {
        m_hWaveOut = nullptr;
        // The countdown stops before the message: it would otherwise run on
        // behind the open message box with nothing playing.
        FreeTables();
        KillTimer(kCountdownTimer);  // the message below is the one that matters
        MessageBox("Nie mogę otworzyć urządzenia WAVE_MAPPER !!!", "Info", MB_OK);
        return;
    }
    // Generator 1 keeps the value its box shows rather than being read back
    // from its slider, which can only stand on whole tenths.
    ResetVoicesForPlay();
    m_status = "Czekaj...";
    UpdateData(FALSE);
    ShowPlaying(true);
}

LRESULT CToneDlg::DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    // An open notification counts only while PLAY waits for it.
    if (msg == MM_WOM_OPEN && m_hWaveOut && !m_playing)
        OnDeviceOpened();
    else if (msg == MM_WOM_DONE && !m_stopping && m_playing)
        OnBlockDone();
    else if (msg == MM_WOM_LOST && !m_stopping && m_playing &&
             wParam == reinterpret_cast<WPARAM>(m_hWaveOut))
        OnDeviceLost();
    return CDialog::DefWindowProc(msg, wParam, lParam);
}

void CToneDlg::OnDeviceOpened()
{
    m_stopping = 0;
    if (!AllocateBlock(0)) {
        MessageBox("Nie moge przydzielić pamięci !!!", "???", MB_OK);
        CloseDevice();
        StopCountdown();
        ReturnToIdle();
        return;
    }
    if (!AllocateBlock(1)) {
        CloseDevice();
        FreeBlock(0);
        MessageBox("Nie moge przydzielić pamięci !!!", "???", MB_OK);
        m_nextHdr = 1;
        StopCountdown();
        ReturnToIdle();
        return;
    }
    RebuildVoices(1);
    SequenceBeforeBlock();
    MixBlock(m_mixBuf[0]);
    SequenceBeforeBlock();
    MixBlock(m_mixBuf[1]);

    bool ok = false;
    SetUpHeader(0);
    if (PrepareHeader(&m_hdr[0])) {
        SetUpHeader(1);
        if (PrepareHeader(&m_hdr[1])) {
            // Block 1 is not queued alone behind a block that failed.
            const bool first = WriteHeader(&m_hdr[0]) != 0;
            const bool second = first && WriteHeader(&m_hdr[1]) != 0;
            ok = second;
            if (first && !second) {
                ResetDevice();  // hands block 0 back; its notification is ignored
                m_stopping = 1;
            }
            if (!ok)
                UnprepareHeader(&m_hdr[1]);
        }
        if (!ok)
            UnprepareHeader(&m_hdr[0]);
    }
    if (!ok) {
        CloseDevice();
        m_nextHdr = 1;
        StopCountdown();
        ReturnToIdle();
        return;
    }
    m_playing = 1;
    m_status = PlayingStatus();
    UpdateData(FALSE);
    m_nextHdr = 1;
}

void CToneDlg::OnBlockDone()
{
    // Blocks finish in the order they were queued.
    const int i = m_nextHdr == 1 ? 0 : 1;
    const int j = 1 - i;
    if (!UnprepareHeader(&m_hdr[i])) {
        ResetDevice();
        UnprepareHeader(&m_hdr[0]);
        UnprepareHeader(&m_hdr[1]);
        CloseDevice();
        StopAfterTeardown();
        return;
    }
    SequenceBeforeBlock();
    MixBlock(m_mixBuf[i]);
    SetUpHeader(i);
    if (!PrepareHeader(&m_hdr[i]) || !WriteHeader(&m_hdr[i])) {
        ResetDevice();
        UnprepareHeader(&m_hdr[j]);
        CloseDevice();
        StopAfterTeardown();
        return;
    }
    m_nextHdr = m_nextHdr == 1 ? 2 : 1;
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
    m_stopping = 1;  // the reset's notifications, and any still queued, are ignored
    ResetDevice();
    UnprepareHeader(&m_hdr[0]);
    UnprepareHeader(&m_hdr[1]);
    CloseDevice();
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
    CloseDevice();
    ReturnToIdle();
}

void CToneDlg::ReturnToIdle()
{
    m_hWaveOut = nullptr;
    FreeTables();
    FreeBlock(0);
    FreeBlock(1);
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

void CToneDlg::SetUpHeader(int i)
{
    m_hdr[i].lpData = reinterpret_cast<char*>(m_mixBuf[i].get());
    m_hdr[i].dwBufferLength = kBlockBytes;
    m_hdr[i].dwFlags = 0;
    m_hdr[i].dwLoops = 0;
}

std::uint8_t CToneDlg::PrepareHeader(WAVEHDR* hdr)
{
    if (waveOutPrepareHeader(m_hWaveOut, hdr, kWaveHeaderSize) == MMSYSERR_NOERROR)
        return 1;
    MessageBox("Nie mogę przygotować nagłówka !!!", "Info", MB_OK);
    return 0;
}

std::uint8_t CToneDlg::UnprepareHeader(WAVEHDR* hdr)
{
    if (waveOutUnprepareHeader(m_hWaveOut, hdr, kWaveHeaderSize) == MMSYSERR_NOERROR)
        return 1;
    MessageBox("Nie mogę zwolnić nagłówka !!!", "Info", MB_OK);
    return 0;
}

std::uint8_t CToneDlg::WriteHeader(WAVEHDR* hdr)
{
    if (waveOutWrite(m_hWaveOut, hdr, kWaveHeaderSize) == MMSYSERR_NOERROR)
        return 1;
    MessageBox("Nie mogę zagrać !!!", "Info", MB_OK);
    return 0;
}

std::uint8_t CToneDlg::ResetDevice()
{
    if (waveOutReset(m_hWaveOut) == MMSYSERR_NOERROR)
        return 1;
    MessageBox("Nie mogę zatrzymać wava !!!", "Info", MB_OK);
    return 0;
}

std::uint8_t CToneDlg::CloseDevice()
{
    if (waveOutClose(m_hWaveOut) == MMSYSERR_NOERROR)
        return 1;
    MessageBox("Nie mogę zamknać WAVE_MAPPER'a !!!", "Info", MB_OK);
    return 0;
}

}  // namespace sylmor
