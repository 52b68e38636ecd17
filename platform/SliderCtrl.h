// A vertical trackbar: lower limit at the top, 32-bit positions, positions
// outside the limits put at the nearer one, no notification for changes made
// through this interface.
#pragma once

#include <cstdint>

#include "controls/ISlider.h"
#include "platform/Wnd.h"

namespace sylmor::platform {

class CSliderCtrl : public CWnd, public sylmor::ISlider {
public:
    void SetRange(std::int32_t lower, std::int32_t upper) override;
    void SetTicFreq(std::int32_t interval) override;
    void SetPageSize(std::int32_t size) override;
    void SetPos(std::int32_t position) override;
    std::int32_t GetPos() const override;
};

}  // namespace sylmor::platform
