// SPDX-License-Identifier: GPL-3.0-or-later
// A first-in first-out queue of fixed capacity that never allocates, for the
// bookkeeping of blocks while they play.
#pragma once

#include <array>
#include <cstddef>

namespace sylmor::platform::detail {

template <typename T, std::size_t N>
class FixedQueue {
public:
    // False, and nothing added, when the queue is full.
    bool PushBack(const T& value)
    {
        if (m_size == N)
            return false;
        m_items[(m_head + m_size) % N] = value;
        ++m_size;
        return true;
    }
    // The queue must not be empty.
    const T& Front() const { return m_items[m_head]; }
    void PopFront()
    {
        m_head = (m_head + 1) % N;
        --m_size;
    }
    const T& operator[](std::size_t i) const { return m_items[(m_head + i) % N]; }
    std::size_t Size() const { return m_size; }
    bool Empty() const { return m_size == 0; }
    void Clear() { m_head = m_size = 0; }

private:
    std::array<T, N> m_items{};
    std::size_t m_head = 0;
    std::size_t m_size = 0;
};

}  // namespace sylmor::platform::detail
