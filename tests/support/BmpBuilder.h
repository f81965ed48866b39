#pragma once
// Builds bitmap files for the tests, field by field, so that each test says
// exactly which bytes it decodes.

#include "imaging/Bitmap.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

using Rgb = std::array<uint8_t, 3>;

struct BmpFile {
    uint32_t headerSize = 40;  // 12 is the core header
    int32_t width = 0;
    int32_t height = 0;  // negative: top row first
    uint16_t planes = 1;
    uint16_t bitsPerPixel = 24;
    uint32_t compression = 0;
    uint32_t pixelArraySize = 0;
    uint32_t coloursUsed = 0;
    std::vector<Rgb> colourTable;  // stored blue, green, red (and a zero after an info header)
    // After a 40-byte header, or at offset 40 of a longer one.
    std::optional<std::array<uint32_t, 3>> masks;
    std::vector<uint8_t> pixelArray;
};

std::vector<uint8_t> BuildBmp(const BmpFile& file);

// Rows of pixel values (table indexes, or the pixel's bits: 0xRRGGBB at 24
// bits, 0xXXRRGGBB at 32) in file order, each padded to 4 bytes.
std::vector<uint8_t> PackRows(const std::vector<std::vector<uint32_t>>& rows, unsigned bitsPerPixel);

// A picture given top row first.
Bitmap MakeBitmap(uint32_t width, uint32_t height, const std::vector<Rgb>& topFirst);

// A picture whose pixels are produced by colourAt(x, y), y counted from the top.
template <class ColourAt>
Bitmap MakeBitmap(uint32_t width, uint32_t height, ColourAt colourAt) {
    std::vector<Rgb> pixels;
    pixels.reserve(size_t{width} * height);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) pixels.push_back(colourAt(x, y));
    return MakeBitmap(width, height, pixels);
}

// A 24-bit bottom-up file of the picture, and its fields.
std::vector<uint8_t> BuildBmp24(const Bitmap& picture, bool topDown = false);
BmpFile Bmp24Fields(const Bitmap& picture, bool topDown = false);

std::string ToString(const std::vector<uint8_t>& bytes);
std::vector<uint8_t> ToBytes(const std::string& text);
