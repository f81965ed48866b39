#include "imaging/PictureStorage.h"

#include <cstddef>
#include <limits>
#include <new>
#include <vector>

namespace {

uint64_t PictureBytes(uint32_t width, uint32_t height) {
    return SaturatingMultiply(uint64_t{width} * height, 3);
}

}  // namespace

void CheckDeclaredPicture(uint32_t width, uint32_t height, uint64_t suppliedBytes, uint64_t pictureBytesPerByte,
                          const char* message) {
    uint64_t allowed =
        SaturatingAdd(SaturatingMultiply(suppliedBytes, pictureBytesPerByte), kUnsuppliedPictureBytes);
    if (PictureBytes(width, height) > allowed) throw PictureTooLargeError(message);
}

void SizePicture(Bitmap& bitmap, uint32_t width, uint32_t height, const char* message) {
    const uint64_t pictureBytes = PictureBytes(width, height);
    if (pictureBytes > std::numeric_limits<std::ptrdiff_t>::max()) {
        SetEmpty(bitmap);
        throw PictureTooLargeError(message);
    }
    // A larger picture needs a new block, and growing would hold on to the
    // old one until the new one is had: released first, the old one leaves
    // its room to the new one, which in a 32-bit process may find no other.
    if (pictureBytes > bitmap.pixels.capacity()) std::vector<uint8_t>().swap(bitmap.pixels);
    try {
        bitmap.pixels.resize(static_cast<size_t>(pictureBytes));
    } catch (const std::bad_alloc&) {
        SetEmpty(bitmap);
        throw OutOfMemoryError("Not enough memory for the picture");
    }
    bitmap.width = width;
    bitmap.height = height;
}

void SetEmpty(Bitmap& bitmap) {
    bitmap.pixels.clear();
    bitmap.width = 0;
    bitmap.height = 0;
}
