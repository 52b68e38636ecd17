// SPDX-License-Identifier: GPL-3.0-or-later
// A dialog's table of control notifications: (notification code, control id
// range) to a handler. Filled by the derived class's constructor, searched in
// the order of entry.
#pragma once

#include <functional>
#include <vector>

#include "platform/Types.h"

namespace sylmor::platform {

class MessageMap {
public:
    using Handler = std::function<void(UINT id)>;

    void Add(UINT code, int firstId, int lastId, Handler handler)
    {
        m_entries.push_back({code, firstId, lastId, std::move(handler)});
    }
    // Null when no entry matches.
    const Handler* Find(UINT code, int id) const
    {
        for (const auto& e : m_entries)
            if (e.code == code && id >= e.firstId && id <= e.lastId)
                return &e.handler;
        return nullptr;
    }

private:
    struct Entry {
        UINT code;
        int firstId, lastId;
        Handler handler;
    };
    std::vector<Entry> m_entries;
};

}  // namespace sylmor::platform
