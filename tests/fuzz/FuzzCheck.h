// SPDX-License-Identifier: GPL-3.0-or-later
// What the fuzz targets share: a check that ends the run loudly, so that
// libFuzzer keeps the input and the replay test fails.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace sylmor::fuzz {

inline void Require(bool holds, const char* what)
{
    if (!holds) {
        std::fprintf(stderr, "fuzz check failed: %s\n", what);
        std::abort();
    }
}

template <typename T, std::size_t N>
bool SameBits(const T (&a)[N], const T (&b)[N])
{
    return std::memcmp(a, b, sizeof a) == 0;
}

}  // namespace sylmor::fuzz
