// SPDX-License-Identifier: GPL-3.0-or-later
// The driver's actions on the widgets of a running dialog.
#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QProgressBar>
#include <QWheelEvent>
#include <QtTest/QTest>

#include "platform/Dialog.h"
#include "platform/qt/QtDialog.h"
#include "platform/qt/QtSupport.h"
#include "platform/qt/QtTrackbar.h"
#include "platform/testing/DialogDriver.h"

namespace sylmor::platform::testing {
namespace {

using qt::DialogPeerImpl;

// Lets tests work a running dialog through its Qt widgets and read their state back. The
// constructor keeps the dialog's peer as an untyped pointer, so the dialog must outlive the
// driver's use of it. Queries and actions on one control look it up by id through ControlWidget,
// and an id without a control, or one of another widget class, gives false, zero or empty, or no
// input. Actions feed keys, mouse or wheel input to the widget or call it directly, then run
// ProcessEvents, so that a test can look at the outcome straight away.
DialogPeerImpl* PeerOf(void* p) { return static_cast<DialogPeerImpl*>(p); }

QWidget* ControlWidget(void* peer, int id)
{
    qt::ControlPeer* control = PeerOf(peer)->ControlPeerFor(id);
    return control ? control->Widget() : nullptr;
}

Qt::Key QtKey(Key key)
{
    switch (key) {
    case Key::Enter:
        return Qt::Key_Return;
    case Key::Escape:
        return Qt::Key_Escape;
    case Key::Tab:
        return Qt::Key_Tab;
    case Key::BackTab:
        return Qt::Key_Backtab;
    case Key::Space:
        return Qt::Key_Space;
    case Key::Up:
        return Qt::Key_Up;
    case Key::Down:
        return Qt::Key_Down;
    case Key::PageUp:
        return Qt::Key_PageUp;
    case Key::PageDown:
        return Qt::Key_PageDown;
    case Key::Home:
        return Qt::Key_Home;
    case Key::End:
        return Qt::Key_End;
    }
    return Qt::Key_unknown;
}

}  // namespace

// PeerOf turns the untyped pointer back into exactly this type, so the cast down from the base has
// to happen here, while the base type is still known.
DialogDriver::DialogDriver(CDialog& dialog) : m_peer(static_cast<DialogPeerImpl*>(dialog.Peer())) {}

bool DialogDriver::HasControl(int id) const { return ControlWidget(m_peer, id) != nullptr; }

std::string DialogDriver::Text(int id) const
{
    qt::ControlPeer* c = PeerOf(m_peer)->ControlPeerFor(id);
    return c ? c->Text() : std::string();
}

bool DialogDriver::IsEnabled(int id) const
{
    QWidget* w = ControlWidget(m_peer, id);
    return w && w->isEnabled();
}

bool DialogDriver::HasFocus(int id) const
{
    QWidget* w = ControlWidget(m_peer, id);
    return w && w->hasFocus();
}

int DialogDriver::FocusedId() const
{
    QWidget* focus = QApplication::focusWidget();
    // An id without a widget gives null, and so does an application without focus; the extra test
    // of focus keeps the two from matching.
    for (const auto& t : PeerOf(m_peer)->Template().controls)
        if (ControlWidget(m_peer, t.id) == focus && focus)
            return t.id;
    return 0;
}

bool DialogDriver::IsChecked(int id) const
{
    auto* b = qobject_cast<QAbstractButton*>(ControlWidget(m_peer, id));
    return b && b->isChecked();
}

std::string DialogDriver::SelectedText(int id) const
{
    auto* edit = qobject_cast<QLineEdit*>(ControlWidget(m_peer, id));
    return edit ? qt::ToStdString(edit->selectedText()) : std::string();
}

// The position of the handle, which can differ from the slider's value during a drag when tracking
// is off.
int DialogDriver::SliderPos(int id) const
{
    auto* s = qobject_cast<QSlider*>(ControlWidget(m_peer, id));
    return s ? s->sliderPosition() : 0;
}
int DialogDriver::SliderMinimum(int id) const
{
    auto* s = qobject_cast<QSlider*>(ControlWidget(m_peer, id));
    return s ? s->minimum() : 0;
}
int DialogDriver::SliderMaximum(int id) const
{
    auto* s = qobject_cast<QSlider*>(ControlWidget(m_peer, id));
    return s ? s->maximum() : 0;
}
int DialogDriver::SliderPageStep(int id) const
{
    auto* s = qobject_cast<QSlider*>(ControlWidget(m_peer, id));
    return s ? s->pageStep() : 0;
}

int DialogDriver::ProgressPos(int id) const
{
    auto* bar = qobject_cast<QProgressBar*>(ControlWidget(m_peer, id));
    return bar ? bar->value() : 0;
}
int DialogDriver::ProgressMaximum(int id) const
{
    auto* bar = qobject_cast<QProgressBar*>(ControlWidget(m_peer, id));
    return bar ? bar->maximum() : 0;
}

PixelRect DialogDriver::Geometry(int id) const
{
    QWidget* w = ControlWidget(m_peer, id);
    if (!w)
        return {};
    QRect r = w->geometry();
    return {r.x(), r.y(), r.width(), r.height()};
}

// Tells whether something is drawn in a control by counting its dark pixels. The picture is taken
// from the dialog, so it holds what the control shows on top of its background.
int DialogDriver::InkPixels(int id) const
{
    QWidget* w = ControlWidget(m_peer, id);
    if (!w)
        return 0;
    // The frame of a box is drawn darker than its inside.
    QWidget* dialog = PeerOf(m_peer)->Widget();
    // Three pixels go on each side: a control of 20 by 20 at (10, 10) is read as 14 by 14 at (13,
    // 13).
    const QRect inside = QRect(w->mapTo(dialog, QPoint(0, 0)), w->size()).adjusted(3, 3, -3, -3);
    const QImage image = dialog->grab(inside).toImage();
    int ink = 0;
    // The comparison adds one or nothing: a grey of 199 counts as ink, 200 does not.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ink += qGray(image.pixel(x, y)) < 200;
    return ink;
}

int DialogDriver::ClientWidth() const { return PeerOf(m_peer)->Widget()->width(); }
int DialogDriver::ClientHeight() const { return PeerOf(m_peer)->Widget()->height(); }
BaseUnits DialogDriver::Units() const { return PeerOf(m_peer)->Units(); }
std::string DialogDriver::Title() const { return PeerOf(m_peer)->Text(); }

// A window of fixed size has equal minimum and maximum sizes.
bool DialogDriver::IsResizable() const
{
    QWidget* w = PeerOf(m_peer)->Widget();
    return w->minimumSize() != w->maximumSize();
}

bool DialogDriver::HasMaximizeButton() const
{
    return PeerOf(m_peer)->Widget()->windowFlags().testFlag(Qt::WindowMaximizeButtonHint);
}

bool DialogDriver::IsVisible() const { return PeerOf(m_peer)->Widget()->isVisible(); }

// Follows Qt's focus chain once round from the first template control that accepts Tab. Only the
// focus policy is asked, so disabled and hidden controls are listed too; a widget outside the
// template appears as 0.
std::vector<int> DialogDriver::TabOrder() const
{
    std::vector<int> order;
    const auto& controls = PeerOf(m_peer)->Template().controls;
    auto idOf = [&](QWidget* w) {
        for (const auto& t : controls)
            if (ControlWidget(m_peer, t.id) == w)
                return t.id;
        return 0;
    };
    QWidget* first = nullptr;
    for (const auto& t : controls)
        if (QWidget* w = ControlWidget(m_peer, t.id); w && (w->focusPolicy() & Qt::TabFocus)) {
            first = w;
            break;
        }
    if (!first)
        return order;
    QWidget* w = first;
    // The chain is a ring, so the walk ends on coming back to first. The size test is a second
    // stop: with three controls it ends at four entries at the latest.
    do {
        if ((w->focusPolicy() & Qt::TabFocus) && w->window() == PeerOf(m_peer)->Widget())
            order.push_back(idOf(w));
        w = w->nextInFocusChain();
    } while (w && w != first && order.size() <= controls.size());
    return order;
}

// The mouse reason keeps a line edit from selecting its whole text, as it does when Tab brings the
// focus.
void DialogDriver::Focus(int id)
{
    if (QWidget* w = ControlWidget(m_peer, id))
        w->setFocus(Qt::MouseFocusReason);
    ProcessEvents();
}

// Replaces the whole text by key events, so the edit reports changes as it would for a user.
void DialogDriver::Type(int id, const std::string& text)
{
    Focus(id);
    auto* edit = qobject_cast<QLineEdit*>(ControlWidget(m_peer, id));
    if (!edit)
        return;
    // With everything selected, the first key replaces the old text. An empty text has no keys to
    // send, hence the Delete.
    edit->selectAll();
    if (text.empty())
        QTest::keyClick(edit, Qt::Key_Delete);
    else
        QTest::keyClicks(edit, qt::ToQString(text));
    ProcessEvents();
}

void DialogDriver::Click(int id)
{
    auto* button = qobject_cast<QAbstractButton*>(ControlWidget(m_peer, id));
    // Leaving before the focus moves means that a disabled button changes nothing at all.
    if (!button || !button->isEnabled())
        return;
    // click() does not move the focus as a real mouse press would, so it is moved here, if the
    // button takes it that way.
    if (button->focusPolicy() & Qt::ClickFocus) {
        button->setFocus(Qt::MouseFocusReason);
        ProcessEvents();  // the control that had the focus reports its loss first
    }
    button->click();
    ProcessEvents();
}

void DialogDriver::Press(Key key)
{
    // The dialog's own focus widget is known even while its window is not the active one, unlike
    // the application's.
    QWidget* target = PeerOf(m_peer)->Widget()->focusWidget();
    if (!target)
        target = PeerOf(m_peer)->Widget();
    QTest::keyClick(target, QtKey(key));
    ProcessEvents();
}

void DialogDriver::PressOn(int id, Key key)
{
    Focus(id);
    Press(key);
}

void DialogDriver::Drag(int id, const std::vector<int>& positions)
{
    auto* slider = qobject_cast<QSlider*>(ControlWidget(m_peer, id));
    if (!slider)
        return;
    // While the slider is down each new position is reported as a move, and letting go reports the
    // release. Positions {10, 20} give press, move to 10, move to 20, release; without the press
    // there would be no drag to report.
    slider->setSliderDown(true);
    for (int p : positions)
        slider->setSliderPosition(p);
    slider->setSliderDown(false);
    ProcessEvents();
}

void DialogDriver::Wheel(int id, int notches)
{
    QWidget* w = ControlWidget(m_peer, id);
    if (!w)
        return;
    QPointF centre(w->width() / 2.0, w->height() / 2.0);
    // Qt counts 120 for one notch, positive away from the user. Two notches arrive as one event of
    // 240, not as two events.
    QWheelEvent wheel(centre, w->mapToGlobal(centre), QPoint(), QPoint(0, 120 * notches),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &wheel);
    ProcessEvents();
}

void DialogDriver::ClickChannel(int id, bool nearTop)
{
    QWidget* w = ControlWidget(m_peer, id);
    if (!w)
        return;
    // Both points lie three pixels in from their edge: at a height of 100 the rows are 3 and 96,
    // of 0 to 99.
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier,
                      QPoint(w->width() / 2, nearTop ? 3 : w->height() - 4));
    ProcessEvents();
}

std::vector<std::pair<std::string, UINT>> DialogDriver::WindowMenu() const
{
    // The menu is built afresh for each call, so the entries show the dialog's state at this
    // moment. A separator becomes an empty text with id 0.
    std::vector<std::pair<std::string, UINT>> entries;
    std::unique_ptr<QMenu> menu = PeerOf(m_peer)->Widget()->MakeWindowMenu();
    for (QAction* action : menu->actions())
        entries.emplace_back(
            action->isSeparator() ? std::string() : qt::ToStdString(action->text()),
            action->isSeparator() ? 0u : action->data().toUInt());
    return entries;
}

bool DialogDriver::ChooseWindowMenu(UINT id)
{
    // The menu is never opened, but it must live until the end of the call because it holds the
    // action being triggered. False means that the entry is missing or disabled.
    std::unique_ptr<QMenu> menu = PeerOf(m_peer)->Widget()->MakeWindowMenu();
    for (QAction* action : menu->actions())
        if (!action->isSeparator() && action->data().toUInt() == id) {
            if (!action->isEnabled())
                return false;
            action->trigger();
            ProcessEvents();
            return true;
        }
    return false;
}

void DialogDriver::CloseBox()
{
    PeerOf(m_peer)->Widget()->close();
    ProcessEvents();
}

}  // namespace sylmor::platform::testing
