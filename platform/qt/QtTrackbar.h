// SPDX-License-Identifier: GPL-3.0-or-later
// The trackbar control: a vertical QSlider with its lowest position at the
// top, whose user actions become the nine scroll codes of WM_VSCROLL.
#pragma once

#include <QSlider>

#include "platform/SliderCtrl.h"
#include "platform/qt/QtControls.h"

namespace sylmor::platform::qt {

class TrackbarWidget : public QSlider {
public:
    TrackbarWidget(int id, Notify notify, QWidget* parent);

    // Ticks at every interval; an interval of 0 or less shows only the ends.
    void SetTickFrequency(int interval);
    void UpdateTicks();

    void SetValueScale(SliderValueScale scale) { m_scale = std::move(scale); }
    // The value of a position as a screen reader is told it.
    double ValueAt(int position) const;
    double ShownValue() const;
    // A value set through assistive technology: the thumb goes to the
    // position nearest it, reported as a move by the user.
    void MoveToValue(double value);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void OnAction(int action);
    void Scroll(UINT code);

    int m_id;
    Notify m_notify;
    SliderValueScale m_scale;
    int m_tickFrequency = 1;
    bool m_keyScrolling = false;
    bool m_pagePressed = false;
};

class TrackbarPeer : public ControlPeer {
public:
    TrackbarPeer(const ControlTemplate& tmpl, TrackbarWidget* widget) : ControlPeer(tmpl, widget) {}
    void SetRange(std::int32_t lower, std::int32_t upper) override;
    void SetTicFreq(std::int32_t interval) override;
    void SetPageSize(std::int32_t size) override;
    void SetPos(std::int32_t position) override;
    std::int32_t GetPos() const override;
    void SetValueScale(SliderValueScale scale) override;

private:
    TrackbarWidget* Trackbar() const { return static_cast<TrackbarWidget*>(m_widget.data()); }
};

std::unique_ptr<ControlPeer> CreateTrackbar(const ControlTemplate& tmpl, QWidget* parent,
                                            const Notify& notify);

}  // namespace sylmor::platform::qt
