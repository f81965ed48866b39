/*
 * Draws an icon into a 32 x 32 memory bitmap over black and again over white, so that tests can
 * compare icons by their pixels, transparency included.
 */
#include "tests/support/IconPixels.h"

#include "tests/support/ScopedTestWin.h"

#include <stdexcept>

namespace {

constexpr int kIconSize = 32;

std::vector<uint32_t> Render(HICON icon, COLORREF background) {
    void* bits = nullptr;
    ScopedBitmap bitmap = TopDownDib32(kIconSize, kIconSize, &bits);
    if (!bitmap) throw std::runtime_error("CreateDIBSection failed");
    ScopedMemoryDc dc(CreateCompatibleDC(nullptr));
    HGDIOBJ old = SelectObject(dc.get(), bitmap.get());
    RECT all{0, 0, kIconSize, kIconSize};
    ScopedBrush brush(CreateSolidBrush(background));
    FillRect(dc.get(), &all, brush.get());
    BOOL drawn = DrawIconEx(dc.get(), 0, 0, icon, kIconSize, kIconSize, 0, nullptr, DI_NORMAL);
    // GDI may batch drawing; the bits are read directly, so it must finish first.
    GdiFlush();
    std::vector<uint32_t> pixels(static_cast<const uint32_t*>(bits),
                                 static_cast<const uint32_t*>(bits) + kIconSize * kIconSize);
    SelectObject(dc.get(), old);
    if (!drawn) throw std::runtime_error("DrawIconEx failed");
    // Drops the top byte, which is not colour and would upset comparisons.
    for (uint32_t& p : pixels) p &= 0xFFFFFF;
    return pixels;
}

}  // namespace

// An opaque pixel is equal in both pictures; a fully transparent one is 0x000000, then 0xFFFFFF.
IconPixels DrawIcon32(HICON icon) { return {Render(icon, RGB(0, 0, 0)), Render(icon, RGB(255, 255, 255))}; }
