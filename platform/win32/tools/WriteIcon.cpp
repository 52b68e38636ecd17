// SPDX-License-Identifier: GPL-3.0-or-later
// Build-time tool, compiled for the build machine: writes icon 128 of res/
// as a 16-colour .ico file for the executable's resources, so the picture
// Explorer shows is the one the window shows.
//
//   write-icon OUT.ico
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <vector>

#include "res/Resources.h"

namespace {

using sylmor::platform::IconImage;

// The classic 16 colours in their palette order.
constexpr std::uint32_t kPalette[16] = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
    0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
};

// Returns the palette index with the smallest sum of squared channel differences. For 0xFF8000
// both 0x808000 and 0xFFFF00 are 16129 away; only a smaller distance replaces the best, so the
// earlier one, index 3, wins.
int Nearest(std::uint32_t rgb)
{
    int best = 0;
    long bestDistance = -1;
    for (int i = 0; i < 16; ++i) {
        long d = 0;
        for (int shift = 0; shift <= 16; shift += 8) {
            const long a = (rgb >> shift) & 0xFF, b = (kPalette[i] >> shift) & 0xFF;
            d += (a - b) * (a - b);
        }
        if (bestDistance < 0 || d < bestDistance)
            best = i, bestDistance = d;
    }
    return best;
}

class Bytes {
public:
    void U8(unsigned v) { data.push_back(static_cast<std::uint8_t>(v)); }
    // Low byte first, the order icon files use: 0x1234 is written as 34 12.
    void U16(unsigned v) { U8(v & 0xFF), U8((v >> 8) & 0xFF); }
    void U32(std::uint32_t v) { U16(v & 0xFFFF), U16(v >> 16); }
    std::vector<std::uint8_t> data;
};

// BITMAPINFOHEADER, palette, colour rows and mask rows, both bottom-up.
std::vector<std::uint8_t> Image(const IconImage& image)
{
    const int w = image.width, h = image.height;
    // Rows are padded to whole 32-bit words: a width of 48 takes 24 bytes at 4 bits a pixel, and 8
    // for the mask.
    const int colourStride = ((w * 4 + 31) / 32) * 4;
    const int maskStride = ((w + 31) / 32) * 4;
    Bytes b;
    // An icon's header gives the colour and mask rows as one height, so 64 for a 32 x 32 image.
    b.U32(40), b.U32(static_cast<std::uint32_t>(w)), b.U32(static_cast<std::uint32_t>(2 * h));
    b.U16(1), b.U16(4), b.U32(0);
    b.U32(static_cast<std::uint32_t>((colourStride + maskStride) * h));
    b.U32(0), b.U32(0), b.U32(16), b.U32(0);
    // Palette entries are stored blue, green, red and a zero byte.
    for (std::uint32_t rgb : kPalette)
        b.U8(rgb & 0xFF), b.U8((rgb >> 8) & 0xFF), b.U8(rgb >> 16), b.U8(0);
    auto pixel = [&](int x, int y) { return image.argb[static_cast<std::size_t>(y) * w + x]; };
    for (int y = h - 1; y >= 0; --y) {
        std::vector<std::uint8_t> row(static_cast<std::size_t>(colourStride), 0);
        for (int x = 0; x < w; ++x) {
            const std::uint32_t p = pixel(x, y);
            // Transparent pixels must be black, since the colour is XORed onto the screen where
            // the mask is set. Partly transparent ones count as opaque.
            const int index = (p >> 24) == 0 ? 0 : Nearest(p & 0xFFFFFF);
            // The left pixel of a pair takes the high half: indices 5 and 12 give 0x5C.
            row[static_cast<std::size_t>(x / 2)] |=
                static_cast<std::uint8_t>(x % 2 ? index : index << 4);
        }
        b.data.insert(b.data.end(), row.begin(), row.end());
    }
    // A set bit means transparent, leftmost pixel in the highest bit: x = 10 sets 0x20 in byte 1.
    for (int y = h - 1; y >= 0; --y) {
        std::vector<std::uint8_t> row(static_cast<std::size_t>(maskStride), 0);
        for (int x = 0; x < w; ++x)
            if ((pixel(x, y) >> 24) == 0)
                row[static_cast<std::size_t>(x / 8)] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
        b.data.insert(b.data.end(), row.begin(), row.end());
    }
    return b.data;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUT.ico\n", argv[0]);
        return 2;
    }
    const sylmor::platform::IconResource icon = sylmor::res::AppIcon();
    std::vector<std::vector<std::uint8_t>> images;
    for (const IconImage& image : icon.images) {
        // A directory entry has one byte per dimension, with 0 for 256, hence the limit. The size
        // test keeps the pixel reads in Image within the array.
        if (image.width <= 0 || image.width > 256 || image.height <= 0 || image.height > 256 ||
            image.argb.size() < static_cast<std::size_t>(image.width) * image.height) {
            std::fprintf(stderr, "%s: icon %d has a malformed image\n", argv[0], icon.id);
            return 1;
        }
        images.push_back(Image(image));
    }
    Bytes file;
    file.U16(0), file.U16(1), file.U16(static_cast<unsigned>(images.size()));
    // Image data starts after the 6-byte header and 16 bytes per entry, at 38 for two images.
    std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        const IconImage& image = icon.images[i];
        file.U8(image.width == 256 ? 0 : image.width),
            file.U8(image.height == 256 ? 0 : image.height);
        file.U8(16), file.U8(0), file.U16(1), file.U16(4);
        file.U32(static_cast<std::uint32_t>(images[i].size())), file.U32(offset);
        offset += static_cast<std::uint32_t>(images[i].size());
    }
    // Same order as the entries, or their offsets would point to the wrong image.
    for (const auto& image : images)
        file.data.insert(file.data.end(), image.begin(), image.end());
    std::ofstream out(argv[1], std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.data.data()),
              static_cast<std::streamsize>(file.data.size()));
    // Closing flushes the buffer, so the test after it also catches a write that fails only then,
    // besides a failed open.
    out.close();
    if (!out) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
