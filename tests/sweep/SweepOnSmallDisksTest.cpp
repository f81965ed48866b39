// Run by run-on-small-disks.sh, which mounts two small file systems of its
// own and names them in QUILLMERE_FULL_DISK and QUILLMERE_READ_ONLY_DISK.
#include "sweep/SweepFiles.h"

#include "imaging/BitmapFile.h"
#include "tests/support/BmpBuilder.h"
#include "tests/support/TempDir.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::string Disk(const char* variable) {
    const char* folder = std::getenv(variable);
    return folder ? folder : "";
}

std::string Small(uint8_t red) {
    return ToString(BuildBmp24(MakeBitmap(8, 8, [&](uint32_t, uint32_t) { return Rgb{red, 1, 2}; })));
}

// Noise does not compress: its JPEG and its copy are each larger than the
// full disk.
std::string Noise() {
    uint32_t state = 12345;
    return ToString(BuildBmp24(MakeBitmap(512, 512, [&](uint32_t, uint32_t) {
        state = state * 1103515245 + 12345;
        return Rgb{uint8_t(state >> 24), uint8_t(state >> 16), uint8_t(state >> 8)};
    })));
}

// The disk fills up at the second screenshot while the third would still
// fit: the output side's failure ends the sweep there, and the screenshots
// from the failing one on stay as they are.
TEST(SweepOnSmallDisks, FullDiskEndsTheSweepThoughALaterOutputWouldFit) {
    const std::string full = Disk("QUILLMERE_FULL_DISK");
    ASSERT_FALSE(full.empty());
    for (bool moving : {false, true}) {
        TempDir game;
        const std::string noise = Noise(), later = Small(3);
        game.write("shot0000.bmp", Small(1));
        game.write("shot0001.bmp", noise);
        game.write("shot0002.bmp", later);
        const std::vector<Screenshot> screenshots = {
            {game.path(), L"shot0000.bmp"}, {game.path(), L"shot0001.bmp"}, {game.path(), L"shot0002.bmp"}};
        SweepRun run;

        if (moving) {
            EXPECT_THROW(MoveScreenshots(screenshots, full, run), OutputFileError);
        } else {
            EXPECT_THROW(ConvertScreenshots(screenshots, full, 100, run), OutputFileError);
        }

        EXPECT_EQ(run.report.done, 1) << moving;
        EXPECT_TRUE(run.report.stayed.empty()) << moving;
        const std::string output = moving ? "shot1.bmp" : "shot1.jpg";
        EXPECT_EQ(SortedNames(full), std::vector<std::string>{output}) << moving;
        EXPECT_EQ(ReadWholeFile(game.file("shot0001.bmp")), noise);
        EXPECT_EQ(ReadWholeFile(game.file("shot0002.bmp")), later);
        DeleteFileA((full + "\\" + output).c_str());
    }
}

// On a read-only mount Wine's DeleteFileA reports success and the file
// stays: such a source is undeletable, and its output is taken back, so a
// later sweep adds no second copy.
TEST(SweepOnSmallDisks, SourceThatADeleteReportedGoneButStayedKeepsNoOutput) {
    const std::string readOnly = Disk("QUILLMERE_READ_ONLY_DISK");
    ASSERT_FALSE(readOnly.empty());
    const std::string before = ReadWholeFile(readOnly + "\\shot0000.bmp");
    for (bool moving : {false, true}) {
        TempDir target;
        for (int sweep = 0; sweep < 2; ++sweep) {
            SweepRun run;
            std::vector<Screenshot> screenshots = ListScreenshots(readOnly);
            ASSERT_EQ(screenshots.size(), 2u);
            if (moving) {
                MoveScreenshots(screenshots, target.path(), run);
            } else {
                ConvertScreenshots(screenshots, target.path(), 75, run);
            }
            EXPECT_EQ(run.report.done, 0) << moving;
            ASSERT_EQ(run.report.stayed.size(), 2u) << moving;
            for (const StayedScreenshot& stayed : run.report.stayed) EXPECT_EQ(stayed.cause, StayCause::Undeletable);
            EXPECT_TRUE(SortedNames(target.path()).empty()) << moving;
        }
    }
    EXPECT_EQ(ReadWholeFile(readOnly + "\\shot0000.bmp"), before);
}

}  // namespace
