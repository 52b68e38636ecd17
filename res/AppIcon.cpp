// SPDX-License-Identifier: GPL-3.0-or-later
// Icon 128: two sine waves of different pitch crossing on a dark blue tile,
// drawn in the 16 classic colours at 32x32 and 16x16.
#include <cmath>
#include <cstdint>
#include <vector>

#include "res/Resources.h"

namespace sylmor::res {

using namespace platform;

namespace {

// Draws the icon pixel by pixel, once for each of its two sizes. Draw first lays down the rounded
// tile with its black rim, then runs the waves of kWaves over it column by column, and AppIcon
// puts both images under one id. Colours are 32-bit with alpha in the top byte, so what the tile
// leaves out stays transparent.
constexpr std::uint32_t kTransparent = 0x00000000;
constexpr std::uint32_t kBlack = 0xFF000000;
constexpr std::uint32_t kNavy = 0xFF000080;
constexpr std::uint32_t kRed = 0xFFFF0000;
constexpr std::uint32_t kYellow = 0xFFFFFF00;
constexpr std::uint32_t kWhite = 0xFFFFFFFF;

struct Wave {
    double cycles, phase, amplitude;  // amplitude as a fraction of the size
    std::uint32_t colour;
};
// The left ear's tone and the right ear's slightly higher one.
constexpr Wave kWaves[2] = {{1.5, 0.0, 0.30, kRed}, {2.0, 3.14159265358979, 0.22, kYellow}};

// Only the four r by r corner squares are tested, against a circle round each one's inner centre.
// At n = 32, r is 4: (1, 1) gives 9 + 9 = 18 > 16 and is outside, (2, 1) gives 4 + 9 = 13 and is
// inside.
bool InsideTile(int x, int y, int n)
{
    const int r = n / 8;  // corner radius
    auto outsideCorner = [&](int cx, int cy) {
        return (x - cx) * (x - cx) + (y - cy) * (y - cy) > r * r;
    };
    if (x < r && y < r)
        return !outsideCorner(r, r);
    if (x >= n - r && y < r)
        return !outsideCorner(n - 1 - r, r);
    if (x < r && y >= n - r)
        return !outsideCorner(r, n - 1 - r);
    if (x >= n - r && y >= n - r)
        return !outsideCorner(n - 1 - r, n - 1 - r);
    return true;
}

IconImage Draw(int n)
{
    IconImage image{n, n,
                    std::vector<std::uint32_t>(static_cast<std::size_t>(n) * n, kTransparent)};
    auto at = [&](int x, int y) -> std::uint32_t& {
        return image.argb[static_cast<std::size_t>(y) * n + x];
    };
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            if (!InsideTile(x, y, n))
                continue;
            // InsideTile says true for a neighbour off the image beside a straight side, so the
            // outermost rows and columns are tested by themselves.
            bool edge = !InsideTile(x - 1, y, n) || !InsideTile(x + 1, y, n) ||
                        !InsideTile(x, y - 1, n) || !InsideTile(x, y + 1, n) || x == 0 || y == 0 ||
                        x == n - 1 || y == n - 1;
            at(x, y) = edge ? kBlack : kNavy;
        }
    const int thickness = n >= 32 ? 2 : 1;
    std::vector<std::uint8_t> covered(static_cast<std::size_t>(n) * n, 0);
    for (int w = 0; w < 2; ++w) {
        const Wave& wave = kWaves[w];
        // t goes from 0 at x = 2 to 1 at x = n - 3. The sine is subtracted because y grows
        // downwards: at n = 32 the red wave swings 9.6 about 15.5, from row 6 to row 25.
        auto yOf = [&](int x) {
            double t = static_cast<double>(x - 2) / (n - 5);
            return static_cast<int>(
                std::lround(n / 2.0 - 0.5 -
                            wave.amplitude * n *
                                std::sin(2 * 3.14159265358979 * wave.cycles * t + wave.phase)));
        };
        for (int x = 2; x <= n - 3; ++x) {
            // Each column is filled as far as the next one's height, or steep stretches would
            // break into dots; the last column has no next.
            int y0 = yOf(x), y1 = x < n - 3 ? yOf(x + 1) : y0;
            int top = std::min(y0, y1), bottom = std::max(y0, y1) + thickness - 1;
            for (int y = top; y <= bottom; ++y) {
                if (y < 1 || y > n - 2)
                    continue;
                // 0 for no wave yet, else the number of the wave last drawn here. The second wave
                // finds the first one's 1 and turns the crossing white.
                std::uint8_t& mark = covered[static_cast<std::size_t>(y) * n + x];
                at(x, y) = (mark != 0 && mark != w + 1) ? kWhite : wave.colour;
                mark = static_cast<std::uint8_t>(w + 1);
            }
        }
    }
    return image;
}

}  // namespace

IconResource AppIcon() { return {IDR_MAINFRAME, {Draw(32), Draw(16)}}; }

}  // namespace sylmor::res
