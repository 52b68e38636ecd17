// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win32/Win32Services.h"

#include <atomic>
#include <cstddef>
#include <vector>

#include "platform/detail/WaveBlockQueue.h"
#include "platform/win32/Win32Support.h"

namespace sylmor::platform::win32 {

// --- message boxes and the beep ---

int MessageBoxService::Show(CWnd* owner, const std::string& text, const std::string& caption,
                            UINT flags)
{
    ::HWND window = WindowOf(owner);
    // Without an owner the box still keeps the program's windows waiting.
    const ::UINT style =
        static_cast<::UINT>(flags) | (window ? 0u : static_cast<::UINT>(MB_TASKMODAL));
    const int answer = ::MessageBoxW(window, Widen(text).c_str(), Widen(caption).c_str(), style);
    // Folds the answer to two values: IDCANCEL stays as it is, and every other one, such as IDYES
    // or the 0 of a box that could not be shown, comes back as IDOK.
    return answer == IDCANCEL ? IDCANCEL : IDOK;
}

void BeepService::Beep(UINT type) { ::MessageBeep(static_cast<::UINT>(type)); }

// --- timers ---

bool TimerService::SetTimer(CWnd* target, UINT id, UINT elapseMs)
{
    // A timer needs a window to tick in, so a null target, one without a peer and one whose peer
    // is not a dialog are all refused.
    detail::WindowPeer* peer = target ? target->Peer() : nullptr;
    if (!peer || peer->Kind() != ControlKind::Dialog)
        return false;
    ::HWND window = HandleOf(peer);
    // With no callback given, the ticks arrive at the window as WM_TIMER. Setting an id that
    // already runs on the window replaces that timer, and the set below then keeps its single
    // entry.
    if (!window || !::SetTimer(window, id, elapseMs, nullptr))
        return false;
    // The window is recorded beside the id, so that both kill methods can work without asking the
    // target for its peer again.
    m_timers[target].insert({window, id});
    return true;
}

bool TimerService::KillTimer(CWnd* target, UINT id)
{
    auto it = m_timers.find(target);
    if (it == m_timers.end())
        return false;
    // The set is ordered by window first, so finding an id alone takes a walk; it ends at the
    // first match.
    for (auto timer = it->second.begin(); timer != it->second.end(); ++timer) {
        if (timer->second != id)
            continue;
        const bool killed = ::KillTimer(timer->first, id) != FALSE;
        // The record goes whether or not the system still knew the timer; the result only reports
        // what the system said. The kill comes first because erasing invalidates the iterator it
        // reads.
        it->second.erase(timer);
        if (it->second.empty())
            m_timers.erase(it);
        return killed;
    }
    return false;
}

void TimerService::KillAllTimers(CWnd* target)
{
    // A target that never had a timer, or has none left, is simply ignored.
    auto it = m_timers.find(target);
    if (it == m_timers.end())
        return;
    for (const auto& [window, id] : it->second)
        ::KillTimer(window, id);  // the window may be gone already
    m_timers.erase(it);
}

// --- file dialogs ---

bool FileDialogService::Run(OPENFILENAME& ofn, bool save)
{
    // Replaces the outcome of the previous run, which CommDlgExtendedError would otherwise go on
    // reporting.
    m_error = CDERR_GENERALCODES;
    if (!ofn.file) {
        m_error = CDERR_INITIALIZATION;
        return false;
    }
    // The system wants pairs of strings, each ended by a NUL, and one more NUL to close the list:
    // "Text" with "*.txt" becomes Text\0*.txt\0\0. The NULs are pushed one by one because
    // appending a literal would stop at its first NUL.
    std::wstring filter;
    for (const FileFilter& entry : FiltersOf(ofn)) {
        filter += Widen(entry.description);
        filter.push_back(L'\0');
        filter += Widen(entry.pattern);
        filter.push_back(L'\0');
    }
    filter.push_back(L'\0');
    // These strings must live until the dialog returns, since the structure filled below holds
    // only pointers into them.
    const std::wstring initialDir = Widen(ofn.initialDir);
    const std::wstring title = Widen(ofn.title);
    const std::wstring defExt = Widen(ofn.defExt);
    // Room for any name the system takes; the caller's own limit is applied
    // afterwards by the rule all backends share.
    std::vector<wchar_t> name(32768, L'\0');
    const std::wstring offered = Widen(*ofn.file);
    // Copies at most 32767 characters, so the last element stays zero and the offered name is
    // terminated however long it is.
    for (std::size_t i = 0; i < offered.size() && i + 1 < name.size(); ++i)
        name[i] = offered[i];

    ::OPENFILENAMEW o{};
    o.lStructSize = sizeof o;
    o.hwndOwner = WindowOf(ofn.hwndOwner);
    o.lpstrFilter = filter.c_str();
    o.nFilterIndex = ofn.nFilterIndex;
    o.lpstrFile = name.data();
    o.nMaxFile = static_cast<::DWORD>(name.size());
    // Null rather than an empty string selects the system's own title, and likewise below no
    // default extension and no set directory.
    o.lpstrTitle = title.empty() ? nullptr : title.c_str();
    o.lpstrDefExt = defExt.empty() ? nullptr : defExt.c_str();
    o.lpstrInitialDir = initialDir.empty() ? nullptr : initialDir.c_str();
    // This flag is a result in the structure; clearing it keeps one left by an earlier run from
    // being passed on.
    ofn.Flags &= ~OFN_EXTENSIONDIFFERENT;
    // The program opens nothing read-only, so the dialog offers no such box.
    o.Flags = static_cast<::DWORD>(ofn.Flags) | OFN_EXPLORER | OFN_HIDEREADONLY;
    const BOOL chosen = save ? ::GetSaveFileNameW(&o) : ::GetOpenFileNameW(&o);
    if (!chosen) {
        m_error = ::CommDlgExtendedError();  // 0 for a cancel
        return false;
    }
    // The filter the user settled on is stored before the shared step, which is handed the same
    // structure.
    ofn.nFilterIndex = o.nFilterIndex;
    return detail::TakeChosenName(ofn, Narrow(name.data()), m_error);
}

// --- worker threads ---

namespace {
constexpr ::UINT kRunTasks = WM_APP + 0x5354;
constexpr wchar_t kTaskWindowClass[] = L"SylmorTasks";
}  // namespace

// DestroyWindow works only on the thread that created the window, so the service must end on the
// user-interface thread. Tasks still queued are dropped unrun.
ThreadService::~ThreadService()
{
    if (m_window)
        ::DestroyWindow(m_window);
}

// The first call decides which thread runs the tasks: the window belongs to its caller, and that
// thread's message loop dispatches the rings. Later calls return at once.
bool ThreadService::EnsureWindow()
{
    if (m_window)
        return true;
    ::HINSTANCE instance = ::GetModuleHandleW(nullptr);
    ::WNDCLASSW wc{};
    wc.lpfnWndProc = &ThreadService::WindowProc;
    wc.hInstance = instance;
    wc.lpszClassName = kTaskWindowClass;
    ::RegisterClassW(&wc);  // fails harmlessly when registered already
    // Messages sent during creation reach WindowProc before the pointer to the service is stored;
    // they go to the default procedure, which needs no service.
    m_window = ::CreateWindowExW(0, kTaskWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                 instance, nullptr);
    if (!m_window)
        return false;
    ::SetWindowLongPtrW(m_window, GWLP_USERDATA, reinterpret_cast<::LONG_PTR>(this));
    return true;
}

bool ThreadService::StartThread(std::thread& thread, std::function<void()> body)
{
    // The order matters: the body may post a task as soon as it runs, and the window has to exist
    // by then. If it cannot be made, no thread is started.
    return EnsureWindow() && IThreadService::StartThread(thread, std::move(body));
}

void ThreadService::PostToUiThread(std::function<void()> task)
{
    {
        // Held only for the push, and released before the ring. The task is in the queue before
        // its message is posted, so the ring always comes after it.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_tasks.push_back(std::move(task));
    }
    // One ring runs every task queued by then; a ring the queue could not take
    // leaves its task for the next.
    ::PostMessageW(m_window, kRunTasks, 0, 0);
}

// Drains the queue until it is empty, including tasks added meanwhile. Three tasks posted quickly
// may all run on the first ring, and the other two rings then find nothing and return.
void ThreadService::RunQueued()
{
    for (;;) {
        std::function<void()> task;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_tasks.empty())
                return;
            // The task leaves the queue before it runs and runs without the lock. It may therefore
            // post further tasks, or run a modal loop that enters this method again, without a
            // deadlock or a second run of itself.
            task = std::move(m_tasks.front());
            m_tasks.pop_front();
        }
        task();
    }
}

::LRESULT CALLBACK ThreadService::WindowProc(::HWND hwnd, ::UINT msg, ::WPARAM wParam,
                                             ::LPARAM lParam)
{
    if (msg == kRunTasks) {
        if (auto* self = reinterpret_cast<ThreadService*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA)))
            self->RunQueued();
        return 0;
    }
    return ::DefWindowProcW(hwnd, msg, wParam, lParam);
}

// --- wave output ---

static_assert(sizeof(::WAVEHDR) == sizeof(WAVEHDR) && sizeof(::WAVEHDR) == kWaveHeaderSize);
// Native() reinterprets a pointer instead of copying fields, so each offset has to agree, not just
// the total size.
static_assert(offsetof(::WAVEHDR, lpData) == offsetof(WAVEHDR, lpData));
static_assert(offsetof(::WAVEHDR, dwBufferLength) == offsetof(WAVEHDR, dwBufferLength));
static_assert(offsetof(::WAVEHDR, dwBytesRecorded) == offsetof(WAVEHDR, dwBytesRecorded));
static_assert(offsetof(::WAVEHDR, dwUser) == offsetof(WAVEHDR, dwUser));
static_assert(offsetof(::WAVEHDR, dwFlags) == offsetof(WAVEHDR, dwFlags));
static_assert(offsetof(::WAVEHDR, dwLoops) == offsetof(WAVEHDR, dwLoops));
static_assert(offsetof(::WAVEHDR, lpNext) == offsetof(WAVEHDR, lpNext));
static_assert(offsetof(::WAVEHDR, reserved) == offsetof(WAVEHDR, reserved));

// A device that reports an error of its own (removed, its driver gone) is
// lost: MM_WOM_LOST is sent once, and from then on the blocks written to it
// are only kept, to be handed back by the reset as a device would.
struct WaveOutService::Device : WaveOutDevice {
    explicit Device(WaveOutNotify notify) : notify(notify) {}
    ::HWAVEOUT handle = nullptr;
    WaveOutNotify notify;
    // Never goes back to false; a lost device stays lost until it is closed.
    bool lost = false;
    detail::WaveBlockQueue kept;
    // winmm may still call back for a client's device after its close; the
    // device is kept, and says nothing more.
    std::atomic<bool> closed{false};

    // Tells a caller holding a failed result whether the device is lost. WAVERR_STILLPLAYING on a
    // working device gives false, and the caller passes the code on. MMSYSERR_NODRIVER gives true
    // and sends the notice; after that every result gives true and nothing more is sent.
    bool Lose(::MMRESULT result)
    {
        if (!lost && result != MMSYSERR_NODRIVER && result != MMSYSERR_ERROR &&
            result != MMSYSERR_BADDEVICEID)
            return false;
        if (!lost)
            notify.Send(MM_WOM_LOST, this, nullptr);
        lost = true;
        return true;
    }
};

namespace {
::WAVEHDR* Native(WAVEHDR* header) { return reinterpret_cast<::WAVEHDR*>(header); }

// winmm's own thread, where no waveOut function may be called: the client
// only takes note. Open may call it before waveOutOpen has returned.
void CALLBACK WaveOutCallback(::HWAVEOUT, ::UINT msg, ::DWORD_PTR instance, ::DWORD_PTR param1,
                              ::DWORD_PTR)
{
    // The instance value is the Device address that Open passed to waveOutOpen.
    auto* device = reinterpret_cast<WaveOutService::Device*>(instance);
    if (device->closed)
        return;
    // Other messages, such as the one for closing, are not passed on.
    if (msg == MM_WOM_OPEN)
        device->notify.Send(MM_WOM_OPEN, device, nullptr);
    else if (msg == MM_WOM_DONE)
        device->notify.Send(MM_WOM_DONE, device, reinterpret_cast<WAVEHDR*>(param1));
}
}  // namespace

WaveOutService::~WaveOutService()
{
    // The reset comes first because winmm refuses to close a device that still has blocks queued.
    // Devices in m_closed have been through Close and are left alone.
    for (auto& [handle, device] : m_devices) {
        ::waveOutReset(device->handle);
        ::waveOutClose(device->handle);
    }
}

// The lock covers only the lookup. The pointer returned stays valid until Close removes the entry,
// so a call on a handle must not overlap its closing.
WaveOutService::Device* WaveOutService::Find(HWAVEOUT device) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_devices.find(device);
    return it == m_devices.end() ? nullptr : it->second.get();
}

// The map is keyed by the wrapped handle, so the native one is found by walking the entries.
WPARAM WaveOutService::Wrapped(::WPARAM native) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto& [handle, device] : m_devices)
        if (reinterpret_cast<::WPARAM>(device->handle) == native)
            return reinterpret_cast<WPARAM>(handle);
    return 0;
}

MMRESULT WaveOutService::Open(HWAVEOUT* device, UINT deviceId, const WAVEFORMATEX* format,
                              WaveOutNotify notify, std::uint32_t)
{
    if (!device || !format || !notify.IsSet())
        return MMSYSERR_INVALPARAM;
    ::HWND window = nullptr;
    // A window target must be a dialog whose window exists already. Without a window target the
    // null handle selects the callback function further down.
    if (CWnd* target = notify.Window()) {
        detail::WindowPeer* peer = target->Peer();
        window = peer && peer->Kind() == ControlKind::Dialog ? HandleOf(peer) : nullptr;
        if (!window)
            return MMSYSERR_INVALPARAM;
    }
    ::WAVEFORMATEX wfx{};
    wfx.wFormatTag = format->wFormatTag;
    wfx.nChannels = format->nChannels;
    wfx.nSamplesPerSec = format->nSamplesPerSec;
    wfx.nAvgBytesPerSec = format->nAvgBytesPerSec;
    wfx.nBlockAlign = format->nBlockAlign;
    wfx.wBitsPerSample = format->wBitsPerSample;
    wfx.cbSize = 0;
    // Made before the device is opened, because the callback gets its address and may use it at
    // once. Moving the unique_ptr into the map later does not move the object.
    auto opened = std::make_unique<Device>(notify);
    const ::MMRESULT result =
        window ? ::waveOutOpen(&opened->handle, deviceId, &wfx,
                               reinterpret_cast<::DWORD_PTR>(window), 0, CALLBACK_WINDOW)
               : ::waveOutOpen(&opened->handle, deviceId, &wfx,
                               reinterpret_cast<::DWORD_PTR>(&WaveOutCallback),
                               reinterpret_cast<::DWORD_PTR>(opened.get()), CALLBACK_FUNCTION);
    // On failure the Device is freed here and the caller's handle is left untouched.
    if (result != MMSYSERR_NOERROR)
        return result;
    // The handle given out is the address of the Device itself, which is also its key in the map.
    HWAVEOUT wrapped = opened.get();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_devices[wrapped] = std::move(opened);
    }
    *device = wrapped;
    return MMSYSERR_NOERROR;
}

MMRESULT WaveOutService::Prepare(HWAVEOUT device, WAVEHDR* header, UINT size)
{
    Device* d = Find(device);
    if (!d)
        return MMSYSERR_INVALHANDLE;
    // A lost device is not asked again; the substituted error makes Lose return true, and so the
    // header goes to the kept queue.
    const ::MMRESULT r =
        d->lost ? MMSYSERR_NODRIVER : ::waveOutPrepareHeader(d->handle, Native(header), size);
    return r != MMSYSERR_NOERROR && d->Lose(r) ? d->kept.Prepare(header, size) : r;
}

MMRESULT WaveOutService::Unprepare(HWAVEOUT device, WAVEHDR* header, UINT size)
{
    Device* d = Find(device);
    if (!d)
        return MMSYSERR_INVALHANDLE;
    // The system is asked even for a lost device, since the header may have been prepared before
    // the loss. Only if it refuses does the kept queue do the work.
    const ::MMRESULT r = ::waveOutUnprepareHeader(d->handle, Native(header), size);
    return r != MMSYSERR_NOERROR && d->Lose(r) ? d->kept.Unprepare(header, size) : r;
}

MMRESULT WaveOutService::Write(HWAVEOUT device, WAVEHDR* header, UINT size)
{
    Device* d = Find(device);
    if (!d)
        return MMSYSERR_INVALHANDLE;
    // The block whose write discovers the loss is itself kept, so the caller sees the queue's
    // result and not the device's error.
    const ::MMRESULT r =
        d->lost ? MMSYSERR_NODRIVER : ::waveOutWrite(d->handle, Native(header), size);
    return r != MMSYSERR_NOERROR && d->Lose(r) ? d->kept.Write(header, size) : r;
}

MMRESULT WaveOutService::Reset(HWAVEOUT device)
{
    Device* d = Find(device);
    if (!d)
        return MMSYSERR_INVALHANDLE;
    const ::MMRESULT r = ::waveOutReset(d->handle);
    // The kept blocks never reached the device, so its reset cannot hand them back; each gets its
    // MM_WOM_DONE here.
    for (WAVEHDR* header : d->kept.FinishAll())
        d->notify.Send(MM_WOM_DONE, device, header);
    // Once the device is lost, a failing reset counts as done, as the kept blocks have been
    // returned.
    return r != MMSYSERR_NOERROR && d->Lose(r) ? MMSYSERR_NOERROR : r;
}

MMRESULT WaveOutService::Close(HWAVEOUT device)
{
    Device* d = Find(device);
    if (!d)
        return MMSYSERR_INVALHANDLE;
    // Blocks kept after a loss hold up closing just as playing ones do; the caller has to reset
    // first.
    if (!d->kept.Empty())
        return WAVERR_STILLPLAYING;
    const ::MMRESULT result = ::waveOutClose(d->handle);
    // A lost device counts as closed even when the system refuses, so its handle can still be
    // given up.
    if (result == MMSYSERR_NOERROR || d->Lose(result)) {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The flag is set and the object moved aside before the entry is erased, so a late
        // callback finds a live Device and stops at the flag. One that notifies a window is freed
        // by the erase.
        if (d->notify.Client()) {
            d->closed = true;
            m_closed.push_back(std::move(m_devices[device]));
        }
        m_devices.erase(device);
        return MMSYSERR_NOERROR;
    }
    return result;
}

WaveOutService& TheWaveOutService()
{
    // Constructed on the first call and destroyed at program exit, when its destructor closes the
    // devices still open.
    static WaveOutService service;
    return service;
}

WPARAM WaveDeviceFor(::WPARAM native) { return TheWaveOutService().Wrapped(native); }

}  // namespace sylmor::platform::win32
