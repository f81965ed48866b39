#include "ui/TrayPictures.h"

#include "app/resource.h"

#include <windows.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr int kSize = 32;

enum Colour : uint8_t { kClear, kOutline, kTan, kRed };

constexpr std::array<RGBQUAD, 16> kPalette = {{
    {0, 0, 0, 0},        // clear (masked)
    {40, 60, 90, 0},     // dark brown outline
    {140, 180, 210, 0},  // tan
    {0, 0, 220, 0},      // red
}};

bool InEmblem(int x, int y) {
    if (y >= 4 && y < 20) return (x >= 6 && x < 12) || (x >= 20 && x < 26);
    if (y < 20) return false;
    double r = std::hypot(x + 0.5 - 16, y + 0.5 - 20);
    return r >= 4 && r < 10;
}

bool OnCross(int x, int y) {
    return x >= 1 && x < kSize - 1 && (std::abs(x - y) < 3 || std::abs(x + y - (kSize - 1)) < 3);
}

Colour PixelColour(int resourceId, int x, int y) {
    if (resourceId == IDI_ICON_DISABLED && OnCross(x, y)) return kRed;
    if (!InEmblem(x, y)) return kClear;
    bool edge = !InEmblem(x - 1, y) || !InEmblem(x + 1, y) || !InEmblem(x, y - 1) || !InEmblem(x, y + 1);
    if (edge) return kOutline;
    return resourceId == IDI_ICON_CONVERTING ? kRed : kTan;
}

// A 16-colour icon image with its mask, as an .ico file or resource holds it.
std::vector<uint8_t> PlaceholderIconImage(int resourceId) {
    constexpr int colourRow = kSize / 2;  // 4 bits a pixel
    constexpr int maskRow = kSize / 8;
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = kSize;
    header.biHeight = 2 * kSize;  // colour and mask
    header.biPlanes = 1;
    header.biBitCount = 4;
    header.biCompression = BI_RGB;

    std::vector<uint8_t> image(sizeof header + sizeof kPalette + kSize * (colourRow + maskRow));
    std::memcpy(image.data(), &header, sizeof header);
    std::memcpy(image.data() + sizeof header, kPalette.data(), sizeof kPalette);
    uint8_t* colours = image.data() + sizeof header + sizeof kPalette;
    uint8_t* mask = colours + kSize * colourRow;
    for (int y = 0; y < kSize; ++y) {
        int row = kSize - 1 - y;  // bottom-up
        for (int x = 0; x < kSize; ++x) {
            Colour colour = PixelColour(resourceId, x, y);
            colours[row * colourRow + x / 2] |= x % 2 ? colour : colour << 4;
            if (colour == kClear) mask[row * maskRow + x / 8] |= 0x80 >> (x % 8);
        }
    }
    return image;
}

}  // namespace

ScopedIcon LoadTrayPicture(int ResourceId) {
    ScopedIcon icon(static_cast<HICON>(
        LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(ResourceId), IMAGE_ICON, kSize, kSize, 0)));
    if (icon) return icon;
    std::vector<uint8_t> image = PlaceholderIconImage(ResourceId);
    return ScopedIcon(CreateIconFromResourceEx(image.data(), static_cast<DWORD>(image.size()), TRUE, 0x00030000, kSize,
                                               kSize, LR_DEFAULTCOLOR));
}
