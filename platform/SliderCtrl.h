// SPDX-License-Identifier: GPL-3.0-or-later
// A vertical trackbar: lower limit at the top, 32-bit positions, positions
// outside the limits put at the nearer one, no notification for changes made
// through this interface.
#pragma once

#include <cstdint>
#include <functional>

#include "controls/ISlider.h"
#include "platform/Wnd.h"

namespace sylmor::platform {

// A slider as a screen reader presents it: in the units of the value it
// sets, growing upwards, instead of thumb positions.
struct SliderValueScale {
    std::function<double()> shown;                   // the value shown beside the slider
    std::function<double(std::int32_t)> valueAt;     // of a thumb position
    std::function<std::int32_t(double)> positionOf;  // a position at or next to a value's
};

class CSliderCtrl : public CWnd, public sylmor::ISlider {
public:
    void SetRange(std::int32_t lower, std::int32_t upper) override;
    void SetTicFreq(std::int32_t interval) override;
    void SetPageSize(std::int32_t size) override;
    void SetPos(std::int32_t position) override;
    std::int32_t GetPos() const override;
    // A value set through assistive technology moves the thumb and is
    // reported as the user's own move.
    void SetValueScale(SliderValueScale scale);
};

}  // namespace sylmor::platform
