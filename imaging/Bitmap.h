#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <vector>

// A decoded picture: rows top first, each pixel red, green, blue.
// Empty when width or height is 0.
struct Bitmap {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> pixels;
};

// Told a picture's width and height by its decoder once the header has
// passed the size guard, before any storage for the pixels is had: a caller
// may wait there for the memory, or release the storage of the picture being
// decoded. What it throws ends the decoding.
using PictureSizeHook = std::function<void(uint32_t width, uint32_t height)>;

// Reading or writing a picture failed; what() is the message.
class ImagingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A picture declared larger than its file could fill, past the size guard of
// the decoders, or larger than one block of memory may be, or wider or
// taller than JPEG allows.
class PictureTooLargeError : public ImagingError {
public:
    using ImagingError::ImagingError;
};

// The memory that decoding or encoding a picture needed could not be had
// now; with more memory free, the same file may convert.
class OutOfMemoryError : public ImagingError {
public:
    using ImagingError::ImagingError;
};
