// SPDX-License-Identifier: GPL-3.0-or-later
// The modal-loop side of the test driver: running a dialog with scripted
// steps, waiting for dialogs and message boxes that the code under test opens.
#include <gtest/gtest.h>
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QtTest/QTest>
#include <memory>

#include "platform/Dialog.h"
#include "platform/WinApp.h"
#include "platform/qt/QtDialog.h"
#include "platform/qt/QtSupport.h"
#include "platform/testing/DialogDriver.h"

namespace sylmor::platform::testing {
namespace {

using qt::DialogPeerImpl;

// Runs steps once find() reports the dialog up, from a timer of the modal
// loop. The returned timer is gone once the steps have run or timed out.
QPointer<QTimer> RunWhenUp(std::function<DialogPeerImpl*()> find,
                           std::function<void(DialogPeerImpl*)> steps, int timeoutMs)
{
    // The application owns the timer, so it outlives this call and can fire inside a modal loop
    // entered later.
    auto* poll = new QTimer(qApp);
    // Shared, so that the count carries over from tick to tick and lives as long as the callback
    // does.
    auto elapsed = std::make_shared<int>(0);
    qt::Connected(QObject::connect(poll, &QTimer::timeout, poll,
                                   [poll, elapsed, find, steps, timeoutMs] {
                                       DialogPeerImpl* peer = find();
                                       *elapsed += poll->interval();
                                       // Time is counted in nominal intervals, not by a clock: at
                                       // 2 ms a timeoutMs of 1000 gives up on the 500th tick.
                                       if (!peer && *elapsed < timeoutMs)
                                           return;
                                       // Stopped before the steps run, because they may spin the
                                       // event loop, and a further tick would then start them a
                                       // second time. deleteLater is needed because the timer's
                                       // own callback is still running.
                                       poll->stop();
                                       poll->deleteLater();
                                       if (!peer) {
                                           ADD_FAILURE() << "the expected dialog did not appear";
                                           return;
                                       }
                                       steps(peer);
                                       // Steps that leave the dialog open get it cancelled here,
                                       // so that the modal loop ends and the test goes on.
                                       if (peer->IsRunning() && !peer->HasEnded())
                                           peer->End(IDCANCEL);
                                   }),
                  "the test's poll");
    poll->start(2);
    return poll;
}

// Closes whatever modal window is on top, so that a stuck test ends.
void CloseTopModal()
{
    // With no modal window this is null, both casts fail and nothing happens.
    QWidget* top = QApplication::activeModalWidget();
    if (auto* dialog = dynamic_cast<qt::DialogWidget*>(top)) {
        dialog->Peer()->End(IDCANCEL);
    } else if (auto* box = qobject_cast<QMessageBox*>(top)) {
        box->done(QMessageBox::Ok);
    }
}

// Null means "not yet": RunWhenUp then polls again until its time is up. A null peer is accepted
// and counts as not up.
DialogPeerImpl* UpPeer(DialogPeerImpl* peer)
{
    // Keys and focus only work in the active window, so wait for that too.
    return peer && peer->IsRunning() && !peer->HasEnded() && peer->Widget()->isVisible() &&
                   peer->Widget()->isActiveWindow()
               ? peer
               : nullptr;
}

}  // namespace

void ProcessEvents(int ms)
{
    // Twice: what the window does with a feeder's news may give it more work.
    for (int round = 0; round < 2; ++round) {
        Settle();
        // Only the first round waits, so ms is the length of the whole wait: 50 costs one wait of
        // 50 ms, not two.
        if (ms > 0 && round == 0)
            QTest::qWait(ms);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

// DoModal blocks in its own event loop, so the poll and the watchdog are both started before it
// and do their work from inside that loop. The return value is what DoModal gave, also when a
// failure was recorded.
int RunModalWith(CDialog& dialog, const std::function<void(DialogDriver&)>& steps, int timeoutMs)
{
    CDialog* target = &dialog;
    auto stepsRan = std::make_shared<bool>(false);
    // The peer is asked for anew on every tick, as it need not exist yet when the poll is set up.
    QPointer<QTimer> poll =
        RunWhenUp([target] { return UpPeer(static_cast<DialogPeerImpl*>(target->Peer())); },
                  [target, steps, stepsRan](DialogPeerImpl*) {
                      *stepsRan = true;
                      DialogDriver driver(*target);
                      steps(driver);
                  },
                  timeoutMs);
    // It repeats, so each further timeoutMs closes one more window from the top, and dialogs
    // nested in each other unwind one by one. Being a local, it stops when this function returns.
    QTimer watchdog;
    qt::Connected(QObject::connect(&watchdog, &QTimer::timeout, &watchdog,
                                   [] {
                                       ADD_FAILURE()
                                           << "a dialog was still open after the time allowed";
                                       CloseTopModal();
                                   }),
                  "the test's watchdog");
    watchdog.start(timeoutMs);
    int result = dialog.DoModal();
    // The QPointer is null once the poll has been deleted. A poll still waiting must go, since its
    // callback holds a plain pointer to the caller's dialog and would use it after this function
    // returns.
    if (poll) {  // the dialog ended before it was up
        poll->stop();
        poll->deleteLater();
    }
    // Steps that never ran would pass without testing anything.
    if (!*stepsRan)
        ADD_FAILURE() << "the dialog ended before the steps could run (DoModal gave " << result
                      << ")";
    return result;
}

// Returns at once; the steps run later, from the modal loop of the dialog that the code under test
// opens. So this has to be called before that code runs.
void OnNextModal(const std::function<void(DialogDriver&)>& steps, int timeoutMs)
{
    // Remembers a dialog that is already open, so that the steps wait for a new one on top of it.
    // The QPointer turns null if that dialog is destroyed in the meantime, so no stale address is
    // compared.
    QPointer<QWidget> before = QApplication::activeModalWidget();
    RunWhenUp(
        [before] {
            auto* top = dynamic_cast<qt::DialogWidget*>(QApplication::activeModalWidget());
            return top && top != before.data() ? UpPeer(top->Peer()) : nullptr;
        },
        [steps](DialogPeerImpl* peer) {
            // Only the peer is known here, not the CDialog it belongs to, hence the driver made
            // from the backend's side.
            DialogDriver driver(DialogDriver::FromBackend{}, peer);
            steps(driver);
        },
        timeoutMs);
}

// Call it before the code that opens the box: it only starts a poll and returns. Once the box
// shows, the steps get its text and then its caption, and the box is answered with OK.
void OnNextMessageBox(const std::function<void(const std::string&, const std::string&)>& steps,
                      int timeoutMs)
{
    auto* poll = new QTimer(qApp);
    auto elapsed = std::make_shared<int>(0);
    qt::Connected(QObject::connect(
                      poll, &QTimer::timeout, poll,
                      [poll, elapsed, steps, timeoutMs] {
                          auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                          *elapsed += poll->interval();
                          // A box that exists but is not visible yet is waited for as well. When
                          // the time is up, only a missing box counts as a failure.
                          if ((!box || !box->isVisible()) && *elapsed < timeoutMs)
                              return;
                          poll->stop();
                          poll->deleteLater();
                          if (!box) {
                              ADD_FAILURE() << "the expected message box did not appear";
                              return;
                          }
                          // The texts are read while the box is still open; done() ends its loop,
                          // after which its owner may destroy it.
                          steps(qt::ToStdString(box->text()), qt::ToStdString(box->windowTitle()));
                          box->done(QMessageBox::Ok);
                      }),
                  "the test's poll");
    poll->start(2);
}

void OnNextFileDialog(const std::string& name, int timeoutMs)
{
    // The null function becomes an empty one, which the other overload skips.
    OnNextFileDialog(name, nullptr, timeoutMs);
}

// An empty name cancels the dialog, any other is selected and accepted. The look function, if
// there is one, sees the dialog's name filters first in both cases.
void OnNextFileDialog(const std::string& name,
                      const std::function<void(const std::vector<std::string>&)>& look,
                      int timeoutMs)
{
    auto* poll = new QTimer(qApp);
    auto elapsed = std::make_shared<int>(0);
    qt::Connected(
        QObject::connect(poll, &QTimer::timeout, poll,
                         [poll, elapsed, name, look, timeoutMs] {
                             auto* dialog =
                                 qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                             *elapsed += poll->interval();
                             if ((!dialog || !dialog->isVisible()) && *elapsed < timeoutMs)
                                 return;
                             poll->stop();
                             poll->deleteLater();
                             if (!dialog) {
                                 ADD_FAILURE() << "the expected file dialog did not appear";
                                 return;
                             }
                             if (look) {
                                 std::vector<std::string> filters;
                                 for (const QString& filter : dialog->nameFilters())
                                     filters.push_back(qt::ToStdString(filter));
                                 look(filters);
                             }
                             if (name.empty()) {
                                 dialog->reject();
                                 return;
                             }
                             dialog->selectFile(qt::ToQString(name));
                             // accept() is the dialog's own slot, protected.
                             if (!QMetaObject::invokeMethod(dialog, "accept"))
                                 ADD_FAILURE() << "the file dialog could not be accepted";
                         }),
        "the test's poll");
    poll->start(2);
}

void EnsureApplication()
{
    // A second call changes nothing, so each test may call this without knowing whether another
    // did.
    if (qApp)
        return;
    // This must be set before the QApplication is made, which picks its platform plugin in the
    // constructor. A value already in the environment is kept, so tests can be watched on a real
    // screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication keeps references to argc and argv for its whole life, so they are static rather
    // than locals.
    static int argc = 1;
    static char name[] = "sylmor-tests";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
    // As the program does.
    qt::InstallPolishTranslations();
    qt::InstallIconCache();
    // A name that is already set is left as it is.
    if (AfxGetAppName().empty())
        SetAppName(name);
}

}  // namespace sylmor::platform::testing
