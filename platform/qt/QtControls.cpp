// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/QtControls.h"

#include <QCheckBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <algorithm>

#include "platform/detail/IconImages.h"
#include "platform/qt/QtSupport.h"
#include "platform/qt/QtTrackbar.h"

namespace sylmor::platform::qt {
namespace {

// A radio button that a click only ever checks, unchecking the rest of its
// group, as an automatic radio button does.
class AutoRadioButton : public QRadioButton {
public:
    // Qt's own exclusion covers all radio buttons under one parent, and a dialog's controls share
    // one, so separate groups would uncheck each other.
    explicit AutoRadioButton(QWidget* parent) : QRadioButton(parent) { setAutoExclusive(false); }
    // The whole group, this button included, filled in by GroupRadioButtons. A guarded pointer
    // turns null when its button is destroyed.
    std::vector<QPointer<QAbstractButton>> group;

protected:
    void nextCheckState() override
    {
        // Runs for a click only. ButtonPeer::SetCheck goes straight to setChecked and leaves the
        // rest of the group as it is.
        setChecked(true);
        for (auto& other : group)
            if (other && other != this)
                other->setChecked(false);
    }
};

// Reports the loss of the keyboard focus; the dialog decides when the report
// is handled. A window that merely stops being active keeps its focus
// control, so that does not count.
class KillFocusWatcher : public QObject {
public:
    // The edit is the QObject parent, so it owns the watcher and deletes it.
    KillFocusWatcher(QWidget* edit, int id, Notify notify)
        : QObject(edit), m_id(id), m_notify(std::move(notify))
    {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusOut) {
            auto reason = static_cast<QFocusEvent*>(event)->reason();
            // The property is read from the window at each focus loss, so setting it once silences
            // every edit of the dialog.
            bool quiet =
                static_cast<QWidget*>(watched)->window()->property(kQuietFocusProperty).toBool();
            // A popup, such as the edit's own context menu, takes the focus only for a while and
            // does not count as leaving either.
            if (!quiet && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                m_notify(WM_COMMAND, MAKEWPARAM(m_id, EN_KILLFOCUS), 0);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    int m_id;
    Notify m_notify;
};

Qt::Alignment TextAlignment(unsigned style, bool vertical)
{
    // Centering is tested first and wins if both bits are set.
    Qt::Alignment a = (style & ControlStyle::AlignCenter)  ? Qt::AlignHCenter
                      : (style & ControlStyle::AlignRight) ? Qt::AlignRight
                                                           : Qt::AlignLeft;
    // Only statics ask for a vertical choice; an edit's text is always centered in its height.
    if (vertical)
        a |= (style & ControlStyle::CenterVertically) ? Qt::AlignVCenter : Qt::AlignTop;
    else
        a |= Qt::AlignVCenter;
    return a;
}

void ConnectClicked(QAbstractButton* button, int id, const Notify& notify)
{
    // The signal comes from the user or from click(), not from setChecked, so setting a check mark
    // in code sends no BN_CLICKED. The lambda holds its own copy of notify, and the connection
    // goes with the button.
    Connected(QObject::connect(button, &QAbstractButton::clicked, button,
                               [notify, id] { notify(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }),
              "a button's click");
}

QWidget* MakeEdit(const ControlTemplate& t, QWidget* parent, const Notify& notify)
{
    auto* edit = new QLineEdit(parent);
    edit->setAlignment(TextAlignment(t.style, false));
    edit->setFrame((t.style & ControlStyle::Border) != 0);
    // The pattern also matches an empty text, so the box can be cleared while typing. The edit
    // owns the validator.
    if (t.style & ControlStyle::Number)
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edit));
    edit->installEventFilter(new KillFocusWatcher(edit, t.id, notify));
    return edit;
}

QWidget* MakeStatic(const ControlTemplate& t, QWidget* parent)
{
    auto* label = new QLabel(parent);
    // By default a label guesses whether its text is rich text; a caption with angle brackets
    // could then be shown as markup.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(TextAlignment(t.style, true));
    // A vertically centered static stays on one line; the others wrap.
    label->setWordWrap(!(t.style & ControlStyle::CenterVertically));
    if (t.style & ControlStyle::Border) {
        label->setFrameStyle(QFrame::Box | QFrame::Plain);
        label->setLineWidth(1);
    }
    return label;
}

QWidget* MakeIcon(const ControlTemplate& t, QWidget* parent)
{
    auto* label = new QLabel(parent);
    // Without a matching image the label stays empty, and BuildControls then keeps the size given
    // in the template.
    if (const IconImage* image = detail::PickImage(LoadIcon(static_cast<UINT>(t.imageId)), 32)) {
        QImage picture = ToImage(*image);
        if (!picture.isNull())
            label->setPixmap(QPixmap::fromImage(picture));
    }
    return label;
}

QWidget* MakeButton(const ControlTemplate& t, QWidget* parent, const Notify& notify)
{
    QAbstractButton* button = nullptr;
    switch (t.kind) {
    case ControlKind::CheckBox:
        button = new QCheckBox(parent);
        break;
    case ControlKind::RadioButton:
        button = new AutoRadioButton(parent);
        break;
    default: {
        auto* push = new QPushButton(parent);
        // Inside a QDialog a push button is auto-default unless told otherwise, and the default
        // mark would follow the focus. Enter is decided in DialogWidget::keyPressEvent instead.
        push->setAutoDefault(false);
        push->setDefault(t.kind == ControlKind::DefPushButton);
        button = push;
    }
    }
    // Mirroring the layout puts the text to the left of the box or circle.
    if (t.style & ControlStyle::LeftText)
        button->setLayoutDirection(Qt::RightToLeft);
    // The filled background covers what is painted behind the check box, such as the line of a
    // group frame created before it.
    if (auto* check = qobject_cast<QCheckBox*>(button))
        check->setAutoFillBackground(true);
    ConnectClicked(button, t.id, notify);
    return button;
}

// BuildControls leaves the kinds with NoFocus out of the tab chain. A control without the TabStop
// style still takes the focus from a click, but Tab passes over it.
Qt::FocusPolicy FocusPolicyFor(const ControlTemplate& t)
{
    switch (t.kind) {
    case ControlKind::GroupBox:
    case ControlKind::StaticText:
    case ControlKind::Icon:
    case ControlKind::ProgressBar:
        return Qt::NoFocus;
    default:
        return (t.style & ControlStyle::TabStop) ? Qt::StrongFocus : Qt::ClickFocus;
    }
}

}  // namespace

// The widget belongs to its Qt parent, not to the peer. It may be destroyed first, which turns
// m_widget null, so the methods test it before use.
ControlPeer::ControlPeer(const ControlTemplate& tmpl, QWidget* widget)
    : m_id(tmpl.id), m_kind(tmpl.kind), m_widget(widget)
{}

void ControlPeer::SetEnabled(bool enabled)
{
    if (m_widget)
        m_widget->setEnabled(enabled);
}
bool ControlPeer::IsEnabled() const { return m_widget && m_widget->isEnabled(); }
void ControlPeer::SetFocus()
{
    if (m_widget)
        m_widget->setFocus(Qt::OtherFocusReason);
}
bool ControlPeer::HasFocus() const { return m_widget && m_widget->hasFocus(); }

// The widget's class picks the setter; a widget with no text, such as a progress bar, ignores the
// call.
void ControlPeer::SetText(const std::string& text)
{
    // The countdown rewrites every box each second; an unchanged text is left
    // alone rather than repainted.
    if (auto* edit = qobject_cast<QLineEdit*>(m_widget)) {
        // Writing a line edit's text also drops the selection and moves the caret to the end,
        // which would disturb someone typing, hence the comparison.
        const QString value = ToQString(text);
        if (edit->text() != value)
            edit->setText(value);
    } else if (auto* button = qobject_cast<QAbstractButton*>(m_widget))
        button->setText(ToQString(text));
    else if (auto* group = qobject_cast<QGroupBox*>(m_widget))
        group->setTitle(ToQString(text));
    else if (auto* label = qobject_cast<QLabel*>(m_widget))
        label->setText(ToQString(text));
}

bool ControlPeer::HasText(std::string_view text) const
{
    // The length is passed along because a string_view need not end in a null character. The
    // comparison works across the two encodings, so the widget's text is not converted to UTF-8
    // first.
    const QUtf8StringView wanted(text.data(), static_cast<qsizetype>(text.size()));
    if (auto* edit = qobject_cast<QLineEdit*>(m_widget))
        return QAnyStringView::equal(edit->text(), wanted);
    if (auto* button = qobject_cast<QAbstractButton*>(m_widget))
        return QAnyStringView::equal(button->text(), wanted);
    if (auto* group = qobject_cast<QGroupBox*>(m_widget))
        return QAnyStringView::equal(group->title(), wanted);
    if (auto* label = qobject_cast<QLabel*>(m_widget))
        return QAnyStringView::equal(label->text(), wanted);
    // Agrees with Text(), which returns an empty string for a widget without text.
    return text.empty();
}

std::string ControlPeer::Text() const
{
    if (auto* edit = qobject_cast<QLineEdit*>(m_widget))
        return ToStdString(edit->text());
    if (auto* button = qobject_cast<QAbstractButton*>(m_widget))
        return ToStdString(button->text());
    if (auto* group = qobject_cast<QGroupBox*>(m_widget))
        return ToStdString(group->title());
    if (auto* label = qobject_cast<QLabel*>(m_widget))
        return ToStdString(label->text());
    return {};
}

void ButtonPeer::SetCheck(int state)
{
    // Any state but BST_UNCHECKED checks the button, so BST_INDETERMINATE reads back as
    // BST_CHECKED. Plain push buttons are not checkable and ignore the call.
    if (auto* button = qobject_cast<QAbstractButton*>(m_widget); button && button->isCheckable())
        button->setChecked(state != BST_UNCHECKED);
}

int ButtonPeer::GetCheck() const
{
    auto* button = qobject_cast<QAbstractButton*>(m_widget);
    return button && button->isChecked() ? BST_CHECKED : BST_UNCHECKED;
}

void EditPeer::SetSelection(int start, int end)
{
    auto* edit = qobject_cast<QLineEdit*>(m_widget);
    if (!edit)
        return;
    // A negative start removes the selection, whatever end is.
    if (start < 0) {
        edit->deselect();
        return;
    }
    int length = static_cast<int>(edit->text().size());
    // A negative end means the end of the text. With "12345", (0, -1) selects all five characters
    // and (2, 99) the last three. A start beyond end gives a negative length, which Qt selects
    // backwards.
    if (end < 0 || end > length)
        end = length;
    if (start > length)
        start = length;
    edit->setSelection(start, end - start);
}

// A line edit keeps its caret in view by itself; moving the cursor here would
// drop the selection.
void EditPeer::ScrollCaret()
{
    if (m_widget)
        m_widget->update();
}

void StaticPeer::SetText(const std::string& text)
{
    // The text is kept with its mnemonic markers because HasText compares against it; the label
    // may hold a stripped copy, and that copy is what Text() returns.
    m_text = text;
    auto* label = qobject_cast<QLabel*>(m_widget);
    if (!label) {
        ControlPeer::SetText(text);
        return;
    }
    label->setText(m_noPrefix ? ToQString(text) : WithoutMnemonics(ToQString(text)));
    FitOneLineStatic(label);
}

void FitOneLineStatic(QWidget* widget)
{
    auto* label = qobject_cast<QLabel*>(widget);
    // A label with a picture is sized by its picture, not by text.
    if (!label || !label->pixmap().isNull())
        return;
    const QFontMetrics metrics = label->fontMetrics();
    // Room for two lines means a static meant to wrap, so its rectangle stays.
    if (label->height() >= 2 * metrics.lineSpacing())
        return;
    // A wrapped second line would not fit either: one line, cut nowhere.
    label->setWordWrap(false);
    // The text's width, the frame on both sides and two pixels to spare.
    const int needed = metrics.horizontalAdvance(label->text()) + 2 * label->frameWidth() + 2;
    const QRect g = label->geometry();
    if (needed <= g.width())
        return;
    // The growth keeps the aligned edge or center in place. A label at x 10, 50 wide and needing
    // 60, moves to x 5 if centered and to x 0 if right-aligned; left-aligned it stays at 10.
    int x = g.x();
    if (label->alignment() & Qt::AlignHCenter)
        x -= (needed - g.width()) / 2;
    else if (label->alignment() & Qt::AlignRight)
        x -= needed - g.width();
    label->setGeometry(x, g.y(), needed, g.height());
}

std::unique_ptr<ControlPeer> CreateControl(const ControlTemplate& t, QWidget* parent,
                                           const Notify& notify)
{
    std::unique_ptr<ControlPeer> peer;
    QWidget* widget = nullptr;
    switch (t.kind) {
    case ControlKind::PushButton:
    case ControlKind::DefPushButton:
    case ControlKind::CheckBox:
    case ControlKind::RadioButton:
        widget = MakeButton(t, parent, notify);
        peer = std::make_unique<ButtonPeer>(t, widget);
        break;
    case ControlKind::Edit:
        widget = MakeEdit(t, parent, notify);
        peer = std::make_unique<EditPeer>(t, widget);
        break;
    case ControlKind::GroupBox:
        widget = new QGroupBox(parent);
        peer = std::make_unique<ControlPeer>(t, widget);
        break;
    case ControlKind::StaticText:
        widget = MakeStatic(t, parent);
        peer = std::make_unique<StaticPeer>(t, widget);
        break;
    case ControlKind::Icon:
        widget = MakeIcon(t, parent);
        peer = std::make_unique<ControlPeer>(t, widget);
        break;
    case ControlKind::ProgressBar: {
        auto* bar = new QProgressBar(parent);
        bar->setTextVisible(false);  // as the system's bar: the filling says it all
        widget = bar;
        peer = std::make_unique<ProgressPeer>(t, widget);
        break;
    }
    case ControlKind::Trackbar:
        // Returns before the shared steps at the end, so focus policy, text and the disabled state
        // are not applied here.
        return CreateTrackbar(t, parent, notify);
    case ControlKind::Dialog:
        // No widget is made for a nested dialog; BuildControls keeps an empty slot for it.
        return nullptr;
    }
    widget->setFocusPolicy(FocusPolicyFor(t));
    // Setting text on the icon's label would replace its picture.
    if (t.kind != ControlKind::Icon)
        peer->SetText(t.text);
    if (t.style & ControlStyle::Disabled)
        widget->setEnabled(false);
    return peer;
}

void ProgressPeer::SetRange(std::int32_t lower, std::int32_t upper)
{
    // Qt resets the bar when its current value falls outside the new range, so the range should be
    // set before the position.
    if (auto* bar = qobject_cast<QProgressBar*>(m_widget))
        bar->setRange(lower, upper);
}

void ProgressPeer::SetPos(std::int32_t position)
{
    // QProgressBar ignores a value outside its range, which would leave the old filling. Clamped,
    // 130 in a range of 0 to 100 shows a full bar.
    if (auto* bar = qobject_cast<QProgressBar*>(m_widget))
        bar->setValue(std::clamp(position, bar->minimum(), bar->maximum()));
}

std::int32_t ProgressPeer::GetPos() const
{
    auto* bar = qobject_cast<QProgressBar*>(m_widget);
    // A bar that has not been given a position can read below its minimum: a fresh one returns -1.
    return bar ? bar->value() : 0;
}

void GroupRadioButtons(const DialogTemplate& tmpl, const std::vector<ControlPeer*>& controls)
{
    std::vector<QPointer<QAbstractButton>> group;
    // Gives each button a copy of the finished list. The cast is dynamic_cast because
    // AutoRadioButton has no Q_OBJECT macro for qobject_cast to work with.
    auto close = [&group] {
        for (auto& button : group)
            if (auto* radio = dynamic_cast<AutoRadioButton*>(button.data()))
                radio->group = group;
        group.clear();
    };
    // The two lists run in parallel, so controls must keep a null entry for each template entry
    // without a peer.
    for (std::size_t i = 0; i < tmpl.controls.size() && i < controls.size(); ++i) {
        // Closing comes before adding, so a radio button with the Group style opens the new group.
        // A(Group), B, C(Group), D give A-B and C-D; other controls in between end a group only if
        // they carry the style.
        if (tmpl.controls[i].style & ControlStyle::Group)
            close();
        if (controls[i] && tmpl.controls[i].kind == ControlKind::RadioButton)
            group.push_back(qobject_cast<QAbstractButton*>(controls[i]->Widget()));
    }
    // No later control closes the last group.
    close();
}

}  // namespace sylmor::platform::qt
