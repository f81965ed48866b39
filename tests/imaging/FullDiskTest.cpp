// Run by run-on-full-disk.sh, which mounts a small file system of its own and
// names it in QUILLMERE_FULL_DISK.
#include "imaging/BitmapFile.h"

#include "imaging/JpegEncoder.h"
#include "tests/imaging/BmpBuilder.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

TEST(WriteJpegFileOnFullDiskTest, ShortWriteIsAStreamWriteErrorAndKeepsWhatWasStored) {
    const char* folder = std::getenv("QUILLMERE_FULL_DISK");
    ASSERT_NE(folder, nullptr);
    // Noise does not compress: far more bytes than the file system holds.
    uint32_t state = 12345;
    Bitmap noise = MakeBitmap(512, 512, [&](uint32_t, uint32_t) {
        state = state * 1103515245 + 12345;
        return Rgb{uint8_t(state >> 24), uint8_t(state >> 16), uint8_t(state >> 8)};
    });
    const size_t outputBytes = EncodeJpeg(noise, 100).size();

    std::string path = std::string(folder) + "\\shot1.jpg";
    try {
        WriteJpegFile(noise, path, 100);
        FAIL() << "no error";
    } catch (const ImagingError& error) {
        EXPECT_STREQ(error.what(), "Stream write error");
    }
    size_t stored = ReadWholeFile(path).size();
    EXPECT_GT(stored, 0u);
    EXPECT_LT(stored, outputBytes);
}

}  // namespace
