#pragma once
// One small bitmap file per format the decoder reads, with the picture it
// holds. Shared by the unit tests and the fuzzers' seed corpus.

#include "imaging/Bitmap.h"

#include <string>
#include <vector>

struct BitmapFixture {
    std::string name;
    std::vector<uint8_t> bytes;
    Bitmap picture;
};

std::vector<BitmapFixture> AllBitmapFixtures();
