#pragma once
// The encoder alone and one conversion, with the parts a conversion is made of.

#include "imaging/Bitmap.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The quality the program uses at its default compression of 25.
inline constexpr int kQuality = 75;

// One generated screenshot: its bitmap file on disk and in memory, and its
// decoded picture.
struct Screenshot {
    int width = 0;
    int height = 0;
    std::string bmpBytes;
    std::string bmpPath;
    Bitmap bitmap;

    double MegaPixels() const { return static_cast<double>(width) * height / 1e6; }
    uint64_t PixelBytes() const { return uint64_t{3} * width * height; }
    std::string Name() const { return std::to_string(width) + "x" + std::to_string(height); }
};

Screenshot MakeScreenshot(int width, int height, const std::string& folder);
// Frees the bytes and the picture, leaving the file. Wine starts a process by
// forking the one that starts it, so every start of cjpeg.exe takes longer
// the more memory the bench holds.
void DropFromMemory(Screenshot& shot);

// Milliseconds, each the median of its runs. The encoder and the conversion
// run by turns, and each conversion is divided by the encoder run before it.
struct ConversionFigures {
    size_t jpegBytes = 0;
    double encoder = 0;     // EncodeJpeg alone, into a buffer that earlier runs grew, as a sweep's
    double conversion = 0;  // ReadBitmapFile + WriteJpegFile
    std::vector<double> conversionPerEncoder;
    std::string conversionOutput;
};

ConversionFigures MeasureConversion(const Screenshot& shot, const std::string& folder, int repetitions);
// Each time the median of its rounds; the ratios of every round together.
ConversionFigures MedianOfRounds(const std::vector<ConversionFigures>& rounds);
