// The sweep's file work on its own, with names as a listing gave them.

#include "sweep/SweepFiles.h"

#include "sweep/ShotNames.h"
#include "tests/support/BmpBuilder.h"
#include "tests/support/TempDir.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string Picture() {
    return ToString(BuildBmp24(MakeBitmap(16, 8, [](uint32_t x, uint32_t) { return Rgb{uint8_t(x * 9), 40, 90}; })));
}

// Another program (another copy of Quillmere, say) took a listed screenshot
// away before the sweep came to it: it is skipped, and the sweep goes on.
TEST(SweepFiles, ScreenshotGoneSinceTheListingIsSkipped) {
    for (bool moving : {false, true}) {
        TempDir game, target;
        std::string picture = Picture();
        game.write("shot0001.bmp", picture);
        const std::vector<Screenshot> listed = {{game.path(), "shot0000.bmp"}, {game.path(), "shot0001.bmp"}};
        SweepRun run;
        if (moving) {
            EXPECT_NO_THROW(MoveScreenshots(listed, target.path(), run));
            EXPECT_EQ(ReadWholeFile(target.file("shot1.bmp")), picture);
        } else {
            EXPECT_NO_THROW(ConvertScreenshots(listed, target.path(), 75, run));
            EXPECT_TRUE(FileExists(target.file("shot1.jpg")));
        }
        EXPECT_FALSE(FileExists(game.file("shot0001.bmp"))) << moving;
        EXPECT_FALSE(FileExists(target.file("shot2.jpg")) || FileExists(target.file("shot2.bmp"))) << moving;
    }
}

// Another program writes shot files into the output folder while the sweep
// does, each under the next free name it finds: every output of the sweep
// takes a name that is still free when it is created, and no file is
// replaced.
class SweepBesideAnotherWriter : public testing::TestWithParam<bool> {};

TEST_P(SweepBesideAnotherWriter, ReplacesNoFileWrittenMeanwhile) {
    const bool moving = GetParam();
    const char* extension = moving ? ".bmp" : ".jpg";
    constexpr int kShots = 40;
    TempDir game, target;
    const std::string picture = Picture();
    std::vector<Screenshot> screenshots;
    for (int i = 0; i < kShots; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "shot%04d.bmp", i);
        game.write(name, picture);
        screenshots.push_back({game.path(), name});
    }
    const std::string foreign = "another program's";
    std::atomic<bool> stop{false};
    int written = 0;
    std::thread other([&] {
        while (!stop) {
            std::string path = NextShotPath(target.path(), extension);
            HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
            if (file == INVALID_HANDLE_VALUE) continue;
            DWORD done = 0;
            WriteFile(file, foreign.data(), static_cast<DWORD>(foreign.size()), &done, nullptr);
            CloseHandle(file);
            ++written;
            // Not in step with the sweep, which would then meet a taken
            // name at every try.
            Sleep(written % 3);
        }
    });
    SweepRun run;
    if (moving) {
        EXPECT_NO_THROW(MoveScreenshots(screenshots, target.path(), run));
    } else {
        EXPECT_NO_THROW(ConvertScreenshots(screenshots, target.path(), 75, run));
    }
    stop = true;
    other.join();

    int foreignFiles = 0, outputs = 0;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((target.path() + "\\shot*" + extension).c_str(), &found);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    do {
        std::string bytes = ReadWholeFile(target.file(found.cFileName));
        if (bytes == foreign) {
            ++foreignFiles;
        } else if (moving ? bytes == picture : bytes.size() > 2 && bytes[0] == '\xFF' && bytes[1] == '\xD8') {
            ++outputs;
        }
    } while (FindNextFileA(search, &found));
    FindClose(search);
    EXPECT_EQ(outputs, kShots);
    EXPECT_EQ(foreignFiles, written) << "a file of the other program was replaced";
}

INSTANTIATE_TEST_SUITE_P(Actions, SweepBesideAnotherWriter, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Move" : "Convert");
                         });

}  // namespace
