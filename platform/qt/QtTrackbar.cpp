// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/QtTrackbar.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>

#include "platform/qt/QtSupport.h"

namespace sylmor::platform::qt {
namespace {

// Keys as a vertical trackbar reads them: up and left towards the lower
// limit at the top, down and right towards the upper limit.
QAbstractSlider::SliderAction ActionForKey(int key)
{
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Left:
        return QAbstractSlider::SliderSingleStepSub;
    case Qt::Key_Down:
    case Qt::Key_Right:
        return QAbstractSlider::SliderSingleStepAdd;
    case Qt::Key_PageUp:
        return QAbstractSlider::SliderPageStepSub;
    case Qt::Key_PageDown:
        return QAbstractSlider::SliderPageStepAdd;
    case Qt::Key_Home:
        return QAbstractSlider::SliderToMinimum;
    case Qt::Key_End:
        return QAbstractSlider::SliderToMaximum;
    default:
        return QAbstractSlider::SliderNoAction;
    }
}

// What a screen reader reads off a trackbar and sets through it: the value
// its box shows, not the inverted thumb position Qt's slider would report.
class TrackbarAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit TrackbarAccessible(TrackbarWidget* trackbar)
        : QAccessibleWidget(trackbar, QAccessible::Slider)
    {}

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return QLocale().toString(Trackbar()->ShownValue(), 'g', 15);
        return QAccessibleWidget::text(t);
    }

    QVariant currentValue() const override { return Trackbar()->ShownValue(); }
    void setCurrentValue(const QVariant& value) override
    {
        bool ok = false;
        const double wanted = value.toDouble(&ok);
        if (ok)
            Trackbar()->MoveToValue(wanted);
    }
    QVariant minimumValue() const override { return std::min(Ends().first, Ends().second); }
    QVariant maximumValue() const override { return std::max(Ends().first, Ends().second); }
    QVariant minimumStepSize() const override
    {
        const TrackbarWidget* t = Trackbar();
        if (t->minimum() >= t->maximum())
            return 0.0;
        return std::abs(t->ValueAt(t->minimum() + 1) - t->ValueAt(t->minimum()));
    }

private:
    TrackbarWidget* Trackbar() const { return static_cast<TrackbarWidget*>(widget()); }
    std::pair<double, double> Ends() const
    {
        return {Trackbar()->ValueAt(Trackbar()->minimum()),
                Trackbar()->ValueAt(Trackbar()->maximum())};
    }
};

QAccessibleInterface* TrackbarAccessibleFactory(const QString&, QObject* object)
{
    if (auto* trackbar = dynamic_cast<TrackbarWidget*>(object))
        return new TrackbarAccessible(trackbar);
    return nullptr;
}

}  // namespace

TrackbarWidget::TrackbarWidget(int id, Notify notify, QWidget* parent)
    : QSlider(Qt::Vertical, parent), m_id(id), m_notify(std::move(notify))
{
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(TrackbarAccessibleFactory);
        return true;
    }();
    (void)factoryInstalled;
    setInvertedAppearance(true);  // lowest position at the top
    setInvertedControls(true);    // the wheel rolled up moves the thumb up
    setSingleStep(1);
    setPageStep(0);
    setRange(0, 100);
    // A trackbar's channel is not a level meter: no coloured part between an
    // end and the thumb.
    QPalette plain = palette();
    plain.setColor(QPalette::Highlight, plain.color(QPalette::Button));
    setPalette(plain);
    Connected(
        connect(this, &QAbstractSlider::actionTriggered, this, [this](int a) { OnAction(a); }),
        "a trackbar's actions");
    Connected(connect(this, &QAbstractSlider::sliderReleased, this,
                      [this] {
                          Scroll(SB_THUMBPOSITION);
                          Scroll(SB_ENDSCROLL);
                      }),
              "a trackbar's release");
}

void TrackbarWidget::SetTickFrequency(int interval)
{
    m_tickFrequency = interval;
    UpdateTicks();
}

void TrackbarWidget::UpdateTicks()
{
    long long span = static_cast<long long>(maximum()) - minimum();
    int interval = m_tickFrequency > 0 ? m_tickFrequency : static_cast<int>(span > 0 ? span : 1);
    setTickInterval(interval);
}

// actionTriggered comes after the thumb has moved but before the value
// follows, so handlers read the thumb (sliderPosition) and see the new place.
void TrackbarWidget::OnAction(int action)
{
    switch (action) {
    case SliderSingleStepSub:
        Scroll(SB_LINEUP);
        break;
    case SliderSingleStepAdd:
        Scroll(SB_LINEDOWN);
        break;
    case SliderPageStepSub:
        Scroll(SB_PAGEUP);
        break;
    case SliderPageStepAdd:
        Scroll(SB_PAGEDOWN);
        break;
    case SliderToMinimum:
        Scroll(SB_TOP);
        break;
    case SliderToMaximum:
        Scroll(SB_BOTTOM);
        break;
    case SliderMove:
        if (isSliderDown()) {
            Scroll(SB_THUMBTRACK);
        } else {  // the wheel
            Scroll(SB_THUMBPOSITION);
            Scroll(SB_ENDSCROLL);
        }
        break;
    default:
        break;
    }
}

double TrackbarWidget::ValueAt(int position) const
{
    return m_scale.valueAt ? m_scale.valueAt(position) : position;
}

double TrackbarWidget::ShownValue() const
{
    return m_scale.shown ? m_scale.shown() : ValueAt(sliderPosition());
}

void TrackbarWidget::MoveToValue(double value)
{
    int guess =
        m_scale.positionOf ? m_scale.positionOf(value) : static_cast<int>(std::lround(value));
    guess = std::clamp(guess, minimum(), maximum());
    int best = guess;
    for (int p : {guess - 1, guess + 1})
        if (p >= minimum() && p <= maximum() &&
            std::abs(ValueAt(p) - value) < std::abs(ValueAt(best) - value))
            best = p;
    if (best == sliderPosition())
        return;
    // With tracking on, this is a SliderMove action, which reports the new
    // place and the end of the move as the wheel does.
    setSliderPosition(best);
}

void TrackbarWidget::Scroll(UINT code)
{
    UINT pos = static_cast<UINT>(sliderPosition());
    m_notify(WM_VSCROLL, MAKEWPARAM(code, pos), m_id);
}

void TrackbarWidget::keyPressEvent(QKeyEvent* event)
{
    QAbstractSlider::SliderAction action = ActionForKey(event->key());
    if (action == SliderNoAction || event->modifiers() & (Qt::AltModifier | Qt::ControlModifier)) {
        QSlider::keyPressEvent(event);
        return;
    }
    m_keyScrolling = true;
    triggerAction(action);
    event->accept();
}

void TrackbarWidget::keyReleaseEvent(QKeyEvent* event)
{
    if (m_keyScrolling && !event->isAutoRepeat() && ActionForKey(event->key()) != SliderNoAction) {
        m_keyScrolling = false;
        Scroll(SB_ENDSCROLL);
        event->accept();
        return;
    }
    QSlider::keyReleaseEvent(event);
}

void TrackbarWidget::mousePressEvent(QMouseEvent* event)
{
    QSlider::mousePressEvent(event);
    m_pagePressed = !isSliderDown();
}

// A drag ends through sliderReleased; a click in the channel ends here.
void TrackbarWidget::mouseReleaseEvent(QMouseEvent* event)
{
    QSlider::mouseReleaseEvent(event);
    if (m_pagePressed) {
        m_pagePressed = false;
        Scroll(SB_ENDSCROLL);
    }
}

// The style marks a focused slider by a tint of its groove, barely to be
// seen; a trackbar shows its focus as a dotted rectangle round the whole
// control.
void TrackbarWidget::paintEvent(QPaintEvent* event)
{
    QSlider::paintEvent(event);
    if (!hasFocus())
        return;
    QPainter painter(this);
    QPen dots(palette().color(QPalette::WindowText), 1);
    dots.setDashPattern({1, 1});
    painter.setPen(dots);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TrackbarPeer::SetRange(std::int32_t lower, std::int32_t upper)
{
    if (!Trackbar())
        return;
    Trackbar()->setRange(lower, upper);
    Trackbar()->UpdateTicks();
}

void TrackbarPeer::SetTicFreq(std::int32_t interval)
{
    if (Trackbar())
        Trackbar()->SetTickFrequency(interval);
}

void TrackbarPeer::SetPageSize(std::int32_t size)
{
    if (Trackbar())
        Trackbar()->setPageStep(size);
}

void TrackbarPeer::SetPos(std::int32_t position)
{
    if (Trackbar())
        Trackbar()->setValue(position);
}

void TrackbarPeer::SetValueScale(SliderValueScale scale)
{
    if (Trackbar())
        Trackbar()->SetValueScale(std::move(scale));
}

std::int32_t TrackbarPeer::GetPos() const { return Trackbar() ? Trackbar()->sliderPosition() : 0; }

std::unique_ptr<ControlPeer> CreateTrackbar(const ControlTemplate& t, QWidget* parent,
                                            const Notify& notify)
{
    auto* widget = new TrackbarWidget(t.id, notify, parent);
    if (t.style & ControlStyle::TicksBoth)
        widget->setTickPosition(QSlider::TicksBothSides);
    else
        widget->setTickPosition(QSlider::TicksRight);
    widget->setFocusPolicy((t.style & ControlStyle::TabStop) ? Qt::StrongFocus : Qt::ClickFocus);
    if (t.style & ControlStyle::Disabled)
        widget->setEnabled(false);
    return std::make_unique<TrackbarPeer>(t, widget);
}

}  // namespace sylmor::platform::qt
