#pragma once
// Reads back the JPEG files the encoder writes: their segments, and their
// pixels through libjpeg's decompressor.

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
