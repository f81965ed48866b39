/*
 * Turns the fields of a BmpFile into the bytes of a bitmap file, and pictures into such fields.
 * BuildBmp writes the fields as they are given, without checking that they agree, so a test can
 * describe a malformed file; only the file size and the pixel offset are computed. PackRows
 * produces the pixel array, and Bmp24Fields and BuildBmp24 join the two for a 24-bit file of a
 * whole picture.
 */
#include "tests/support/BmpBuilder.h"

#include <stdexcept>

namespace {

// Writes the low byte first and drops anything above 16 bits.
void Put16(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

}  // namespace

std::vector<uint8_t> BuildBmp(const BmpFile& file) {
    std::vector<uint8_t> header;
    Put32(header, file.headerSize);
    if (file.headerSize == 12) {
        Put16(header, static_cast<uint32_t>(file.width));
        Put16(header, static_cast<uint32_t>(file.height));
        Put16(header, file.planes);
        Put16(header, file.bitsPerPixel);
    } else {
        Put32(header, static_cast<uint32_t>(file.width));
        // A negative height is stored in two's complement: -2 becomes FE FF FF FF.
        Put32(header, static_cast<uint32_t>(file.height));
        Put16(header, file.planes);
        Put16(header, file.bitsPerPixel);
        Put32(header, file.compression);
        Put32(header, file.pixelArraySize);
        Put32(header, 2835);  // 72 dpi
        Put32(header, 2835);
        Put32(header, file.coloursUsed);
        Put32(header, 0);
        // The fields written so far fill exactly 40 bytes, so the masks land at offset 40 inside
        // the longer header. The resize below fills the rest with zeros, or cuts the fields off
        // when the size is below 40.
        if (file.headerSize > 40 && file.masks) {
            for (uint32_t mask : *file.masks) Put32(header, mask);
        }
        // An absurd size is written as it is, over a 40-byte header.
        if (file.headerSize <= 1024) header.resize(file.headerSize, 0);
        // With a 40-byte header the masks come after it, so they must be added after the resize,
        // which would otherwise cut them off.
        if (file.headerSize == 40 && file.masks) {
            for (uint32_t mask : *file.masks) Put32(header, mask);
        }
    }
    for (const Rgb& entry : file.colourTable) {
        header.insert(header.end(), {entry[2], entry[1], entry[0]});
        if (file.headerSize != 12) header.push_back(0);
    }

    std::vector<uint8_t> bytes{'B', 'M'};
    Put32(bytes, static_cast<uint32_t>(14 + header.size() + file.pixelArray.size()));
    Put32(bytes, 0);
    // The pixel offset counts the 14-byte file header, the info header, any masks and the colour
    // table. With a 40-byte header and two table entries that is 14 + 40 + 8 = 62.
    Put32(bytes, static_cast<uint32_t>(14 + header.size()));
    bytes.insert(bytes.end(), header.begin(), header.end());
    bytes.insert(bytes.end(), file.pixelArray.begin(), file.pixelArray.end());
    return bytes;
}

std::vector<uint8_t> PackRows(const std::vector<std::vector<uint32_t>>& rows, unsigned bitsPerPixel) {
    std::vector<uint8_t> out;
    for (const auto& row : rows) {
        size_t start = out.size();
        if (bitsPerPixel < 8) {
            unsigned perByte = 8 / bitsPerPixel;
            for (size_t x = 0; x < row.size(); ++x) {
                if (x % perByte == 0) out.push_back(0);
                // The leftmost pixel takes the highest bits: at 4 bits the shifts are 4, then 0. A
                // value must fit its bit count, or it spills into the pixel to its left.
                out.back() |= static_cast<uint8_t>(row[x] << (8 - bitsPerPixel * (x % perByte + 1)));
            }
        } else {
            for (uint32_t value : row) {
                // Low byte first, so 0xRRGGBB is stored as blue, green, red.
                for (unsigned byte = 0; byte < bitsPerPixel / 8; ++byte) out.push_back(static_cast<uint8_t>(value >> (8 * byte)));
            }
        }
        while ((out.size() - start) % 4 != 0) out.push_back(0);
    }
    return out;
}

// Throws when the list does not have width * height entries, which catches a miscounted
// expectation in a test. The result is three bytes per pixel, red first, without row padding.
Bitmap MakeBitmap(uint32_t width, uint32_t height, const std::vector<Rgb>& topFirst) {
    if (topFirst.size() != size_t{width} * height) throw std::logic_error("picture size");
    Bitmap bitmap{width, height, {}};
    bitmap.pixels.reserve(topFirst.size() * 3);
    for (const Rgb& pixel : topFirst) bitmap.pixels.insert(bitmap.pixels.end(), pixel.begin(), pixel.end());
    return bitmap;
}

std::vector<uint8_t> BuildBmp24(const Bitmap& picture, bool topDown) { return BuildBmp(Bmp24Fields(picture, topDown)); }

// Returns the fields rather than the bytes, so a caller can alter some of them before BuildBmp.
BmpFile Bmp24Fields(const Bitmap& picture, bool topDown) {
    std::vector<std::vector<uint32_t>> rows;
    for (uint32_t i = 0; i < picture.height; ++i) {
        // Picks the picture row that comes i-th in the file: bottom-up with a height of 3, the
        // order is 2, 1, 0.
        uint32_t y = topDown ? i : picture.height - 1 - i;
        std::vector<uint32_t>& row = rows.emplace_back();
        for (uint32_t x = 0; x < picture.width; ++x) {
            const uint8_t* p = &picture.pixels[(size_t{y} * picture.width + x) * 3];
            row.push_back(uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2]);
        }
    }
    BmpFile file;
    file.width = static_cast<int32_t>(picture.width);
    file.height = topDown ? -static_cast<int32_t>(picture.height) : static_cast<int32_t>(picture.height);
    file.pixelArray = PackRows(rows, 24);
    return file;
}

std::string ToString(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

std::vector<uint8_t> ToBytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }
