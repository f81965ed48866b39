// Run by run-on-full-disk.sh, which mounts a small file system of its own and
// names it in QUILLMERE_FULL_DISK.
#include "imaging/PictureFiles.h"

#include "tests/support/BmpBuilder.h"
#include "tests/support/ErrorOf.h"
#include "tests/support/ImagingFiles.h"
#include "tests/support/ImagingInMemory.h"
#include "tests/support/TempDir.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// Noise does not compress: far more bytes than the file system holds.
Bitmap Noise() {
    uint32_t state = 12345;
    return MakeBitmap(512, 512, [&](uint32_t, uint32_t) {
        state = state * 1103515245 + 12345;
        return Rgb{uint8_t(state >> 24), uint8_t(state >> 16), uint8_t(state >> 8)};
    });
}

std::string OnTheFullDisk(const std::string& name) {
    const char* folder = std::getenv("QUILLMERE_FULL_DISK");
    return folder ? std::string(folder) + "\\" + name : std::string();
}

// The sweep's writer leaves no cut-short JPEG, and tells a full disk from a
// bad picture: the sweep stops at the first, since every later output would
// fail too.
TEST(WriteJpegFileOnFullDiskTest, ShortWriteIsAnOutputFileErrorAndDeletesWhatWasStored) {
    std::string path = OnTheFullDisk("shot2.jpg");
    ASSERT_FALSE(path.empty());
    ConversionBuffers buffers;
    std::string error = "no output file error";
    try {
        WriteJpegFile(Noise(), path, 100, buffers);
    } catch (const OutputFileError& raised) {
        error = raised.what();
    }
    EXPECT_EQ(error, "Stream write error");
    EXPECT_FALSE(FileExists(path));
}

}  // namespace
