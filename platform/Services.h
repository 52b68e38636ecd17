// SPDX-License-Identifier: GPL-3.0-or-later
// Everything that faces the outside world goes through one of these
// interfaces, so tests can put doubles in place of the real services.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Types.h"

namespace sylmor::platform {

class CWnd;
class IFileDialogService;  // platform/FileDialog.h
class IWaveOutService;     // platform/WaveOut.h
class IThreadService;      // platform/WorkerThread.h
class ISettingsService;    // platform/Settings.h

class IMessageBoxService {
public:
    virtual ~IMessageBoxService() = default;
    // Modal, owned by owner (may be null); returns IDOK or IDCANCEL.
    virtual int Show(CWnd* owner, const std::string& text, const std::string& caption,
                     UINT flags) = 0;
};

class IBeepService {
public:
    virtual ~IBeepService() = default;
    virtual void Beep(UINT type) = 0;
};

// Window timers. A running timer makes the target receive WM_TIMER with its id
// on the user-interface thread until it is killed.
class ITimerService {
public:
    virtual ~ITimerService() = default;
    // Setting an id that runs already restarts it with the new period.
    virtual bool SetTimer(CWnd* target, UINT id, UINT elapseMs) = 0;
    // False when the target has no timer of that id.
    virtual bool KillTimer(CWnd* target, UINT id) = 0;
    // Called when a window goes away; no result.
    virtual void KillAllTimers(CWnd* target) = 0;
};

// A steady clock: milliseconds from an arbitrary start, never set back.
class IClockService {
public:
    virtual ~IClockService() = default;
    virtual std::uint64_t NowMs() = 0;
};

struct Services {
    IMessageBoxService* messageBox = nullptr;
    IBeepService* beep = nullptr;
    ITimerService* timers = nullptr;
    IFileDialogService* fileDialog = nullptr;
    IWaveOutService* waveOut = nullptr;
    IClockService* clock = nullptr;  // the system's steady clock unless the backend has one
    IThreadService* threads = nullptr;
    ISettingsService* settings = nullptr;
};

// The services in force: the backend's real ones unless replaced.
Services& CurrentServices();

// The steady clock in force, in milliseconds.
std::uint64_t GetTickCount64();

// Replaces some services for the lifetime of the object; null members keep
// the current service.
class ScopedServices {
public:
    explicit ScopedServices(const Services& replacement);
    ~ScopedServices();
    ScopedServices(const ScopedServices&) = delete;
    ScopedServices& operator=(const ScopedServices&) = delete;

private:
    Services m_saved;
};

}  // namespace sylmor::platform
