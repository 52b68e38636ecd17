// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/QtDialog.h"

#include <QAction>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>

#include "platform/Menu.h"
#include "platform/detail/IconImages.h"
#include "platform/qt/QtSupport.h"

namespace sylmor::platform::qt {
namespace {

QEvent::Type PostedMessageType()
{
    // Registered once, on first use, so sender and receiver agree on the number. Registration
    // returns -1 when no number is free, and a fixed one then takes its place.
    static const QEvent::Type type = [] {
        int registered = QEvent::registerEventType();
        return registered >= 0 ? static_cast<QEvent::Type>(registered)
                               : static_cast<QEvent::Type>(QEvent::User + 0x5359);
    }();
    return type;
}

class PostedMessage : public QEvent {
public:
    PostedMessage(UINT msg, WPARAM wParam, LPARAM lParam)
        : QEvent(PostedMessageType()), msg(msg), wParam(wParam), lParam(lParam)
    {}
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};

Qt::WindowFlags FlagsFor(const DialogTemplate& t, bool owned)
{
    // CustomizeWindowHint turns off Qt's default title bar buttons, so only those the template
    // asks for appear. An owned dialog stays above its parent.
    Qt::WindowFlags flags = (owned ? Qt::Dialog : Qt::Window) | Qt::CustomizeWindowHint;
    if (t.style & DialogStyle::Caption)
        flags |= Qt::WindowTitleHint;
    if (t.style & DialogStyle::SystemMenu)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (t.style & DialogStyle::MinimizeBox)
        flags |= Qt::WindowMinimizeButtonHint;
    return flags;
}

bool Plain(const QKeyEvent* e)
{
    // Shift does not count, nor does the keypad modifier, which the keypad's Enter carries.
    return !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

}  // namespace

DialogWidget::DialogWidget(DialogPeerImpl* peer, QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags), m_peer(peer)
{}

bool DialogWidget::event(QEvent* e)
{
    // Goes through Deliver, so focus losses still held are dispatched before the posted message.
    if (e->type() == PostedMessageType()) {
        auto* posted = static_cast<PostedMessage*>(e);
        m_peer->Deliver(posted->msg, posted->wParam, posted->lParam);
        return true;
    }
    return QDialog::event(e);
}

void DialogWidget::keyPressEvent(QKeyEvent* e)
{
    const int key = e->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && Plain(e)) {
        // A push button with the focus is the default button for the moment.
        if (auto* button = qobject_cast<QPushButton*>(focusWidget());
            button && button->isEnabled()) {
            // The click reports the button's own id through ConnectClicked; returning here keeps
            // the default button from firing as well.
            button->click();
            return;
        }
        int id = m_peer->DefaultButtonId();
        // A disabled default button swallows Enter. If no control has the id, as may happen with
        // the IDOK fallback, the command is sent all the same.
        if (ControlPeer* control = m_peer->ControlPeerFor(id); control && !control->IsEnabled())
            return;
        m_peer->NotifyFromControl(WM_COMMAND, MAKEWPARAM(static_cast<UINT>(id), BN_CLICKED), 0);
        return;
    }
    if (key == Qt::Key_Escape && Plain(e)) {
        // Sent whether or not the dialog has a control with this id.
        m_peer->NotifyFromControl(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        return;
    }
    // Serves the case where no watched control has the focus; otherwise eventFilter has already
    // consumed Alt+Space.
    if (key == Qt::Key_Space && (e->modifiers() & Qt::AltModifier) && m_peer->SystemMenu()) {
        OpenWindowMenu();
        return;
    }
    QWidget::keyPressEvent(e);  // not QDialog's: Enter and Esc are handled above
}

void DialogWidget::OpenWindowMenu()
{
    if (!m_peer->SystemMenu())
        return;
    // The menu is built anew each time, so its entries match the window's present state.
    std::unique_ptr<QMenu> menu = MakeWindowMenu();
    menu->exec(mapToGlobal(QPoint(0, 0)));  // a choice dispatches itself
}

void DialogWidget::WatchKeysOf(QWidget* control) { control->installEventFilter(this); }

// Qt's buttons take Space and Enter, and its sliders the arrows, whatever
// the modifiers; with Alt held those keys belong to the window, as they do
// where the keyboard's Alt chords go to the system menu. Mnemonics are
// shortcuts and come before this. An edit keeps the chords it knows.
bool DialogWidget::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() != QEvent::KeyPress && e->type() != QEvent::KeyRelease)
        return QDialog::eventFilter(watched, e);
    auto* keyEvent = static_cast<QKeyEvent*>(e);
    const Qt::KeyboardModifiers mods = keyEvent->modifiers();
    // Only chords with Alt and without Ctrl are held back; the Alt key's own press and release
    // pass through.
    if (!(mods & Qt::AltModifier) || (mods & Qt::ControlModifier) || keyEvent->key() == Qt::Key_Alt)
        return QDialog::eventFilter(watched, e);
    if (keyEvent->key() == Qt::Key_Space) {
        // Repeats and the release are swallowed without opening another menu; a release let
        // through could still reach a button, which acts on releasing Space.
        if (e->type() == QEvent::KeyPress && !keyEvent->isAutoRepeat())
            OpenWindowMenu();
        return true;
    }
    if (qobject_cast<QLineEdit*>(watched))
        return QDialog::eventFilter(watched, e);
    return true;
}

// The close box is the system menu's close command.
void DialogWidget::closeEvent(QCloseEvent* e)
{
    // Qt must not close the window by itself: the sink decides what SC_CLOSE does, and the window
    // goes away when End lets RunModal finish.
    e->ignore();
    if (!m_peer->IsEnabled() || m_peer->HasEnded())
        return;
    m_peer->Deliver(WM_SYSCOMMAND, SC_CLOSE, 0);
}

// QDialog's own reject would hide the window while RunModal's loop kept running, so it becomes the
// cancel command.
void DialogWidget::reject()
{
    m_peer->NotifyFromControl(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
}

void DialogWidget::contextMenuEvent(QContextMenuEvent* e)
{
    if (!m_peer->SystemMenu()) {
        e->ignore();
        return;
    }
    std::unique_ptr<QMenu> menu = MakeWindowMenu();
    menu->exec(e->globalPos());  // a choice dispatches itself
    e->accept();
}

std::unique_ptr<QMenu> DialogWidget::MakeWindowMenu()
{
    // The dialog is the menu's Qt parent, but the returned pointer owns it. Deleting the menu
    // first also takes it off the parent's list, so it is not deleted twice.
    auto menu = std::make_unique<QMenu>(this);
    const CMenu* items = m_peer->SystemMenu();
    if (!items)
        return menu;
    for (const MenuItem& item : items->Items()) {
        if (item.IsSeparator()) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(ToQString(item.text));
        action->setData(static_cast<uint>(item.id));
        // Restore is offered only while minimized, and minimize only while not.
        if (item.id == SC_RESTORE)
            action->setEnabled(isMinimized());
        if (item.id == SC_MINIMIZE)
            action->setEnabled(!isMinimized());
        // Copied, since the lambda runs after the loop's reference to the item is gone.
        const UINT id = item.id;
        DialogPeerImpl* peer = m_peer;
        // The command arrives once the menu has closed, as a system command does.
        Connected(connect(action, &QAction::triggered, this,
                          [this, peer, id] {
                              // The queued call is tied to this widget: Qt drops it if the widget
                              // is destroyed first, so peer is not used after its destructor has
                              // released the widget.
                              bool queued = QMetaObject::invokeMethod(
                                  this, [peer, id] { peer->Deliver(WM_SYSCOMMAND, id, 0); },
                                  Qt::QueuedConnection);
                              if (!queued)
                                  peer->Deliver(WM_SYSCOMMAND, id, 0);
                          }),
                  "a window menu entry");
    }
    return menu;
}

DialogPeerImpl::DialogPeerImpl(const DialogTemplate& tmpl, detail::DialogPeer* owner,
                               detail::DialogSink* sink)
    : m_template(tmpl), m_sink(sink)
{
    // The cast relies on the owner being a peer of this backend, whose native window is a QWidget.
    QWidget* parent = owner ? static_cast<QWidget*>(owner->NativeWindow()) : nullptr;
    m_widget = std::make_unique<DialogWidget>(this, parent, FlagsFor(tmpl, parent != nullptr));
    // The order matters: the units are measured from this font, and both the window's size and the
    // controls' rectangles are computed from the units.
    m_widget->setFont(DialogFont(tmpl));
    m_units = BaseUnitsOf(m_widget->font());
    m_widget->setWindowTitle(ToQString(tmpl.caption));
    m_widget->setSizeGripEnabled(false);
    m_widget->setFixedSize(DialogUnitsToPixelsX(tmpl.cx, m_units),
                           DialogUnitsToPixelsY(tmpl.cy, m_units));
    BuildControls();
}

DialogPeerImpl::~DialogPeerImpl()
{
    // The peers go first; the control widgets are children of the dialog and are deleted with it.
    m_controls.clear();
    m_widget.reset();
}

void DialogPeerImpl::BuildControls()
{
    // Captures this, and the widgets keep copies, so the widgets must not outlive this object. The
    // destructor sees to that by releasing m_widget.
    Notify notify = [this](UINT msg, WPARAM w, LPARAM l) { NotifyFromControl(msg, w, l); };
    QWidget* previous = nullptr;
    QLabel* label = nullptr;  // a static just before, which labels an edit or slider
    std::vector<ControlPeer*> raw;
    for (const ControlTemplate& t : m_template.controls) {
        std::unique_ptr<ControlPeer> peer = CreateControl(t, m_widget.get(), notify);
        // Null peers are recorded too, so that index i still means template entry i in
        // GroupRadioButtons.
        raw.push_back(peer.get());
        if (!peer) {
            m_controls.push_back(nullptr);
            label = nullptr;
            continue;
        }
        QWidget* w = peer->Widget();
        if (!t.name.empty())
            w->setAccessibleName(ToQString(t.name));
        if (label && (t.kind == ControlKind::Edit || t.kind == ControlKind::Trackbar))
            label->setBuddy(w);
        // Only a static directly before the edit or slider labels it; any other control in between
        // clears the candidate.
        label = t.kind == ControlKind::StaticText ? qobject_cast<QLabel*>(w) : nullptr;
        PixelRect r = DialogUnitsToPixels(t.x, t.y, t.cx, t.cy, m_units);
        if (t.kind == ControlKind::Icon) {  // an icon control takes the icon's size
            if (auto* label = qobject_cast<QLabel*>(w); label && !label->pixmap().isNull())
                r.width = label->pixmap().width(), r.height = label->pixmap().height();
        }
        if (t.kind == ControlKind::GroupBox && t.text.empty()) {
            // An untitled frame runs through the middle of the text line at its
            // top, so a control placed on that line sits across the frame.
            r.y += m_units.cy / 2;
            // The bottom edge stays where it was. With m_units.cy at 16, a frame at y 40 and 100
            // high becomes y 48 and 92 high, still ending at 140.
            r.height -= m_units.cy / 2;
        }
        w->setGeometry(r.x, r.y, r.width, r.height);
        m_widget->WatchKeysOf(w);
        // The fit is measured against the final rectangle, so it has to follow setGeometry.
        if (t.kind == ControlKind::StaticText)
            FitOneLineStatic(w);
        // Links the focusable controls in template order; those with NoFocus are skipped without
        // breaking the chain.
        if (w->focusPolicy() != Qt::NoFocus) {
            if (previous)
                QWidget::setTabOrder(previous, w);
            previous = w;
        }
        m_controls.push_back(std::move(peer));
    }
    // The raw pointers are still good: moving a unique_ptr into m_controls does not move the peer
    // itself.
    GroupRadioButtons(m_template, raw);
}

ControlPeer* DialogPeerImpl::ControlPeerFor(int id) const
{
    // With duplicate ids the first in template order wins, and empty slots are passed over.
    for (const auto& control : m_controls)
        if (control && control->ControlId() == id)
            return control.get();
    return nullptr;
}

detail::WindowPeer* DialogPeerImpl::Control(int id) { return ControlPeerFor(id); }

int DialogPeerImpl::DefaultButtonId() const
{
    for (const auto& t : m_template.controls)
        if (t.kind == ControlKind::DefPushButton)
            return t.id;
    return IDOK;
}

void DialogPeerImpl::FocusFirstTabStop()
{
    for (const auto& control : m_controls) {
        if (!control)
            continue;
        QWidget* w = control->Widget();
        // Controls that take the focus only by click lack the Tab bit and are skipped. Focus given
        // for the Tab reason also selects the whole text of a line edit.
        if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && !w->isHidden()) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

int DialogPeerImpl::RunModal()
{
    // Set before InitDialog, or notifications raised during initialization would be dropped by
    // NotifyFromControl.
    m_running = true;
    bool defaultFocus = m_sink->InitDialog();
    // InitDialog may already have called End; the window is then never shown and the result is
    // returned at once.
    if (!m_ended) {
        m_widget->setWindowModality(Qt::ApplicationModal);
        m_widget->show();
        m_widget->activateWindow();
        if (defaultFocus)
            FocusFirstTabStop();
        QEventLoop loop;
        m_loop = &loop;
        // End can also be called while the window is being shown, when there is no loop to stop
        // yet. Without this second test the loop would start and nothing might end it.
        if (!m_ended)
            loop.exec(QEventLoop::DialogExec);
        // The loop is a local object, so a later End must not reach it.
        m_loop = nullptr;
        m_widget->hide();
    }
    m_running = false;
    return m_result;
}

void DialogPeerImpl::End(int result)
{
    // The first result stands; later calls change nothing.
    if (m_ended)
        return;
    m_ended = true;
    m_result = result;
    // Null while no loop runs; RunModal then notices m_ended by itself.
    if (m_loop)
        m_loop->exit(0);
}

void DialogPeerImpl::NotifyFromControl(UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Drops what controls report before RunModal starts and after End, such as changes made while
    // the dialog is being built.
    if (!m_running || m_ended)
        return;
    // Leaving an edit is the one report that is held back instead of dispatched at once.
    if (msg == WM_COMMAND && HIWORD(wParam) == EN_KILLFOCUS) {
        HoldLeave(LOWORD(wParam));
        return;
    }
    Deliver(msg, wParam, lParam);
}

// The focus moves on a mouse press before the press reaches the control it
// moves to, and a slider acts on the press itself: its scroll would rewrite
// the box before the box's leave had read what was typed.
void DialogPeerImpl::HoldLeave(UINT id)
{
    // Several leaves may be waiting, each with its own queued call. The first call empties the
    // list and the rest find nothing to do.
    m_heldLeaves.push_back(id);
    bool queued = QMetaObject::invokeMethod(
        m_widget.get(), [this] { DeliverHeldLeaves(); }, Qt::QueuedConnection);
    if (!queued)
        DeliverHeldLeaves();
}

void DialogPeerImpl::DeliverHeldLeaves()
{
    while (!m_heldLeaves.empty()) {
        const UINT id = m_heldLeaves.front();
        // Removed before the dispatch, because the handler may lead back here through Deliver and
        // would otherwise see the same leave again.
        m_heldLeaves.erase(m_heldLeaves.begin());
        // Tested for each entry, since a handler may call End; what is left is then discarded.
        if (m_running && !m_ended)
            m_sink->Dispatch(WM_COMMAND, MAKEWPARAM(id, EN_KILLFOCUS), 0);
    }
}

LRESULT DialogPeerImpl::Deliver(UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Puts the leave of an edit ahead of whatever follows it: after typing in a box and pressing a
    // slider, the box's EN_KILLFOCUS is dispatched before the slider's scroll. There is no test
    // for a running dialog here, unlike in NotifyFromControl.
    DeliverHeldLeaves();
    return m_sink->Dispatch(msg, wParam, lParam);
}

bool DialogPeerImpl::Post(UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (!m_widget)
        return false;
    // Qt owns the event from here on and deletes it after delivery. True means only that the
    // message was queued, not that it was handled.
    QCoreApplication::postEvent(m_widget.get(), new PostedMessage(msg, wParam, lParam));
    return true;
}

// KillFocusWatcher looks this property up whenever an edit loses the focus.
void DialogPeerImpl::SetQuietFocus(bool quiet)
{
    // A dynamic property: setProperty reports false for those by design.
    m_widget->setProperty(kQuietFocusProperty, quiet);
}

void DialogPeerImpl::SetFocus() { m_widget->activateWindow(); }
bool DialogPeerImpl::HasFocus() const { return m_widget->isActiveWindow(); }
void DialogPeerImpl::SetText(const std::string& text) { m_widget->setWindowTitle(ToQString(text)); }
std::string DialogPeerImpl::Text() const { return ToStdString(m_widget->windowTitle()); }
bool DialogPeerImpl::IsMinimized() const { return m_widget->isMinimized(); }
void DialogPeerImpl::Minimize() { m_widget->showMinimized(); }
void DialogPeerImpl::Restore() { m_widget->showNormal(); }

void DialogPeerImpl::SetIcon(HICON icon, bool big)
{
    // Slot 0 holds the small icon and slot 1 the big one. The slot is emptied first, so when no
    // image is found the old icon does not remain.
    m_icons[big ? 1 : 0] = QIcon();
    if (const IconImage* image = detail::PickImage(icon, big ? 32 : 16)) {
        QImage picture = ToImage(*image);
        if (!picture.isNull())
            m_icons[big ? 1 : 0].addPixmap(QPixmap::fromImage(picture));
    }
    // The window takes a single QIcon, so it is put together from both slots; setting one size
    // keeps the other.
    QIcon combined;
    for (const QIcon& part : m_icons)
        for (const QSize& size : part.availableSizes())
            combined.addPixmap(part.pixmap(size));
    m_widget->setWindowIcon(combined);
}

}  // namespace sylmor::platform::qt
