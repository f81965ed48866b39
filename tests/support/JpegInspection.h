#pragma once
// Reads back the JPEG files the encoder writes: their segments, and their
// pixels through libjpeg's decompressor.

#include "imaging/Bitmap.h"

#include <cstdint>
#include <vector>

struct JpegSegment {
    uint8_t marker = 0;         // the byte after FF; 0 for the entropy-coded data
    std::vector<uint8_t> body;  // after the length field
    uint32_t length = 0;        // the length field, 0 where there is none
};

// Every segment in file order, from start of image to end of image. Throws
// std::runtime_error when the bytes are not laid out as segments.
std::vector<JpegSegment> ParseSegments(const std::vector<uint8_t>& jpeg);

struct DecodedJpeg {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> rgb;  // rows top first
};

// Throws std::runtime_error with libjpeg's message code on failure.
DecodedJpeg DecodeJpeg(const std::vector<uint8_t>& jpeg);

enum class Dct { Float, IntegerSlow, IntegerFast };

// libjpeg's own compression of the picture into its memory destination: its
// defaults, the given DCT, quality with baseline tables. Set up here on its
// own, as a reference the encoder is held against.
std::vector<uint8_t> CompressWithLibjpeg(const Bitmap& picture, int quality, Dct dct);

// The entropy-coded data of a JPEG file.
std::vector<uint8_t> ScanData(const std::vector<uint8_t>& jpeg);
