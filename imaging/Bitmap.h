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

// The picture is larger than the program takes: its declared size is over
// the decoder's guard, or it is wider or taller than JPEG allows.
class PictureTooLargeError : public ImagingError {
public:
    using ImagingError::ImagingError;
};
