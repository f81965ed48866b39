#pragma once
// The picture sizes that fuzz inputs declare in their headers, read before
// decoding, so that the targets can skip pictures above a few megapixels:
// decoding them only slows the search down, and the guard that refuses
// larger ones has tests of its own.

#include <cstddef>
#include <cstdint>

inline constexpr uint64_t kMaxFuzzPixels = uint64_t{4} << 20;

// A bitmap's width times height (0 when the header is too short to say).
inline uint64_t DeclaredBitmapPixels(const uint8_t* data, size_t size) {
    auto u16 = [&](size_t at) { return uint32_t{data[at]} | uint32_t{data[at + 1]} << 8; };
    auto i32 = [&](size_t at) { return static_cast<int32_t>(u16(at) | u16(at + 2) << 16); };
    if (size < 26) return 0;
    if (u16(14) == 12 && u16(16) == 0) return uint64_t{u16(18)} * u16(20);
    const int64_t height = i32(22);
    return static_cast<uint64_t>(static_cast<uint32_t>(i32(18))) * static_cast<uint64_t>(height < 0 ? -height : height);
}

// A PNG file's IHDR width times height (0 when the file is too short to say).
inline uint64_t DeclaredPngPixels(const uint8_t* data, size_t size) {
    auto u32 = [&](size_t at) {
        return uint32_t{data[at]} << 24 | uint32_t{data[at + 1]} << 16 | uint32_t{data[at + 2]} << 8 | data[at + 3];
    };
    return size < 24 ? 0 : uint64_t{u32(16)} * u32(20);
}
