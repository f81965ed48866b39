#pragma once
// The screenshots that the sweep's tests leave for a sweep, and what they
// read back of its outputs.

#include "tests/support/BmpBuilder.h"

#include <cstdint>
#include <string>
#include <vector>

// A small 24-bit bitmap file of one colour.
std::string ScreenshotBmp(uint8_t red, uint8_t green, uint8_t blue);

// The game folder's bitmaps in the order the sweep's search meets them.
std::vector<std::string> SearchOrder(const std::string& folder);

std::vector<uint8_t> ReadBytes(const std::string& path);

// The colour at the middle of a JPEG file's picture.
Rgb MiddleColour(const std::string& path);

// Within what the JPEG encoding of a flat colour moves it.
bool NearlyEqual(const Rgb& a, const Rgb& b);
