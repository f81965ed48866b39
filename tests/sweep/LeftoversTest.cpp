// What a killed copy left under the program's temporary names, on real files.

#include "sweep/Leftovers.h"

#include "imaging/JpegEncoder.h"
#include "sweep/ShotNames.h"
#include "tests/support/BmpBuilder.h"
#include "tests/support/PngBuilder.h"
#include "tests/support/TempDir.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace {

std::string SmallJpeg() {
    std::vector<uint8_t> buffer;
    std::span<const uint8_t> jpeg =
        EncodeJpeg(MakeBitmap(16, 8, [](uint32_t x, uint32_t y) { return Rgb{uint8_t(x * 15), uint8_t(y * 30), 7}; }),
                   75, buffer);
    return std::string(jpeg.begin(), jpeg.end());
}

std::string SmallPng() {
    return ToString(BuildPng(MakeBitmap(5, 3, [](uint32_t x, uint32_t) { return Rgb{uint8_t(x * 40), 2, 3}; })));
}

Bitmap Black(uint32_t width, uint32_t height) {
    return MakeBitmap(width, height, [](uint32_t, uint32_t) { return Rgb{}; });
}

struct LeftoverKind {
    const char* name;
    std::function<std::string()> complete;
    const char* extension;
};

class RecoverLeftoversTest : public testing::TestWithParam<LeftoverKind> {};

// A complete leftover (the JPEG to its end marker, a bitmap as long as its
// header says, a PNG through IEND) may be the only copy: it gets the next
// shot name of its kind after the folder's own; the same file cut at every
// length goes.
TEST_P(RecoverLeftoversTest, CompleteOneGetsTheNextShotNameAndEveryCutOneGoes) {
    const LeftoverKind& kind = GetParam();
    TempDir folder;
    const std::string complete = kind.complete();
    const std::string existing = std::string("shot3") + kind.extension;
    folder.write(existing, "the player's");
    folder.write(TemporaryName(0), complete);
    for (size_t length = 0; length < complete.size(); ++length)
        folder.write(TemporaryName(static_cast<unsigned>(length + 1)), complete.substr(0, length));
    // Copies take their source's read-only attribute.
    SetFileAttributesA(folder.file(TemporaryName(0)).c_str(), FILE_ATTRIBUTE_READONLY);
    SetFileAttributesA(folder.file(TemporaryName(1)).c_str(), FILE_ATTRIBUTE_READONLY);

    RecoverLeftovers({folder.path()});

    const std::string recovered = std::string("shot4") + kind.extension;
    EXPECT_EQ(SortedNames(folder.path()), (std::vector<std::string>{existing, recovered}));
    EXPECT_EQ(ReadWholeFile(folder.file(recovered)), complete);
    EXPECT_EQ(ReadWholeFile(folder.file(existing)), "the player's");
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, RecoverLeftoversTest,
    testing::Values(LeftoverKind{"Jpeg", SmallJpeg, ".jpg"},
                    LeftoverKind{"Bitmap", [] { return ToString(BuildBmp24(Black(3, 2))); }, ".bmp"},
                    LeftoverKind{"Png", SmallPng, ".png"}),
    [](const testing::TestParamInfo<LeftoverKind>& info) { return std::string(info.param.name); });

// Every folder given is looked in, a missing one is skipped, and only the
// program's own names are leftovers: look-alikes and folders stay.
TEST(RecoverLeftovers, LooksInEveryFolderAndTouchesOnlyItsOwnNames) {
    TempDir game, target;
    const std::string shots = game.subfolder("Screenshots");
    const std::vector<std::string> lookAlikes = {"~quill0000002b.tmp", "~QUILL00000001.TMP", "~quill000000000.tmp",
                                                 "~quill0000000.tmp", "~quillABCDEFGH.tmp", "x~quill00000000.tmp",
                                                 "~quill00000000.tmp~"};
    for (const std::string& name : lookAlikes) target.write(name, SmallJpeg());
    target.subfolder("~quill0000000B.tmp");
    game.write("~quill00000000.tmp", SmallJpeg());
    game.write("~quill00000001.tmp", "cut short");
    WriteWholeFile(shots + "\\~quill00000005.tmp", SmallJpeg());

    RecoverLeftovers({game.path(), shots, target.path(), game.file("no such folder")});

    EXPECT_EQ(SortedNames(game.path()), (std::vector<std::string>{"Screenshots", "shot1.jpg"}));
    EXPECT_EQ(SortedNames(shots), std::vector<std::string>{"shot1.jpg"});
    std::vector<std::string> expected = lookAlikes;
    expected.push_back("~quill0000000B.tmp");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(SortedNames(target.path()), expected);
}

}  // namespace
