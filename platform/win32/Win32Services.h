// SPDX-License-Identifier: GPL-3.0-or-later
// The real services over the system: message boxes, the beep, window timers,
// the common file dialogs and wave output.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include "platform/WorkerThread.h"
#include "platform/win32/Win32Api.h"

namespace sylmor::platform::win32 {

class MessageBoxService : public IMessageBoxService {
public:
    int Show(CWnd* owner, const std::string& text, const std::string& caption, UINT flags) override;
};

class BeepService : public IBeepService {
public:
    void Beep(UINT type) override;
};

// Timers of the target's dialog window, ticking as WM_TIMER through its
// dialog procedure.
class TimerService : public ITimerService {
public:
    bool SetTimer(CWnd* target, UINT id, UINT elapseMs) override;
    bool KillTimer(CWnd* target, UINT id) override;
    void KillAllTimers(CWnd* target) override;

private:
    std::map<CWnd*, std::set<std::pair<::HWND, UINT>>> m_timers;
};

class FileDialogService : public IFileDialogService {
public:
    bool GetOpenFileName(OPENFILENAME& ofn) override { return Run(ofn, false); }
    bool GetSaveFileName(OPENFILENAME& ofn) override { return Run(ofn, true); }
    DWORD CommDlgExtendedError() override { return m_error; }

private:
    bool Run(OPENFILENAME& ofn, bool save);
    DWORD m_error = CDERR_GENERALCODES;
};

// waveOut* of winmm. The framework's header has the system's layout, so
// blocks go to the device as they are; the handle is wrapped.
class WaveOutService : public IWaveOutService {
public:
    ~WaveOutService() override;
    MMRESULT Open(HWAVEOUT* device, UINT deviceId, const WAVEFORMATEX* format, WaveOutNotify notify,
                  std::uint32_t flags) override;
    MMRESULT Prepare(HWAVEOUT device, WAVEHDR* header, UINT size) override;
    MMRESULT Unprepare(HWAVEOUT device, WAVEHDR* header, UINT size) override;
    MMRESULT Write(HWAVEOUT device, WAVEHDR* header, UINT size) override;
    MMRESULT Reset(HWAVEOUT device) override;
    MMRESULT Close(HWAVEOUT device) override;

    // The framework's handle for the system's, in a notification; 0 once the
    // device has been closed.
    WPARAM Wrapped(::WPARAM native) const;

    struct Device;

private:
    Device* Find(HWAVEOUT device) const;
    std::map<HWAVEOUT, std::unique_ptr<Device>> m_devices;
    std::vector<std::unique_ptr<Device>> m_closed;  // a client's, which winmm may still name
    mutable std::mutex m_mutex;  // devices are opened off the user-interface thread
};

// Tasks for the user-interface thread through a message-only window of that
// thread: other threads queue a task and ring; the window runs the queue.
// Dialog and message-box loops dispatch its messages as any other.
class ThreadService : public IThreadService {
public:
    ~ThreadService() override;
    // Makes the window first, on the user-interface thread that starts work.
    bool StartThread(std::thread& thread, std::function<void()> body) override;
    void PostToUiThread(std::function<void()> task) override;

private:
    static ::LRESULT CALLBACK WindowProc(::HWND hwnd, ::UINT msg, ::WPARAM wParam, ::LPARAM lParam);
    bool EnsureWindow();
    void RunQueued();

    ::HWND m_window = nullptr;
    std::mutex m_mutex;
    std::deque<std::function<void()>> m_tasks;
};

// Through the backend's wave output service.
WPARAM WaveDeviceFor(::WPARAM native);
WaveOutService& TheWaveOutService();

}  // namespace sylmor::platform::win32
