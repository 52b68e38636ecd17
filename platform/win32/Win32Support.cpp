// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win32/Win32Support.h"

#include <cwchar>
#include <map>
#include <utility>
#include <vector>

#include "platform/detail/IconImages.h"
#include "platform/win32/Win32Dialog.h"

namespace sylmor::platform::win32 {

// Converts in two calls, one to learn the length and one to fill the string. The length is passed
// explicitly, so no terminator is counted and a NUL inside the text survives. An empty text
// returns early, as the system treats a zero length as an error.
std::wstring Widen(const std::string& utf8)
{
    if (utf8.empty())
        return {};
    const int size = static_cast<int>(utf8.size());
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    if (n <= 0)
        return {};
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), n);
    return wide;
}

// A negative length means the text ends at its first NUL; otherwise exactly that many characters
// are converted, NULs included. Null gives an empty string.
std::string Narrow(const wchar_t* wide, int length)
{
    if (!wide)
        return {};
    if (length < 0)
        length = static_cast<int>(std::wcslen(wide));
    if (length == 0)
        return {};
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, wide, length, nullptr, 0, nullptr, nullptr);
    if (n <= 0)
        return {};
    std::string utf8(static_cast<std::size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide, length, utf8.data(), n, nullptr, nullptr);
    return utf8;
}

std::string Narrow(const std::wstring& wide)
{
    return Narrow(wide.c_str(), static_cast<int>(wide.size()));
}

::HICON CreateNativeIcon(const IconImage& image)
{
    const int w = image.width, h = image.height;
    // The pixel loop below relies on at least w * h pixels being there. The cast makes the product
    // in size_t rather than int.
    if (w <= 0 || h <= 0 || image.argb.size() < static_cast<std::size_t>(w) * h)
        return nullptr;

    // This version of the header has a field for the alpha mask, which the icon's transparency
    // needs.
    BITMAPV5HEADER header{};
    header.bV5Size = sizeof header;
    header.bV5Width = w;
    header.bV5Height = -h;  // top row first, as the image is
    header.bV5Planes = 1;
    header.bV5BitCount = 32;
    header.bV5Compression = BI_BITFIELDS;
    header.bV5RedMask = 0x00FF0000;
    header.bV5GreenMask = 0x0000FF00;
    header.bV5BlueMask = 0x000000FF;
    header.bV5AlphaMask = 0xFF000000;
    void* bits = nullptr;
    ::HDC screen = ::GetDC(nullptr);
    ::HBITMAP colour = ::CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header),
                                          DIB_RGB_COLORS, &bits, nullptr, 0);
    ::ReleaseDC(nullptr, screen);
    // The pixel memory belongs to the bitmap and is freed with it, so nothing but the bitmap needs
    // releasing.
    if (!colour || !bits) {
        if (colour)
            ::DeleteObject(colour);
        return nullptr;
    }
    // Transparent pixels are black in the colour image and set in the mask,
    // so the icon also draws right where alpha is ignored.
    const int stride = ((w + 15) / 16) * 2;  // a monochrome row is a whole number of words
    // A width of 16 takes 2 bytes a row, and 17 takes 4.
    std::vector<BYTE> mask(static_cast<std::size_t>(stride) * h, 0);
    auto* out = static_cast<std::uint32_t*>(bits);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::uint32_t argb = image.argb[static_cast<std::size_t>(y) * w + x];
            // Only an alpha of zero counts; a nearly transparent pixel keeps its colour and its
            // mask bit stays clear.
            const bool transparent = (argb >> 24) == 0;
            out[static_cast<std::size_t>(y) * w + x] = transparent ? 0u : argb;
            // The leftmost pixel is the highest bit: x = 10 sets 0x20 in the row's second byte.
            if (transparent)
                mask[static_cast<std::size_t>(y) * stride + x / 8] |=
                    static_cast<BYTE>(0x80 >> (x % 8));
        }
    ::HBITMAP monochrome = ::CreateBitmap(w, h, 1, 1, mask.data());
    // CreateIconIndirect copies both bitmaps, so they are deleted below whether or not it
    // succeeds.
    ICONINFO info{};
    info.fIcon = TRUE;
    info.hbmMask = monochrome;
    info.hbmColor = colour;
    ::HICON icon = monochrome ? ::CreateIconIndirect(&info) : nullptr;
    ::DeleteObject(colour);
    if (monochrome)
        ::DeleteObject(monochrome);
    return icon;
}

::HICON NativeIconFor(HICON icon, int width)
{
    // The icons belong to this map, so callers must not destroy them. It has no lock and expects
    // its calls from one thread.
    static std::map<std::pair<HICON, int>, ::HICON> made;
    if (!icon)
        return nullptr;
    // A failure is remembered too: its null entry stays, and the icon is not tried again at that
    // width.
    auto [it, inserted] = made.try_emplace({icon, width}, nullptr);
    if (inserted)
        if (const IconImage* image = detail::PickImage(icon, width))
            it->second = CreateNativeIcon(*image);
    return it->second;
}

::HWND HandleOf(detail::WindowPeer* peer)
{
    // NativePeer and WindowPeer are unrelated bases of the same object, so only a dynamic cast
    // gets from one to the other. A null peer gives null.
    auto* native = dynamic_cast<NativePeer*>(peer);
    return native ? native->Handle() : nullptr;
}

::HWND WindowOf(CWnd* wnd)
{
    ::HWND hwnd = HandleOf(wnd ? wnd->Peer() : nullptr);
    // For a control this climbs to the dialog that holds it.
    return hwnd ? ::GetAncestor(hwnd, GA_ROOT) : nullptr;
}

}  // namespace sylmor::platform::win32
