// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/SliderCtrl.h"

#include <utility>

#include "platform/detail/Peers.h"

namespace sylmor::platform {

// Passes each setting straight to the peer and keeps no copy, so what is set before the peer
// exists is lost and has to be set again. GetPos then gives 0, just as for a thumb at 0.
void CSliderCtrl::SetRange(std::int32_t lower, std::int32_t upper)
{
    if (m_peer)
        m_peer->SetRange(lower, upper);
}

void CSliderCtrl::SetTicFreq(std::int32_t interval)
{
    if (m_peer)
        m_peer->SetTicFreq(interval);
}

void CSliderCtrl::SetPageSize(std::int32_t size)
{
    if (m_peer)
        m_peer->SetPageSize(size);
}

void CSliderCtrl::SetPos(std::int32_t position)
{
    if (m_peer)
        m_peer->SetPos(position);
}

std::int32_t CSliderCtrl::GetPos() const { return m_peer ? m_peer->GetPos() : 0; }

void CSliderCtrl::SetValueScale(SliderValueScale scale)
{
    // Moved to spare copying the three functions it holds.
    if (m_peer)
        m_peer->SetValueScale(std::move(scale));
}

}  // namespace sylmor::platform
