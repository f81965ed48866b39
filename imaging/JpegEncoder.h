#pragma once

#include "imaging/Bitmap.h"

#include <cstdint>
#include <span>
#include <vector>

// Encodes the bitmap as one baseline JFIF file with libjpeg's defaults, the
// floating-point DCT and quality 0..100 (0 counts as 1), into buffer, which is
// reused and grows when an output needs more: a run of pictures then pays for
// fresh pages only once. Returns the part of buffer that holds the file, valid
// until buffer changes; an empty bitmap gives no bytes. Failures are
// ImagingError "JPEG error #<libjpeg's message code>", a PictureTooLargeError
// for a picture wider or taller than JPEG allows, an OutOfMemoryError when
// libjpeg's memory or the buffer's growth cannot be had.
std::span<const uint8_t> EncodeJpeg(const Bitmap& bitmap, int quality, std::vector<uint8_t>& buffer);

// The most bytes EncodeJpeg's output of a width x height picture can take,
// at any quality: libjpeg-turbo's own worst case for its 2x2-sampled colour,
// 3 bytes a pixel over whole 16x16 units, and room for the headers.
uint64_t LargestJpegBytes(uint32_t width, uint32_t height);
