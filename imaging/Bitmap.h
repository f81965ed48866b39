#pragma once

#include <cstdint>
#include <stdexcept>
#include <vector>

// A decoded picture: rows top first, each pixel red, green, blue.
// Empty when width or height is 0.
struct Bitmap {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> pixels;
};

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
