#pragma once
// One small PNG file of each kind the decoder reads (colour type, bit depth,
// tRNS, Adam7), with the picture it holds. Shared by the unit tests and the
// fuzzers' seed corpus.

#include "imaging/Bitmap.h"
#include "tests/support/PngBuilder.h"

#include <string>
#include <vector>

struct PngFixture {
    std::string name;
    PngOptions options;
    std::vector<uint8_t> bytes;
    Bitmap picture;
};

std::vector<PngFixture> AllPngFixtures();
