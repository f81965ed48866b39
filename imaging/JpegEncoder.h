#pragma once

#include "imaging/Bitmap.h"

#include <cstdint>
#include <span>
#include <vector>

struct jpeg_compress_struct;

// Encodes the bitmap as one baseline JFIF file with libjpeg's defaults, the
// floating-point DCT and quality 0..100 (0 counts as 1). An empty bitmap gives
// no bytes. Failures are ImagingError "JPEG error #<libjpeg's message code>".
std::vector<uint8_t> EncodeJpeg(const Bitmap& bitmap, int quality);

// The same into buffer, which is reused and grows when an output needs more:
// a run of pictures then pays for fresh pages only once. Returns the part of
// buffer that holds the file, valid until buffer changes.
std::span<const uint8_t> EncodeJpeg(const Bitmap& bitmap, int quality, std::vector<uint8_t>& buffer);

// The compressor's settings for a screenshot of width x height red, green,
// blue pixels: libjpeg's defaults, the floating-point DCT, quality with
// baseline tables. For a compressor made with jpeg_create_compress.
void ApplyScreenshotSettings(jpeg_compress_struct& cinfo, uint32_t width, uint32_t height, int quality);
