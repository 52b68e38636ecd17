// SPDX-License-Identifier: GPL-3.0-or-later
// What the slider operations need of a vertical trackbar: lower limit at the
// top, 32-bit positions, a position outside the limits put at the nearer one,
// and no notification for changes the program makes.
#pragma once

#include <cstdint>

namespace sylmor {

class ISlider {
public:
    virtual ~ISlider() = default;
    virtual void SetRange(std::int32_t lower, std::int32_t upper) = 0;  // no redraw
    virtual void SetTicFreq(std::int32_t interval) = 0;
    virtual void SetPageSize(std::int32_t size) = 0;
    virtual void SetPos(std::int32_t position) = 0;  // with redraw
    virtual std::int32_t GetPos() const = 0;
};

}  // namespace sylmor
