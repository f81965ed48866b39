#pragma once
// Builds PNG files for the tests with zlib, so that each test says which kind
// of PNG it decodes: colour type, bit depth, interlacing, tRNS and extra
// chunks.

#include "imaging/Bitmap.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

enum class PngKind : uint8_t { Grey = 0, Rgb = 2, Palette = 3, GreyAlpha = 4, Rgba = 6 };

struct PngChunk {
    std::string type;  // four letters
    std::vector<uint8_t> data;
};

struct PngOptions {
    PngKind kind = PngKind::Rgb;
    unsigned bitDepth = 8;
    bool interlaced = false;  // Adam7
    // A tRNS chunk: a palette's entries each with another alpha, or the
    // first pixel's grey or colour made transparent.
    bool transparency = false;
    // The low byte of every 16-bit sample, whose high byte is the colour's;
    // by default the colour again (colour * 257), which scales back to it.
    std::optional<uint8_t> lowByte;
    std::vector<PngChunk> chunksBeforeData;  // after IHDR (and PLTE, tRNS)
    std::vector<PngChunk> chunksAfterData;   // before IEND
};

// The picture as a PNG file of that kind. Grey kinds take the red value of
// each pixel and keep its top bitDepth bits; a palette holds each distinct
// colour once, in the order the pixels first show them (at most 2^bitDepth).
// Alpha samples are a pattern that decoders must drop.
std::vector<uint8_t> BuildPng(const Bitmap& picture, const PngOptions& options = {});

// A PNG file from its parts: the IHDR fields, the rows as stored (each with
// its filter byte) compressed into one IDAT chunk, and the chunks before it.
struct PngHeader {
    uint32_t width = 0;
    uint32_t height = 0;
    uint8_t bitDepth = 8;
    PngKind kind = PngKind::Rgb;
    bool interlaced = false;
};
std::vector<uint8_t> AssemblePng(const PngHeader& header, const std::vector<uint8_t>& storedRows,
                                 const std::vector<PngChunk>& chunksBeforeData = {});

// A chunk with its length and CRC, as it stands in a file.
std::vector<uint8_t> ChunkBytes(const PngChunk& chunk);

// Where the first chunk of that type starts in a PNG file (at its length
// field); the file's size when there is none.
size_t FindChunk(const std::vector<uint8_t>& png, const std::string& type);
