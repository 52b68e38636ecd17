// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/QtServices.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include "platform/Wnd.h"
#include "platform/detail/Peers.h"
#include "platform/qt/QtControls.h"
#include "platform/qt/QtSupport.h"

namespace sylmor::platform::qt {
namespace {

// Provides message boxes, beeps, window timers and calls onto the user-interface thread by means
// of Qt. The timers share one map, keyed by window and id, which owns them: SetTimer adds or
// restarts an entry, the kill methods take entries out, and the destructor deletes the rest.
// Message boxes, beeps and new timers need a running application object and do nothing without
// one.
QMessageBox::Icon IconFor(UINT flags)
{
    switch (flags & MB_ICONMASK) {
    case MB_ICONERROR:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONWARNING:
        return QMessageBox::Warning;
    case MB_ICONINFORMATION:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

}  // namespace

int MessageBoxService::Show(CWnd* owner, const std::string& text, const std::string& caption,
                            UINT flags)
{
    if (!qApp)
        return 0;
    bool okCancel = (flags & MB_TYPEMASK) == MB_OKCANCEL;
    QMessageBox box(IconFor(flags), ToQString(caption), ToQString(text),
                    okCancel ? (QMessageBox::Ok | QMessageBox::Cancel) : QMessageBox::Ok,
                    OwnerWindow(owner));
    if (QAbstractButton* cancel = box.button(QMessageBox::Cancel))
        cancel->setText(QStringLiteral("Anuluj"));
    int answer = box.exec();
    // A box with OK alone answers IDOK however it is closed.
    return okCancel && answer == QMessageBox::Cancel ? IDCANCEL : IDOK;
}

void BeepService::Beep(UINT)
{
    if (qApp)
        QApplication::beep();
}

TimerService::~TimerService()
{
    for (auto& [key, timer] : m_timers)
        delete timer;
}

// A window may kill a timer from within that timer's own tick, so the object is stopped now and
// deleted only once control is back in the event loop.
void TimerService::Discard(QTimer* timer)
{
    timer->stop();
    timer->deleteLater();
}

bool TimerService::SetTimer(CWnd* target, UINT id, UINT elapseMs)
{
    if (!qApp || !target || !target->IsAttached())
        return false;
    // A new key gets a null entry, filled in below. For a known key the same timer restarts: id 1
    // set to 100 ms and then to 500 ms leaves one timer, at 500.
    QTimer*& timer = m_timers[{target, id}];
    if (!timer) {
        timer = new QTimer();
        // A coarse timer may be 5 % off either way on every tick.
        timer->setTimerType(Qt::PreciseTimer);
        // The tick holds the bare window pointer, so a window's timers must be killed before it is
        // destroyed.
        bool connected =
            Connected(QObject::connect(timer, &QTimer::timeout, timer,
                                       [target, id] { target->SendMessage(WM_TIMER, id, 0); }),
                      "a window timer");
        if (!connected) {
            // timer refers into the map, so it has to be discarded before its entry is erased.
            Discard(timer);
            m_timers.erase({target, id});
            return false;
        }
    }
    timer->start(static_cast<int>(elapseMs));
    return timer->isActive();
}

bool TimerService::KillTimer(CWnd* target, UINT id)
{
    auto it = m_timers.find({target, id});
    if (it == m_timers.end())
        return false;
    Discard(it->second);
    m_timers.erase(it);
    return true;
}

void TimerService::KillAllTimers(CWnd* target)
{
    for (auto it = m_timers.begin(); it != m_timers.end();) {
        if (it->first.first == target) {
            Discard(it->second);
            // Erasing invalidates the iterator, so the loop goes on from the one returned.
            it = m_timers.erase(it);
        } else {
            ++it;
        }
    }
}

void ThreadService::PostToUiThread(std::function<void()> task)
{
    // A queued call from another thread is posted to the application's
    // event queue, which every modal loop runs.
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            app, [task = std::move(task)] { task(); }, Qt::QueuedConnection);
}

}  // namespace sylmor::platform::qt
