#pragma once
// What the decoders share about a decoded picture's storage: the size guard
// that comes before it and its reuse from one picture to the next.

#include "imaging/Bitmap.h"

#include <cstdint>
#include <limits>

// So that a few bytes cannot demand gigabytes, a declared picture may be at
// most this much larger than the most that the bytes left in the source could
// fill.
inline constexpr uint64_t kUnsuppliedPictureBytes = uint64_t{64} << 20;

// Size arithmetic on declared sizes, which stops at the largest value.
inline uint64_t SaturatingMultiply(uint64_t a, uint64_t b) {
    if (a != 0 && b > std::numeric_limits<uint64_t>::max() / a) return std::numeric_limits<uint64_t>::max();
    return a * b;
}

inline uint64_t SaturatingAdd(uint64_t a, uint64_t b) {
    return b > std::numeric_limits<uint64_t>::max() - a ? std::numeric_limits<uint64_t>::max() : a + b;
}

// Raises PictureTooLargeError(message) when a picture of width x height needs
// more bytes than suppliedBytes, each filling at most pictureBytesPerByte
// bytes of the picture, and kUnsuppliedPictureBytes could fill.
void CheckDeclaredPicture(uint32_t width, uint32_t height, uint64_t suppliedBytes, uint64_t pictureBytesPerByte,
                          const char* message);

// Gives bitmap a picture of width x height whose pixels are whatever its
// storage held, reusing that storage when it is large enough; otherwise the
// old storage is released before the new one is allocated. A picture larger
// than one block of memory may be raises PictureTooLargeError(message), one
// whose storage cannot be had now OutOfMemoryError; both leave bitmap empty.
void SizePicture(Bitmap& bitmap, uint32_t width, uint32_t height, const char* message);

// No picture, keeping the storage for the next.
void SetEmpty(Bitmap& bitmap);
