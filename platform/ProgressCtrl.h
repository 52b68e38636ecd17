// SPDX-License-Identifier: GPL-3.0-or-later
// A horizontal progress bar: a range and a position in it, shown filled from
// the left; positions outside the range are put at its nearer end.
#pragma once

#include <cstdint>

#include "platform/Wnd.h"

namespace sylmor::platform {

class CProgressCtrl : public CWnd {
public:
    void SetRange32(std::int32_t lower, std::int32_t upper);
    // Returns the position before.
    std::int32_t SetPos(std::int32_t position);
    std::int32_t GetPos() const;
};

}  // namespace sylmor::platform
