// The sweep's file work on its own, with names as a listing gave them.

#include "sweep/SweepFiles.h"

#include "tests/imaging/BmpBuilder.h"
#include "tests/support/TempDir.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string Screenshot() {
    return ToString(BuildBmp24(MakeBitmap(16, 8, [](uint32_t x, uint32_t) { return Rgb{uint8_t(x * 9), 40, 90}; })));
}

// Another program (another copy of Quillmere, say) took a listed screenshot
// away before the sweep came to it: it is skipped, and the sweep goes on.
TEST(SweepFiles, ScreenshotGoneSinceTheListingIsSkipped) {
    for (bool moving : {false, true}) {
        TempDir game, target;
        std::string picture = Screenshot();
        game.write("shot0001.bmp", picture);
        const std::vector<std::string> listed = {"shot0000.bmp", "shot0001.bmp"};
        if (moving) {
            EXPECT_NO_THROW(MoveScreenshots(game.path(), listed, target.path()));
            EXPECT_EQ(ReadWholeFile(target.file("shot1.bmp")), picture);
        } else {
            EXPECT_NO_THROW(ConvertScreenshots(game.path(), listed, target.path(), 75));
            EXPECT_TRUE(FileExists(target.file("shot1.jpg")));
        }
        EXPECT_FALSE(FileExists(game.file("shot0001.bmp"))) << moving;
        EXPECT_FALSE(FileExists(target.file("shot2.jpg")) || FileExists(target.file("shot2.bmp"))) << moving;
    }
}

}  // namespace
