#include "imaging/PictureStorage.h"

#include <cstddef>
#include <exception>
#include <limits>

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
    try {
        // Growing past the capacity would copy the old picture first.
        if (pictureBytes > bitmap.pixels.capacity()) bitmap.pixels.clear();
        bitmap.pixels.resize(static_cast<size_t>(pictureBytes));
    } catch (const std::exception&) {  // bad_alloc or length_error
        SetEmpty(bitmap);
        throw PictureTooLargeError(message);
    }
    bitmap.width = width;
    bitmap.height = height;
}

void SetEmpty(Bitmap& bitmap) {
    bitmap.pixels.clear();
    bitmap.width = 0;
    bitmap.height = 0;
}
