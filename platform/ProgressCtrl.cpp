// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ProgressCtrl.h"

#include "platform/detail/Peers.h"

namespace sylmor::platform {

// Forwards to the control's peer and stores nothing itself: without a peer a range or position is
// dropped and the position reads as 0.
void CProgressCtrl::SetRange32(std::int32_t lower, std::int32_t upper)
{
    if (m_peer)
        m_peer->SetRange(lower, upper);
}

std::int32_t CProgressCtrl::SetPos(std::int32_t position)
{
    if (!m_peer)
        return 0;
    // Read first, because setting the new position replaces it.
    const std::int32_t before = m_peer->GetPos();
    m_peer->SetPos(position);
    return before;
}

std::int32_t CProgressCtrl::GetPos() const { return m_peer ? m_peer->GetPos() : 0; }

}  // namespace sylmor::platform
