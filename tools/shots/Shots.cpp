/*
 * Paints a synthetic scene into a top-down BGR buffer and encodes such buffers as BMP or PNG bytes
 * in memory. MakeShot computes each pixel from its position and the seed alone, using integer
 * arithmetic. Both encoders append to a string through the byte-order helpers: little-endian for
 * BMP, big-endian for PNG. The PNG path also compresses its rows and wraps each part in a
 * checksummed chunk.
 */
#include "tools/shots/Shots.h"

#include <zlib.h>

#include <stdexcept>

namespace shots {

namespace {

std::uint8_t Clamp(int value) { return static_cast<std::uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value); }

// Rounds towards minus infinity where plain division rounds towards zero: FloorDiv(-1, 4) is -1,
// not 0. The divisor must be positive.
int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// Linear step between two values: Blend(20, 170, 30, 60) gives 20 + 150 * 30 / 60 = 95. A step
// count of zero is treated as one to avoid dividing by zero.
int Blend(int from, int to, int step, int steps) { return from + (to - from) * step / (steps > 0 ? steps : 1); }

// A small integer hash: noise that is the same on every run and system.
unsigned Hash(unsigned x, unsigned y, unsigned seed) {
    // Unsigned overflow wraps by definition, which keeps the result repeatable.
    unsigned h = x * 0x9E3779B1u ^ y * 0x85EBCA77u ^ seed * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return h;
}

void PutLe(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

void PutBe32(std::string& out, std::uint32_t value) {
    for (int i = 3; i >= 0; --i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Bitwise reflected CRC-32 over the bytes from the given offset to the end, as PNG chunks require.
std::uint32_t Crc32(const std::string& bytes, std::size_t from) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = from; i < bytes.size(); ++i) {
        crc ^= static_cast<unsigned char>(bytes[i]);
        // The mask is all ones when the low bit is set and zero otherwise, so the polynomial is
        // applied without a branch.
        for (int bit = 0; bit < 8; ++bit) crc = crc >> 1 ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

void PutChunk(std::string& out, const char* type, const std::string& data) {
    PutBe32(out, static_cast<std::uint32_t>(data.size()));
    // The checksum covers type and data but not the length, so its start is marked after the
    // length is written.
    const std::size_t typeAt = out.size();
    out += type;
    out += data;
    PutBe32(out, Crc32(out, typeAt));
}

std::string DefaultLevelZlib(const std::string& data) {
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::string out(size, '\0');
    // On entry size is the buffer's capacity; on return it is the number of bytes used, and the
    // resize below drops the rest.
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
                  static_cast<uLong>(data.size()), Z_DEFAULT_COMPRESSION) != Z_OK)
        throw std::runtime_error("compress2 failed");
    out.resize(size);
    return out;
}

}  // namespace

Picture MakeShot(int width, int height, unsigned seed) {
    // Both sides may be zero, giving an empty picture, but one zero side alone is refused.
    if (width < 0 || height < 0 || (width > 0) != (height > 0)) throw std::invalid_argument("bad picture size");
    Picture picture{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 3)};
    const int horizon = height * 3 / 5;
    // Places the sun between 20 and 79 percent of the width. Seed 2 gives 20 + 74 % 60 = 34, so x
    // is 108 in a picture 320 wide.
    const int sunX = width * static_cast<int>(20 + seed * 37 % 60) / 100;
    const int sunY = horizon / 3;
    const int sunRadius = (width < height ? width : height) / 10 + 1;
    // Below 12 rows height / 12 is zero, so hudTop equals the height and no HUD block is drawn.
    const int hudTop = height - height / 12;
    // Ranges from -32 to 31; seed 1 gives 53 - 32 = 21.
    const int tint = static_cast<int>(seed * 53 % 64) - 32;

    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = &picture.bgr[static_cast<std::size_t>(y) * width * 3];
        for (int x = 0; x < width; ++x) {
            int r, g, b;
            if (y < horizon) {
                r = Blend(20, 170, y, horizon);
                g = Blend(40, 200, y, horizon);
                b = Blend(120 + tint, 255, y, horizon);
                long dx = x - sunX, dy = y - sunY;
                if (dx * dx + dy * dy <= static_cast<long>(sunRadius) * sunRadius) r = 255, g = 230, b = 120;
            } else {
                int depth = y - horizon, span = height - horizon;
                r = Blend(110, 60, depth, span) + tint / 2;
                g = Blend(90, 45, depth, span);
                b = Blend(60, 30, depth, span);
                // Floor tiles in perspective, vanishing at the horizon's middle.
                int tileRow = 4 * height / (depth + 4);
                // Left of the middle the numerator is negative. Truncating division would merge
                // the columns on either side of the centre into one double-width tile.
                int tileColumn = FloorDiv((x - width / 2) * 4, depth + 4);
                if ((tileRow + tileColumn) % 2 == 0) r -= 12, g -= 12, b -= 8;
            }
            if (y >= hudTop && x < width / 4) r = 200, g = 30, b = 30;
            // Noise runs from -4 to 4 and can push a channel out of byte range, hence the Clamp
            // calls below.
            int noise = static_cast<int>(Hash(x, y, seed) % 9) - 4;
            row[3 * x] = Clamp(b + noise);
            row[3 * x + 1] = Clamp(g + noise);
            row[3 * x + 2] = Clamp(r + noise);
        }
    }
    return picture;
}

std::string BmpFile(const Picture& picture) {
    if (picture.width == 0 || picture.height == 0) return {};
    // Rounds the row up to a multiple of 4: width 5 needs 15 bytes and gets a stride of 16, so one
    // padding byte.
    const std::uint32_t stride = (static_cast<std::uint32_t>(picture.width) * 3 + 3) & ~3u;
    const std::uint32_t imageSize = stride * picture.height;
    const std::uint32_t headersSize = 14 + 40;
    std::string out;
    out.reserve(headersSize + imageSize);
    out += "BM";
    PutLe(out, headersSize + imageSize, 4);
    PutLe(out, 0, 4);  // reserved
    PutLe(out, headersSize, 4);
    PutLe(out, 40, 4);
    PutLe(out, picture.width, 4);
    PutLe(out, picture.height, 4);  // positive: bottom-up
    PutLe(out, 1, 2);               // planes
    PutLe(out, 24, 2);
    PutLe(out, 0, 4);  // BI_RGB
    PutLe(out, imageSize, 4);
    PutLe(out, 2835, 4);  // 72 dpi
    PutLe(out, 2835, 4);
    PutLe(out, 0, 4);
    PutLe(out, 0, 4);
    const std::size_t rowBytes = static_cast<std::size_t>(picture.width) * 3;
    // The picture is stored top-down, so rows are written last to first.
    for (int y = picture.height - 1; y >= 0; --y) {
        out.append(reinterpret_cast<const char*>(&picture.bgr[y * rowBytes]), rowBytes);
        out.append(stride - rowBytes, '\0');
    }
    return out;
}

std::string PngFile(const Picture& picture) {
    if (picture.width == 0 || picture.height == 0) return {};
    std::string header;
    PutBe32(header, static_cast<std::uint32_t>(picture.width));
    PutBe32(header, static_cast<std::uint32_t>(picture.height));
    // The explicit length keeps the zero bytes, at which a plain C string would end.
    header += std::string("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA, deflate, adaptive filters, not interlaced
    const std::size_t rowBytes = static_cast<std::size_t>(picture.width) * 3;
    std::string rows;
    // Each row takes four bytes per pixel plus one leading filter byte.
    rows.reserve((static_cast<std::size_t>(picture.width) * 4 + 1) * picture.height);
    for (int y = 0; y < picture.height; ++y) {
        rows.push_back('\0');  // filter type None
        const std::uint8_t* bgr = &picture.bgr[y * rowBytes];
        for (std::size_t x = 0; x < rowBytes; x += 3) {
            rows.push_back(static_cast<char>(bgr[x + 2]));
            rows.push_back(static_cast<char>(bgr[x + 1]));
            rows.push_back(static_cast<char>(bgr[x]));
            rows.push_back(static_cast<char>(0xFF));
        }
    }
    std::string out = "\x89PNG\r\n\x1a\n";
    PutChunk(out, "IHDR", header);
    PutChunk(out, "IDAT", DefaultLevelZlib(rows));
    PutChunk(out, "IEND", {});
    return out;
}

}  // namespace shots
