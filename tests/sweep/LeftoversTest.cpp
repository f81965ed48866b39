// What a killed copy left under the program's temporary names, on real files.

#include "sweep/Leftovers.h"

#include "base/ScopedWin.h"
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

// A complete leftover (the JPEG to its end marker, a bitmap holding all that
// the decoder reads, a PNG through IEND) may be the only copy: it gets the next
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

// What a power cut before the flush can leave: the file at its full length,
// its last sectors never written and read as zeros.
std::string WithUnwrittenEnd(std::string whole, size_t written) {
    whole.replace(written, whole.size() - written, whole.size() - written, '\0');
    return whole;
}

std::string WithFileSizeField(std::string bitmap, uint32_t field) {
    for (int i = 0; i < 4; ++i) bitmap[2 + i] = static_cast<char>(field >> (8 * i));
    return bitmap;
}

// 822 bytes, none of them 0 after the headers: the last sector (from byte
// 512) holds pixels.
std::string Gradient() {
    return ToString(BuildBmp24(
        MakeBitmap(16, 16, [](uint32_t x, uint32_t y) { return Rgb{uint8_t(1 + x * 15), uint8_t(1 + y * 15), 200}; })));
}

// 8 bits a pixel: 1,024 bytes of colour table before 256 of pixels.
std::string Paletted() {
    BmpFile file;
    file.width = 16;
    file.height = 16;
    file.bitsPerPixel = 8;
    for (int i = 0; i < 256; ++i) file.colourTable.push_back({uint8_t(i), 7, 9});
    std::vector<std::vector<uint32_t>> rows(16, std::vector<uint32_t>(16, 5));
    file.pixelArray = PackRows(rows, 8);
    return ToString(BuildBmp(file));
}

enum class Fate { Published, Deleted, Stays };

struct BitmapLeftoverCase {
    const char* name;
    std::string (*make)();
    Fate fate;
};

void PrintTo(const BitmapLeftoverCase& row, std::ostream* out) { *out << row.name; }

class BitmapLeftoverTest : public testing::TestWithParam<BitmapLeftoverCase> {};

// A bitmap leftover is judged by what the decoder reads, never by its file
// header's size field: one that holds it all is published, one cut short of
// it goes. One whose last sector reads as zeros may be cut short by a power
// cut or end in black pixels: it stays under its temporary name.
TEST_P(BitmapLeftoverTest, IsJudgedByWhatTheDecoderReads) {
    TempDir folder;
    const std::string leftover = GetParam().make();
    folder.write(TemporaryName(0), leftover);

    RecoverLeftovers({folder.path()});

    switch (GetParam().fate) {
    case Fate::Published:
        EXPECT_EQ(SortedNames(folder.path()), std::vector<std::string>{"shot1.bmp"});
        EXPECT_EQ(ReadWholeFile(folder.file("shot1.bmp")), leftover);
        break;
    case Fate::Deleted: EXPECT_EQ(SortedNames(folder.path()), std::vector<std::string>{}); break;
    case Fate::Stays:
        EXPECT_EQ(SortedNames(folder.path()), std::vector<std::string>{TemporaryName(0)});
        EXPECT_EQ(ReadWholeFile(folder.file(TemporaryName(0))), leftover);
        break;
    }
}

const BitmapLeftoverCase kBitmapLeftovers[] = {
    {"Whole", Gradient, Fate::Published},
    {"WholeWithFileSizeFieldZero", [] { return WithFileSizeField(Gradient(), 0); }, Fate::Published},
    {"WholeWithFileSizeFieldBeyondTheFile", [] { return WithFileSizeField(Gradient(), 1 << 20); }, Fate::Published},
    {"CutTo100BytesAsItsFileSizeFieldSays", [] { return WithFileSizeField(Gradient().substr(0, 100), 100); },
     Fate::Deleted},
    {"PalettedCutInItsPixelsAsItsFileSizeFieldSays", [] { return WithFileSizeField(Paletted().substr(0, 1200), 1200); },
     Fate::Deleted},
    {"NoBitmapTheDecoderReads", [] { return Gradient().replace(26, 1, 1, '\2'); }, Fate::Deleted},  // two planes
    {"FullLengthWithItsLastSectorUnwritten", [] { return WithUnwrittenEnd(Gradient(), 512); }, Fate::Stays},
    {"BlackPixelsShortOfAWholeSector", [] { return WithUnwrittenEnd(Gradient(), 513); }, Fate::Published},
};

INSTANTIATE_TEST_SUITE_P(Cases, BitmapLeftoverTest, testing::ValuesIn(kBitmapLeftovers),
                         [](const testing::TestParamInfo<BitmapLeftoverCase>& info) { return std::string(info.param.name); });

// A JPEG or PNG whose last sector was never written lacks its end marker,
// so it is told as cut short and goes.
TEST(RecoverLeftovers, JpegAndPngWithTheirLastSectorUnwrittenGo) {
    TempDir folder;
    const Bitmap noise = MakeBitmap(32, 32, [](uint32_t x, uint32_t y) {
        return Rgb{uint8_t(x * y * 37), uint8_t(x * 91 + y * 13), uint8_t(y * y * 7)};
    });
    std::vector<uint8_t> buffer;
    std::span<const uint8_t> jpeg = EncodeJpeg(noise, 100, buffer);
    for (const std::string& whole : {std::string(jpeg.begin(), jpeg.end()), ToString(BuildPng(noise))}) {
        ASSERT_GT(whole.size(), 1024u);
        folder.write(TemporaryName(0), WithUnwrittenEnd(whole, (whole.size() - 1) / 512 * 512));
        RecoverLeftovers({folder.path()});
        EXPECT_EQ(SortedNames(folder.path()), std::vector<std::string>{});
    }
}

// Another program (a sync client, a scanner) holds a complete leftover open
// for reading and lets others only read it: it cannot be renamed now, so it
// stays for a later sweep, which gives it its name; the leftovers after it
// get theirs meanwhile, the first number free.
TEST(RecoverLeftovers, HeldOneStaysForALaterSweepAndTheRestAreRecovered) {
    TempDir game, target;
    const std::string jpeg = SmallJpeg();
    game.write(TemporaryName(0), jpeg);
    game.write(TemporaryName(1), jpeg);
    target.write(TemporaryName(0), jpeg);
    {
        ScopedHandle holder(CreateFileA(game.file(TemporaryName(0)).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                        OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(holder);
        EXPECT_NO_THROW(RecoverLeftovers({game.path(), target.path()}));
        EXPECT_EQ(SortedNames(game.path()), (std::vector<std::string>{"shot1.jpg", TemporaryName(0)}));
        EXPECT_EQ(SortedNames(target.path()), std::vector<std::string>{"shot1.jpg"});
    }
    RecoverLeftovers({game.path(), target.path()});
    EXPECT_EQ(SortedNames(game.path()), (std::vector<std::string>{"shot1.jpg", "shot2.jpg"}));
    EXPECT_EQ(ReadWholeFile(game.file("shot2.jpg")), jpeg);
}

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
