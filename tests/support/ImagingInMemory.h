#pragma once
// The decoders' and the encoder's convenience for tests and fuzzers: bytes in
// memory in, a picture or a JPEG file of its own out. No windows.h, so this
// also builds natively.

#include "imaging/Bitmap.h"
#include "imaging/BitmapDecoder.h"
#include "imaging/ByteSource.h"
#include "imaging/JpegEncoder.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

class MemoryByteSource final : public ByteSource {
public:
    explicit MemoryByteSource(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    size_t Read(uint8_t* buffer, size_t count) override {
        size_t copied = std::min(count, bytes_.size());
        if (copied > 0) std::memcpy(buffer, bytes_.data(), copied);
        bytes_ = bytes_.subspan(copied);
        return copied;
    }

    uint64_t Remaining() const override { return bytes_.size(); }

private:
    std::span<const uint8_t> bytes_;
};

// DecodeBitmap into a picture of its own.
inline Bitmap DecodeBitmap(ByteSource& source) {
    Bitmap bitmap;
    DecodeBitmap(source, bitmap);
    return bitmap;
}

// The whole JPEG file in a buffer of its own.
inline std::vector<uint8_t> EncodeJpeg(const Bitmap& bitmap, int quality) {
    std::vector<uint8_t> buffer;
    buffer.resize(EncodeJpeg(bitmap, quality, buffer).size());
    return buffer;
}
