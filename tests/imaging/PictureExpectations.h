#pragma once
// The decoder suites' comparison of a decoded picture with the expected one,
// pixel by pixel, so that a failure names the pixel.

#include "imaging/Bitmap.h"
#include "tests/support/BmpBuilder.h"

#include <gtest/gtest.h>

inline void ExpectSamePicture(const Bitmap& actual, const Bitmap& expected) {
    ASSERT_EQ(actual.width, expected.width);
    ASSERT_EQ(actual.height, expected.height);
    ASSERT_EQ(actual.pixels.size(), expected.pixels.size());
    for (size_t i = 0; i < expected.pixels.size(); i += 3) {
        size_t pixel = i / 3;
        EXPECT_EQ(Rgb({actual.pixels[i], actual.pixels[i + 1], actual.pixels[i + 2]}),
                  Rgb({expected.pixels[i], expected.pixels[i + 1], expected.pixels[i + 2]}))
            << "x " << pixel % expected.width << ", y " << pixel / expected.width << " from the top";
    }
}
