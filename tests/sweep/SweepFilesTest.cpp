// The sweep's file work on its own, with names as a listing gave them.

#include "sweep/SweepFiles.h"

#include "base/AnsiText.h"
#include "base/ScopedWin.h"
#include "imaging/PictureFiles.h"
#include "sweep/ShotNames.h"
#include "tests/support/BmpBuilder.h"
#include "tests/support/ImportPatch.h"
#include "tests/support/JpegInspection.h"
#include "tests/support/PngBuilder.h"
#include "tests/support/ScarceAddressSpace.h"
#include "tests/support/TempDir.h"
#include "tests/support/Utf8Text.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <utility>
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
        const std::vector<Screenshot> listed = {{game.path(), L"shot0000.bmp"}, {game.path(), L"shot0001.bmp"}};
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
        // Nothing stayed: the sweep ends without a message.
        EXPECT_TRUE(run.report.stayed.empty()) << moving;
        EXPECT_EQ(run.report.done, 1) << moving;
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
        screenshots.push_back({game.path(), WideFromAnsi(name)});
    }
    const std::string foreign = "another program's";
    std::atomic<bool> stop{false};
    int written = 0;
    std::thread other([&] {
        while (!stop) {
            std::string path = NextShotFileName(target.path(), extension);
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

// ---------------------------------------------------------------------------
// What counts as a screenshot.

std::vector<std::string> NamesOf(const std::vector<Screenshot>& screenshots) {
    std::vector<std::string> names;
    for (const Screenshot& shot : screenshots) names.push_back(shot.folder + "|" + Utf8(shot.name));
    return names;
}

// The bitmaps of the game folder come first, then every PNG directly in its
// Screenshots folder by its long name, in any case; look-alikes, subfolders
// and the program's temporaries are not screenshots.
TEST(ListScreenshots, BitmapsThenThePngsOfTheScreenshotsFolderByLongName) {
    TempDir game;
    const std::string shots = game.subfolder("Screenshots");
    EXPECT_EQ(shots, ScreenshotsFolderOf(game.path()));
    game.write("shot0001.bmp", "bmp");
    game.write("Shot0001.png", "a PNG beside the bitmaps is none of the game's");
    for (const char* name : {"Shot0001.PNG", "b.png", "shot0007.Png"}) WriteWholeFile(shots + "\\" + name, "png");
    // Matched by the search through their short names (SHOT00~1.PNG), or not at all.
    for (const char* name : {"Shot0001.png.txt", "Shot0002.pngx", "Shot0006.png_old", "desktop.ini",
                             "~quill00000000.tmp", "~quill00000001.png.tmp"})
        WriteWholeFile(shots + "\\" + name, "not a screenshot");
    game.subfolder("Screenshots\\folder.png");
    WriteWholeFile(game.subfolder("Screenshots\\inner") + "\\shot1.png", "png in a subfolder");

    std::vector<std::string> listed = NamesOf(ListScreenshots(game.path()));
    ASSERT_FALSE(listed.empty());
    EXPECT_EQ(listed[0], game.path() + "|shot0001.bmp");
    std::sort(listed.begin() + 1, listed.end());
    EXPECT_EQ(listed, (std::vector<std::string>{game.path() + "|shot0001.bmp", shots + "|Shot0001.PNG",
                                                shots + "|b.png", shots + "|shot0007.Png"}));
}

TEST(ListScreenshots, NoScreenshotsFolderGivesTheBitmapsAlone) {
    TempDir game;
    game.write("shot0001.bmp", "bmp");
    EXPECT_EQ(NamesOf(ListScreenshots(game.path())), std::vector<std::string>{game.path() + "|shot0001.bmp"});
}

std::string SmallPng() {
    return ToString(BuildPng(MakeBitmap(5, 3, [](uint32_t x, uint32_t) { return Rgb{uint8_t(x * 40), 2, 3}; })));
}

Bitmap Black(uint32_t width, uint32_t height) {
    return MakeBitmap(width, height, [](uint32_t, uint32_t) { return Rgb{}; });
}

// ---------------------------------------------------------------------------
// The PNGs of the patched game, with each action.

Bitmap Coloured(uint8_t red) { return MakeBitmap(8, 8, [&](uint32_t, uint32_t) { return Rgb{red, 100, 50}; }); }

uint8_t MiddleRed(const std::string& path) {
    std::string bytes = ReadWholeFile(path);
    DecodedJpeg picture = DecodeJpeg(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    return picture.rgb[(picture.height / 2 * picture.width + picture.width / 2) * 3];
}

class PngSweep : public testing::Test {
protected:
    PngSweep() : shots(game.subfolder("Screenshots")) {
        game.write("shot0000.bmp", ToString(BuildBmp24(Coloured(10))));
        WriteWholeFile(shots + "\\Shot0001.PNG", ToString(BuildPng(Coloured(100))));
        WriteWholeFile(shots + "\\Shot0002.png", ToString(BuildPng(Coloured(200))));
    }

    TempDir game, target;
    const std::string shots;
    SweepRun run;
};

// Each PNG becomes a JPEG numbered in the Screenshots folder itself.
TEST_F(PngSweep, ConvertInPlaceNumbersEachFolderApart) {
    WriteWholeFile(shots + "\\shot6.jpg", "the player's");
    ConvertScreenshots(ListScreenshots(game.path()), std::nullopt, 75, run);

    EXPECT_EQ(run.report.done, 3);
    EXPECT_TRUE(run.report.stayed.empty());
    EXPECT_EQ(SortedNames(game.path()), (std::vector<std::string>{"Screenshots", "shot1.jpg"}));
    EXPECT_EQ(SortedNames(shots), (std::vector<std::string>{"shot6.jpg", "shot7.jpg", "shot8.jpg"}));
    EXPECT_NEAR(MiddleRed(game.file("shot1.jpg")), 10, 4);
    EXPECT_NEAR(MiddleRed(shots + "\\shot7.jpg") + MiddleRed(shots + "\\shot8.jpg"), 300, 8);
}

// Bitmaps and PNGs share the target folder's one .jpg sequence.
TEST_F(PngSweep, ConvertAndMoveContinuesOneSequence) {
    target.write("shot5.jpg", "the player's");
    ConvertScreenshots(ListScreenshots(game.path()), target.path(), 75, run);

    EXPECT_EQ(run.report.done, 3);
    EXPECT_EQ(SortedNames(game.path()), std::vector<std::string>{"Screenshots"});
    EXPECT_TRUE(SortedNames(shots).empty());
    EXPECT_EQ(SortedNames(target.path()),
              (std::vector<std::string>{"shot5.jpg", "shot6.jpg", "shot7.jpg", "shot8.jpg"}));
    EXPECT_NEAR(MiddleRed(target.file("shot6.jpg")), 10, 4);
}

// A move does not decode: each PNG, a damaged one too, lands byte for byte
// under shot<N>.png in lower case, numbered apart from the other kinds.
TEST_F(PngSweep, MoveKeepsTheBytesAndNumbersPngsApart) {
    const std::string damaged = "no PNG at all";
    WriteWholeFile(shots + "\\Shot0003.png", damaged);
    target.write("shot4.bmp", "the player's");
    target.write("shot9.jpg", "the player's");
    std::vector<std::string> pngs;
    for (const Screenshot& shot : ListScreenshots(game.path()))
        if (shot.folder == shots) pngs.push_back(ReadWholeFile(WideFromAnsi(shots) + L"\\" + shot.name));

    MoveScreenshots(ListScreenshots(game.path()), target.path(), run);

    EXPECT_EQ(run.report.done, 4);
    EXPECT_TRUE(SortedNames(shots).empty());
    EXPECT_EQ(SortedNames(target.path()),
              (std::vector<std::string>{"shot1.png", "shot2.png", "shot3.png", "shot4.bmp", "shot5.bmp", "shot9.jpg"}));
    EXPECT_EQ(ReadWholeFile(target.file("shot5.bmp")), ToString(BuildBmp24(Coloured(10))));
    std::vector<std::string> moved = {ReadWholeFile(target.file("shot1.png")), ReadWholeFile(target.file("shot2.png")),
                                      ReadWholeFile(target.file("shot3.png"))};
    EXPECT_EQ(moved, pngs);
}

// ---------------------------------------------------------------------------
// Screenshots that stay, each with its cause, while the sweep goes on.

struct StayCase {
    const char* name;
    bool moving;
    const char* stayed;  // as reported, in UTF-8
    // Makes the bad entry; may hand back a handle that it keeps open.
    std::function<HANDLE(TempDir& game)> make;
    StayCause cause;
    // The sweep runs in a ScarceAddressSpace with one free block of that size.
    std::optional<size_t> scarceMemoryBlock = std::nullopt;
};

std::string BitmapDeclaring(uint32_t width, uint32_t height) {
    BmpFile fields = Bmp24Fields(Black(1, 1));
    fields.width = static_cast<int32_t>(width);
    fields.height = static_cast<int32_t>(height);
    return ToString(BuildBmp(fields));
}

// name: in UTF-8.
HANDLE Write(TempDir& game, const std::string& name, const std::string& bytes) {
    if (name.find('\\') != std::string::npos) game.subfolder(name.substr(0, name.find('\\')));
    WriteWholeFile(game.file(WideFromUtf8(name)), bytes);
    return INVALID_HANDLE_VALUE;
}

// As random as a picture gets, so that its JPEG is about as large as JPEGs get.
Bitmap Noise(uint32_t width, uint32_t height) {
    uint32_t state = 1;
    return MakeBitmap(width, height, [&](uint32_t, uint32_t) {
        state = state * 1664525 + 1013904223;
        return Rgb{uint8_t(state >> 24), uint8_t(state >> 16), uint8_t(state >> 8)};
    });
}

// One black row of grey samples, which libpng widens to red, green and blue
// in a row buffer of its own.
std::string GreyRowPng(uint32_t width) {
    return ToString(AssemblePng({width, 1, 8, PngKind::Grey}, std::vector<uint8_t>(1 + width, 0)));
}

HANDLE HeldForWriting(TempDir& game, const std::string& name, const std::string& bytes,
                      DWORD share = FILE_SHARE_READ) {
    Write(game, name, bytes);
    return CreateFileW(game.file(WideFromUtf8(name)).c_str(), GENERIC_WRITE, share, nullptr, OPEN_EXISTING, 0,
                       nullptr);
}

class StayedScreenshotTest : public testing::TestWithParam<StayCase> {};

TEST_P(StayedScreenshotTest, StaysWithItsCauseAndTheNextIsHandled) {
    const StayCase& c = GetParam();
    TempDir game, target;
    HANDLE held = c.make(game);
    const std::wstring stayed = game.file(WideFromUtf8(c.stayed));
    auto contents = [&] {
        DWORD attributes = GetFileAttributesW(stayed.c_str());
        return attributes & FILE_ATTRIBUTE_DIRECTORY ? std::string("a folder") : ReadWholeFile(stayed);
    };
    const std::string bad = contents();
    game.write("shot0009.bmp", ToString(BuildBmp24(Coloured(50))));
    SweepRun run;
    run.writerWaitLeft = std::chrono::milliseconds(200);

    std::vector<Screenshot> screenshots = ListScreenshots(game.path());
    ASSERT_EQ(screenshots.size(), 2u);
    // The bad one first, whatever the search's order.
    if (screenshots[0].name == L"shot0009.bmp" && screenshots[1].folder == game.path())
        std::swap(screenshots[0], screenshots[1]);
    {
        std::optional<ScarceAddressSpace> scarce;
        if (c.scarceMemoryBlock) scarce.emplace(*c.scarceMemoryBlock);
        if (c.moving) {
            MoveScreenshots(screenshots, target.path(), run);
        } else {
            ConvertScreenshots(screenshots, target.path(), 75, run);
        }
    }
    if (held != INVALID_HANDLE_VALUE) CloseHandle(held);

    ASSERT_EQ(run.report.stayed.size(), 1u);
    EXPECT_EQ(Utf8(run.report.stayed[0].name), c.stayed);
    EXPECT_EQ(run.report.stayed[0].cause, c.cause);
    EXPECT_EQ(run.report.done, 1);
    EXPECT_FALSE(run.report.stoppedEarly);
    EXPECT_EQ(contents(), bad);
    EXPECT_EQ(SortedNames(target.path()), std::vector<std::string>{c.moving ? "shot1.bmp" : "shot1.jpg"});
}

const StayCase kStayCases[] = {
    {"TextNamedBmp", false, "shot0001.bmp", [](TempDir& g) { return Write(g, "shot0001.bmp", "text"); },
     StayCause::NotAPicture},
    {"TextNamedPng", false, "Screenshots\\Shot0001.png",
     [](TempDir& g) { return Write(g, "Screenshots\\Shot0001.png", "text"); }, StayCause::NotAPicture},
    {"ZeroBytePng", false, "Screenshots\\Shot0001.png",
     [](TempDir& g) { return Write(g, "Screenshots\\Shot0001.png", ""); }, StayCause::NotAPicture},
    {"TooWideForJpeg", false, "shot0001.bmp",
     [](TempDir& g) { return Write(g, "shot0001.bmp", ToString(BuildBmp24(Black(65501, 1)))); },
     StayCause::TooLargeForJpeg},
    {"DeclaredOverTheSizeGuard", false, "shot0001.bmp",
     [](TempDir& g) { return Write(g, "shot0001.bmp", BitmapDeclaring(30000, 30000)); }, StayCause::TooLargeForJpeg},
    {"HeldByAWriterConvert", false, "Screenshots\\Shot0001.png",
     [](TempDir& g) { return HeldForWriting(g, "Screenshots\\Shot0001.png", SmallPng()); },
     StayCause::StillBeingWritten},
    {"HeldByAWriterMove", true, "shot0001.bmp",
     [](TempDir& g) { return HeldForWriting(g, "shot0001.bmp", ToString(BuildBmp24(Coloured(1)))); },
     StayCause::StillBeingWritten},
    // A rename would move it while it is still written.
    {"HeldByAWriterSharingDeleteMove", true, "shot0001.bmp",
     [](TempDir& g) {
         return HeldForWriting(g, "shot0001.bmp", ToString(BuildBmp24(Coloured(1))),
                               FILE_SHARE_READ | FILE_SHARE_DELETE);
     },
     StayCause::StillBeingWritten},
    {"ReadOnlyConvert", false, "Screenshots\\Shot0001.png",
     [](TempDir& g) {
         Write(g, "Screenshots\\Shot0001.png", SmallPng());
         SetFileAttributesA(g.file("Screenshots\\Shot0001.png").c_str(), FILE_ATTRIBUTE_READONLY);
         return INVALID_HANDLE_VALUE;
     },
     StayCause::Undeletable},
    {"ReadOnlyMove", true, "shot0001.bmp",
     [](TempDir& g) {
         Write(g, "shot0001.bmp", ToString(BuildBmp24(Coloured(1))));
         SetFileAttributesA(g.file("shot0001.bmp").c_str(), FILE_ATTRIBUTE_READONLY);
         return INVALID_HANDLE_VALUE;
     },
     StayCause::Undeletable},
    // Outside the code page: the ANSI calls would look for "?????.png" and
    // "shot Lódz.bmp", find nothing, and count them as taken away.
    {"NameOfNoCodePage", false, "Screenshots\\スクリーン.png",
     [](TempDir& g) { return Write(g, "Screenshots\\スクリーン.png", "text"); }, StayCause::NotAPicture},
    {"ReadOnlyNameOutsideTheCodePage", true, "shot Łódź.bmp",
     [](TempDir& g) {
         Write(g, "shot Łódź.bmp", ToString(BuildBmp24(Coloured(1))));
         SetFileAttributesW(g.file(L"shot Łódź.bmp").c_str(), FILE_ATTRIBUTE_READONLY);
         return INVALID_HANDLE_VALUE;
     },
     StayCause::Undeletable},
    {"FolderOfAShotName", true, "shot0001.bmp",
     [](TempDir& g) {
         g.subfolder("shot0001.bmp");
         return INVALID_HANDLE_VALUE;
     },
     StayCause::Unreadable},
    // Memory that runs out for real: the pixels, the JPEG past its first
    // doublings and libpng's row each need a block larger than the small free
    // ones, and the one block left for the picture, if any, is full with it.
    {"NoRoomForThePixels", false, "shot0001.bmp",
     [](TempDir& g) { return Write(g, "shot0001.bmp", ToString(BuildBmp24(Black(1600, 1200)))); },
     StayCause::OutOfMemory, 0},
    {"NoRoomForTheJpegToGrow", false, "shot0001.bmp",
     [](TempDir& g) { return Write(g, "shot0001.bmp", ToString(BuildBmp24(Noise(2000, 1500)))); },
     StayCause::OutOfMemory, BlockFitting(2000 * 1500 * 3)},
    {"NoRoomForLibpngsRow", false, "Screenshots\\Shot0001.png",
     [](TempDir& g) { return Write(g, "Screenshots\\Shot0001.png", GreyRowPng(1000000)); }, StayCause::OutOfMemory,
     BlockFitting(1000000 * 3)},
};

INSTANTIATE_TEST_SUITE_P(Causes, StayedScreenshotTest, testing::ValuesIn(kStayCases),
                         [](const testing::TestParamInfo<StayCase>& info) { return std::string(info.param.name); });

// A larger picture than the one before needs a new block: where only one
// such block fits, as may be so in a 32-bit process, the old one goes before
// the new one is had.
TEST(SweepFiles, LargeScreenshotAfterALargeOneConverts) {
    TempDir game, target;
    game.write("shot0001.bmp", ToString(BuildBmp24(Black(1200, 1000))));
    game.write("shot0002.bmp", ToString(BuildBmp24(Black(1300, 1000))));
    const std::vector<Screenshot> screenshots = {{game.path(), L"shot0001.bmp"}, {game.path(), L"shot0002.bmp"}};
    SweepRun run;
    {
        ScarceAddressSpace scarce(BlockFitting(1300 * 1000 * 3));
        ConvertScreenshots(screenshots, target.path(), 75, run);
    }
    EXPECT_TRUE(run.report.stayed.empty());
    EXPECT_EQ(run.report.done, 2);
    EXPECT_EQ(SortedNames(target.path()), (std::vector<std::string>{"shot1.jpg", "shot2.jpg"}));
}

// Converting in place writes into the Screenshots folder, 12 characters
// deeper than the game folder: a PNG whose output would not fit there stays,
// and the game folder's bitmap, whose output fits, is converted.
TEST(SweepFiles, PngWhoseOutputWouldNotFitStays) {
    TempDir base;
    const size_t longestFolder = MAX_PATH - 1 - 1 - kLongestShotNameLength;
    const std::string game = FolderOfLength(base, longestFolder - 5);
    CreateDirectoryA(ScreenshotsFolderOf(game).c_str(), nullptr);
    WriteWholeFile(game + "\\shot0000.bmp", ToString(BuildBmp24(Coloured(1))));
    WriteWholeFile(ScreenshotsFolderOf(game) + "\\a.png", SmallPng());
    SweepRun run;

    ConvertScreenshots(ListScreenshots(game), std::nullopt, 75, run);

    ASSERT_EQ(run.report.stayed.size(), 1u);
    EXPECT_EQ(run.report.stayed[0].name, L"Screenshots\\a.png");
    EXPECT_EQ(run.report.stayed[0].cause, StayCause::OutputPathTooLong);
    EXPECT_EQ(run.report.done, 1);
    EXPECT_EQ(SortedNames(game), (std::vector<std::string>{"Screenshots", "shot1.jpg"}));
    EXPECT_EQ(SortedNames(ScreenshotsFolderOf(game)), std::vector<std::string>{"a.png"});
}

// ---------------------------------------------------------------------------
// Another program has the screenshot open for reading while the sweep
// handles it.

struct HolderCase {
    const char* name;
    bool moving;
    DWORD access, share;  // of the other program's handle
    bool handled;         // else it stays as undeletable
};

void PrintTo(const HolderCase& c, std::ostream* out) { *out << c.name; }

class HeldScreenshotTest : public testing::TestWithParam<HolderCase> {};

// Whatever the holder shares, the screenshot ends once, while it is held and
// after the holder has closed: handled with one output, or where it was with
// none. Deleted while a viewer that shares deleting holds it, it would stay
// until the viewer closes and then go, whatever became of its output.
TEST_P(HeldScreenshotTest, EndsOnceWhileHeldAndAfter) {
    const HolderCase& c = GetParam();
    TempDir game, target;
    const std::string picture = ToString(BuildBmp24(Coloured(30)));
    game.write("shot0000.bmp", picture);
    ScopedHandle holder(
        CreateFileA(game.file("shot0000.bmp").c_str(), c.access, c.share, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(holder);
    SweepRun run;
    if (c.moving) {
        MoveScreenshots(ListScreenshots(game.path()), target.path(), run);
    } else {
        ConvertScreenshots(ListScreenshots(game.path()), target.path(), 75, run);
    }

    EXPECT_EQ(run.report.done, c.handled ? 1 : 0);
    ASSERT_EQ(run.report.stayed.size(), c.handled ? 0u : 1u);
    if (!c.handled) {
        EXPECT_EQ(run.report.stayed[0].cause, StayCause::Undeletable);
    }
    const std::string output = c.moving ? "shot1.bmp" : "shot1.jpg";
    auto expectOnce = [&] {
        if (c.handled) {
            ASSERT_EQ(SortedNames(target.path()), std::vector<std::string>{output});
            if (c.moving) {
                EXPECT_EQ(ReadWholeFile(target.file(output)), picture);
            }
        } else {
            EXPECT_TRUE(SortedNames(target.path()).empty());
            EXPECT_EQ(ReadWholeFile(game.file("shot0000.bmp")), picture);
        }
    };
    {
        SCOPED_TRACE("held");
        expectOnce();
    }
    holder.reset();
    SCOPED_TRACE("after the holder closed");
    expectOnce();
    EXPECT_EQ(FileExists(game.file("shot0000.bmp")), !c.handled);
}

constexpr DWORD kShareReadDelete = FILE_SHARE_READ | FILE_SHARE_DELETE;
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

INSTANTIATE_TEST_SUITE_P(
    Holders, HeldScreenshotTest,
    testing::Values(HolderCase{"ViewerSharingDeleteConvert", false, GENERIC_READ, kShareReadDelete, false},
                    // Renamed, the viewer's handle with it.
                    HolderCase{"ViewerSharingDeleteMove", true, GENERIC_READ, kShareReadDelete, true},
                    HolderCase{"ViewerSharingReadConvert", false, GENERIC_READ, FILE_SHARE_READ, false},
                    HolderCase{"ViewerSharingReadMove", true, GENERIC_READ, FILE_SHARE_READ, false},
                    // An indexer or a file manager: no sharing mode refuses
                    // such a handle, and the delete waits for it.
                    HolderCase{"AttributesOnlyConvert", false, FILE_READ_ATTRIBUTES, kShareAll, true},
                    HolderCase{"AttributesOnlyMove", true, FILE_READ_ATTRIBUTES, kShareAll, true}),
    [](const testing::TestParamInfo<HolderCase>& info) { return std::string(info.param.name); });

BY_HANDLE_FILE_INFORMATION InformationOf(const std::wstring& path) {
    BY_HANDLE_FILE_INFORMATION information{};
    ScopedHandle file(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING, 0, nullptr));
    EXPECT_TRUE(file && GetFileInformationByHandle(file.get(), &information)) << Utf8(path);
    return information;
}

// On the source's own volume a move is a rename to the next free name: the
// same file, its times kept, so that no moment of it has two copies.
TEST(SweepFiles, MoveOnOneVolumeRenamesTheFileItself) {
    TempDir game, target;
    const std::string picture = ToString(BuildBmp24(Coloured(70)));
    game.write("shot0000.bmp", picture);
    target.write("shot1.bmp", "the player's");
    const BY_HANDLE_FILE_INFORMATION before = InformationOf(game.file(L"shot0000.bmp"));
    SweepRun run;

    MoveScreenshots(ListScreenshots(game.path()), target.path(), run);

    EXPECT_EQ(run.report.done, 1);
    EXPECT_TRUE(SortedNames(game.path()).empty());
    ASSERT_EQ(SortedNames(target.path()), (std::vector<std::string>{"shot1.bmp", "shot2.bmp"}));
    EXPECT_EQ(ReadWholeFile(target.file("shot1.bmp")), "the player's");
    EXPECT_EQ(ReadWholeFile(target.file("shot2.bmp")), picture);
    const BY_HANDLE_FILE_INFORMATION after = InformationOf(target.file(L"shot2.bmp"));
    EXPECT_EQ(after.nFileIndexHigh, before.nFileIndexHigh);
    EXPECT_EQ(after.nFileIndexLow, before.nFileIndexLow);
    EXPECT_EQ(CompareFileTime(&after.ftCreationTime, &before.ftCreationTime), 0);
    EXPECT_EQ(CompareFileTime(&after.ftLastWriteTime, &before.ftLastWriteTime), 0);
}

// Another copy's outputs written ahead after the sweep scanned the folder,
// more of them than the names an output tries: the first name found taken
// costs one fresh scan, and the output follows them.
TEST(SweepFiles, NamesTakenAheadSinceTheScanCostOneScan) {
    constexpr int kTakenAhead = 150;
    for (bool moving : {false, true}) {
        SCOPED_TRACE(moving ? "move" : "convert");
        const std::string extension = moving ? ".bmp" : ".jpg";
        TempDir game, target;
        game.write("shot0000.bmp", ToString(BuildBmp24(Coloured(1))));
        game.write("shot0001.bmp", ToString(BuildBmp24(Coloured(2))));
        SweepRun run;
        bool written = false;
        // Between the screenshots: the first output's name came from the scan.
        run.keepGoing = [&] {
            for (int number = 2; !written && number < 2 + kTakenAhead; ++number)
                target.write("shot" + std::to_string(number) + extension, "another copy's");
            written = true;
            return true;
        };
        const std::vector<Screenshot> screenshots = {{game.path(), L"shot0000.bmp"}, {game.path(), L"shot0001.bmp"}};

        if (moving) {
            EXPECT_NO_THROW(MoveScreenshots(screenshots, target.path(), run));
        } else {
            EXPECT_NO_THROW(ConvertScreenshots(screenshots, target.path(), 75, run));
        }

        EXPECT_EQ(run.report.done, 2);
        const std::string last = "shot" + std::to_string(2 + kTakenAhead) + extension;
        EXPECT_TRUE(FileExists(target.file(last))) << last;
        EXPECT_EQ(SortedNames(target.path()).size(), size_t{kTakenAhead + 2});
        EXPECT_EQ(ReadWholeFile(target.file("shot2" + extension)), "another copy's");
    }
}

// ---------------------------------------------------------------------------
// A screenshot that another program still writes.

// The writer lets go during the wait: the screenshot is handled.
TEST(SweepFiles, ScreenshotReleasedDuringTheWaitIsHandled) {
    for (bool moving : {false, true}) {
        TempDir game, target;
        HANDLE held = HeldForWriting(game, "Screenshots\\Shot0001.png", SmallPng());
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
        SweepRun run;
        // Asked between its tries, the sweep is waiting: the writer lets go.
        run.keepGoing = [&] {
            if (held != INVALID_HANDLE_VALUE) CloseHandle(std::exchange(held, INVALID_HANDLE_VALUE));
            return true;
        };
        if (moving) {
            MoveScreenshots(ListScreenshots(game.path()), target.path(), run);
        } else {
            ConvertScreenshots(ListScreenshots(game.path()), target.path(), 75, run);
        }
        const bool answered = held == INVALID_HANDLE_VALUE;
        if (!answered) CloseHandle(held);
        EXPECT_TRUE(answered) << "the sweep did not answer while it waited " << moving;
        EXPECT_EQ(run.report.done, 1) << moving;
        EXPECT_TRUE(run.report.stayed.empty()) << moving;
        EXPECT_EQ(SortedNames(target.path()), std::vector<std::string>{moving ? "shot1.png" : "shot1.jpg"});
    }
}

// One wait for the whole sweep: six held screenshots together wait the
// sweep's budget, then all stay. A budget for each would wait six budgets;
// the bound of three leaves a loaded machine two for its own slowness.
TEST(SweepFiles, WaitForWritersIsOneBudgetForTheSweep) {
    constexpr int kHeld = 6;
    TempDir game;
    std::vector<HANDLE> held;
    for (int i = 0; i < kHeld; ++i)
        held.push_back(HeldForWriting(game, "Screenshots\\" + std::string(1, char('a' + i)) + ".png", SmallPng()));
    SweepRun run;
    auto start = std::chrono::steady_clock::now();
    ConvertScreenshots(ListScreenshots(game.path()), std::nullopt, 75, run);
    auto waited = std::chrono::steady_clock::now() - start;
    for (HANDLE handle : held) CloseHandle(handle);

    ASSERT_EQ(run.report.stayed.size(), static_cast<size_t>(kHeld));
    for (const StayedScreenshot& stayed : run.report.stayed) EXPECT_EQ(stayed.cause, StayCause::StillBeingWritten);
    EXPECT_GE(waited, kWriterWait);
    EXPECT_LT(waited, kWriterWait * 3);
}

// Told to stop while it waits, the sweep leaves the held screenshot and the
// rest untouched, and does not count them as stayed.
TEST(SweepFiles, StopDuringTheWaitTouchesNothingMore) {
    TempDir game, target;
    HANDLE held = HeldForWriting(game, "shot0000.bmp", ToString(BuildBmp24(Coloured(1))));
    game.write("shot0001.bmp", ToString(BuildBmp24(Coloured(2))));
    SweepRun run;
    run.keepGoing = [] { return false; };
    std::vector<Screenshot> screenshots = {{game.path(), L"shot0000.bmp"}, {game.path(), L"shot0001.bmp"}};
    ConvertScreenshots(screenshots, target.path(), 75, run);
    CloseHandle(held);

    EXPECT_TRUE(run.report.stoppedEarly);
    EXPECT_TRUE(run.report.stayed.empty());
    EXPECT_EQ(run.report.done, 0);
    EXPECT_TRUE(SortedNames(target.path()).empty());
}

// ---------------------------------------------------------------------------
// A copy that fails is decided by its source.

enum class CopyFault { SourceTakenAwayMeanwhile, OutputSide };
CopyFault copyFault;
std::wstring failingSource, takenTo, sourceFolder;
decltype(&CopyFileW) realCopy;
decltype(&MoveFileExW) realMove;

// The target on another volume: a source is copied, not renamed.
BOOL WINAPI RenameAcrossVolumes(LPCWSTR source, LPCWSTR renamed, DWORD flags) {
    if (std::wstring(source).starts_with(sourceFolder + L"\\")) {
        SetLastError(ERROR_NOT_SAME_DEVICE);
        return FALSE;
    }
    return realMove(source, renamed, flags);
}

BOOL WINAPI FailingCopy(LPCWSTR source, LPCWSTR copy, BOOL failIfExists) {
    if (failingSource != source) return realCopy(source, copy, failIfExists);
    // Another program moves it away: the sweep's own handle shares deleting.
    if (copyFault == CopyFault::SourceTakenAwayMeanwhile) MoveFileW(source, takenTo.c_str());
    SetLastError(copyFault == CopyFault::OutputSide ? ERROR_DISK_FULL : ERROR_ACCESS_DENIED);
    return FALSE;
}

// A source that another program took away while it was copied fails alone and
// the move goes on; a copy that fails while its source is there is the
// output side's failure and ends the move before the next screenshot, which
// could still be written.
TEST(SweepFiles, FailedCopyIsTheSourcesOnlyWhenTheSourceCannotBeOpened) {
    for (CopyFault fault : {CopyFault::SourceTakenAwayMeanwhile, CopyFault::OutputSide}) {
        const bool outputSide = fault == CopyFault::OutputSide;
        TempDir game, target;
        const std::string later = ToString(BuildBmp24(Coloured(2)));
        game.write("shot0000.bmp", ToString(BuildBmp24(Coloured(1))));
        game.write("shot0001.bmp", later);
        copyFault = fault;
        failingSource = game.file(L"shot0000.bmp");
        takenTo = WideFromAnsi(game.subfolder("elsewhere")) + L"\\shot0000.bmp";
        sourceFolder = WideFromAnsi(game.path());
        ImportPatch patch("kernel32.dll", "CopyFileW", reinterpret_cast<const void*>(&FailingCopy));
        ImportPatch acrossVolumes("kernel32.dll", "MoveFileExW", reinterpret_cast<const void*>(&RenameAcrossVolumes));
        ASSERT_TRUE(patch.Applied() && acrossVolumes.Applied());
        realCopy = reinterpret_cast<decltype(&CopyFileW)>(patch.Original());
        realMove = reinterpret_cast<decltype(&MoveFileExW)>(acrossVolumes.Original());
        SweepRun run;
        std::vector<Screenshot> screenshots = {{game.path(), L"shot0000.bmp"}, {game.path(), L"shot0001.bmp"}};

        if (outputSide) {
            EXPECT_THROW(MoveScreenshots(screenshots, target.path(), run), OutputFileError);
        } else {
            EXPECT_NO_THROW(MoveScreenshots(screenshots, target.path(), run));
        }

        EXPECT_TRUE(run.report.stayed.empty()) << outputSide;
        EXPECT_EQ(run.report.done, outputSide ? 0 : 1);
        EXPECT_EQ(SortedNames(target.path()),
                  outputSide ? std::vector<std::string>{} : std::vector<std::string>{"shot1.bmp"});
        EXPECT_EQ(FileExists(game.file("shot0001.bmp")), outputSide) << "the next screenshot";
        if (outputSide) {
            EXPECT_EQ(ReadWholeFile(game.file("shot0001.bmp")), later);
        }
    }
}

// ---------------------------------------------------------------------------
// Several workers convert ahead while the sweep's thread writes.

// PNGs of the patched game, each its own width from 10 pixels on; returns
// the widths in the order the sweep lists them.
std::vector<uint32_t> WritePngsOfTheirOwnWidths(TempDir& game, int count) {
    game.subfolder("Screenshots");
    std::map<std::wstring, uint32_t> widthOf;
    for (int i = 0; i < count; ++i) {
        const std::string name = "Shot000" + std::to_string(i) + ".png";
        widthOf[WideFromAnsi(name)] = 10 + i;
        game.write("Screenshots\\" + name, ToString(BuildPng(Black(10 + i, 6))));
    }
    std::vector<uint32_t> widths;
    for (const Screenshot& screenshot : ListScreenshots(game.path())) widths.push_back(widthOf[screenshot.name]);
    return widths;
}

// The widths of shot1.jpg, shot2.jpg ... in the folder, as many as there are.
std::vector<uint32_t> OutputWidths(const std::string& folder) {
    std::vector<uint32_t> widths;
    for (int number = 1; FileExists(folder + "\\shot" + std::to_string(number) + ".jpg"); ++number) {
        std::string bytes = ReadWholeFile(folder + "\\shot" + std::to_string(number) + ".jpg");
        widths.push_back(DecodeJpeg(std::vector<uint8_t>(bytes.begin(), bytes.end())).width);
    }
    return widths;
}

struct WorkerStayCase {
    const char* name;
    // Makes the fourth of eight PNGs fail; may hand back a handle it keeps.
    std::function<HANDLE(TempDir& game, const std::string& name)> make;
    StayCause cause;
};

class WorkersStayTest : public testing::TestWithParam<WorkerStayCase> {};

// A screenshot whose own source fails, between good ones, stays with its
// cause; the others are converted and numbered in listing order.
TEST_P(WorkersStayTest, LeaveTheFailingOneAndConvertTheRestInOrder) {
    TempDir game, target;
    std::vector<uint32_t> widths = WritePngsOfTheirOwnWidths(game, 8);
    const std::string failing = AnsiFromWide(ListScreenshots(game.path())[3].name);
    HANDLE held = GetParam().make(game, "Screenshots\\" + failing);
    widths.erase(widths.begin() + 3);
    SweepRun run;
    run.workers = 4;
    run.writerWaitLeft = std::chrono::milliseconds(200);

    ConvertScreenshots(ListScreenshots(game.path()), target.path(), 75, run);
    if (held != INVALID_HANDLE_VALUE) CloseHandle(held);

    ASSERT_EQ(run.report.stayed.size(), 1u);
    EXPECT_EQ(run.report.stayed[0].name, WideFromAnsi("Screenshots\\" + failing));
    EXPECT_EQ(run.report.stayed[0].cause, GetParam().cause);
    EXPECT_EQ(run.report.done, 7);
    EXPECT_EQ(OutputWidths(target.path()), widths);
    EXPECT_EQ(SortedNames(target.path()).size(), 7u) << "a file besides the outputs";
    EXPECT_EQ(SortedNames(game.path() + "\\Screenshots"), std::vector<std::string>{failing});
}

const WorkerStayCase kWorkerStayCases[] = {
    {"NotAPng", [](TempDir& g, const std::string& name) { return Write(g, name, "text"); }, StayCause::NotAPicture},
    {"ZeroBytePng", [](TempDir& g, const std::string& name) { return Write(g, name, ""); }, StayCause::NotAPicture},
    {"TooWideForJpeg",
     [](TempDir& g, const std::string& name) { return Write(g, name, ToString(BuildPng(Black(65501, 1)))); },
     StayCause::TooLargeForJpeg},
    {"HeldByAWriter",
     [](TempDir& g, const std::string& name) { return HeldForWriting(g, name, ReadWholeFile(g.file(name))); },
     StayCause::StillBeingWritten},
};

INSTANTIATE_TEST_SUITE_P(Causes, WorkersStayTest, testing::ValuesIn(kWorkerStayCases),
                         [](const testing::TestParamInfo<WorkerStayCase>& info) { return std::string(info.param.name); });

// A writer holds the third screenshot when its worker comes to it and lets
// go while the sweep's thread waits for it in its turn: it is converted
// there, numbered in its place.
TEST(SweepFiles, HeldScreenshotIsConvertedInItsTurnOnceItsWriterLetsGo) {
    TempDir game, target;
    const std::vector<uint32_t> widths = WritePngsOfTheirOwnWidths(game, 8);
    const std::string third = AnsiFromWide(ListScreenshots(game.path())[2].name);
    HANDLE held = HeldForWriting(game, "Screenshots\\" + third, ReadWholeFile(game.file("Screenshots\\" + third)));
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    SweepRun run;
    run.workers = 4;
    int askedAtTheThird = 0;
    // The first time between the screenshots, the second in the wait.
    run.keepGoing = [&] {
        if (held != INVALID_HANDLE_VALUE && SortedNames(target.path()).size() == 2 && ++askedAtTheThird == 2) {
            CloseHandle(held);
            held = INVALID_HANDLE_VALUE;
        }
        return true;
    };

    ConvertScreenshots(ListScreenshots(game.path()), target.path(), 75, run);
    if (held != INVALID_HANDLE_VALUE) CloseHandle(held);

    EXPECT_TRUE(run.report.stayed.empty());
    EXPECT_EQ(run.report.done, 8);
    EXPECT_EQ(OutputWidths(target.path()), widths);
}

// Told to stop after the third output, as at a log-off: the rest stay as
// they were, and what the workers converted ahead leaves nothing on the disk.
TEST(SweepFiles, StopMidSweepLeavesTheRestAndNothingOfTheWorkAhead) {
    TempDir game, target;
    std::map<std::string, std::string> sources;
    for (int i = 0; i < 12; ++i) {
        const std::string name = "shot00" + std::to_string(10 + i) + ".bmp";
        sources[name] = ToString(BuildBmp24(MakeBitmap(200, 150, [&](uint32_t x, uint32_t) {
            return Rgb{uint8_t(x + i), 9, 9};
        })));
        game.write(name, sources[name]);
    }
    const std::vector<Screenshot> screenshots = ListScreenshots(game.path());
    SweepRun run;
    run.workers = 4;
    run.keepGoing = [&] { return SortedNames(target.path()).size() < 3; };

    ConvertScreenshots(screenshots, target.path(), 75, run);

    EXPECT_TRUE(run.report.stoppedEarly);
    EXPECT_EQ(run.report.done, 3);
    EXPECT_TRUE(run.report.stayed.empty());
    EXPECT_EQ(SortedNames(target.path()), (std::vector<std::string>{"shot1.jpg", "shot2.jpg", "shot3.jpg"}));
    std::vector<std::string> left;
    for (size_t i = 3; i < screenshots.size(); ++i) {
        const std::string name = AnsiFromWide(screenshots[i].name);
        left.push_back(name);
        EXPECT_EQ(ReadWholeFile(game.file(name)), sources[name]);
    }
    std::sort(left.begin(), left.end());
    EXPECT_EQ(SortedNames(game.path()), left);
}

// A worker held at its read of the second screenshot until the sweep asks
// whether to go on, which it does while it waits for that one.
std::string heldRead;
HANDLE releaseHeldRead;
DWORD sweepsThread;
decltype(&ReadFile) realRead;

BOOL WINAPI ReadHeldForTheSweep(HANDLE file, LPVOID buffer, DWORD bytes, LPDWORD read, LPOVERLAPPED overlapped) {
    char path[MAX_PATH * 2] = {};
    if (GetCurrentThreadId() != sweepsThread && GetFinalPathNameByHandleA(file, path, sizeof path, 0) &&
        std::string(path).ends_with(heldRead))
        WaitForSingleObject(releaseHeldRead, INFINITE);
    return realRead(file, buffer, bytes, read, overlapped);
}

// The sweep waits for the screenshot whose conversion a worker has in hand:
// a stop asked meanwhile, at a log-off, is taken within the wait, and that
// screenshot stays as it was.
TEST(SweepFiles, StopIsTakenWhileAWorkerConvertsTheNext) {
    TempDir game, target;
    std::vector<std::string> pictures;
    for (int i = 0; i < 3; ++i) {
        pictures.push_back(ToString(BuildBmp24(Coloured(static_cast<uint8_t>(40 * i)))));
        game.write("shot000" + std::to_string(i) + ".bmp", pictures.back());
    }
    const std::vector<Screenshot> screenshots = {
        {game.path(), L"shot0000.bmp"}, {game.path(), L"shot0001.bmp"}, {game.path(), L"shot0002.bmp"}};
    ScopedHandle release(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    releaseHeldRead = release.get();
    heldRead = "\\shot0001.bmp";
    sweepsThread = GetCurrentThreadId();
    ImportPatch patch("kernel32.dll", "ReadFile", reinterpret_cast<const void*>(&ReadHeldForTheSweep));
    ASSERT_TRUE(patch.Applied());
    realRead = reinterpret_cast<decltype(&ReadFile)>(patch.Original());
    SweepRun run;
    run.workers = 2;
    int askedAfterTheFirst = 0;
    // The first time between the screenshots, the second in the wait.
    run.keepGoing = [&] {
        if (SortedNames(target.path()).empty() || ++askedAfterTheFirst < 2) return true;
        SetEvent(release.get());
        return false;
    };

    ConvertScreenshots(screenshots, target.path(), 75, run);

    EXPECT_TRUE(run.report.stoppedEarly);
    EXPECT_EQ(run.report.done, 1);
    EXPECT_EQ(SortedNames(target.path()), std::vector<std::string>{"shot1.jpg"});
    EXPECT_EQ(ReadWholeFile(game.file("shot0001.bmp")), pictures[1]);
    EXPECT_EQ(ReadWholeFile(game.file("shot0002.bmp")), pictures[2]);
}

// Memory that runs out on the workers alone: a large block is refused to
// every thread but the sweep's, and to the sweep's too while a thread that
// asked for memory beside it still runs, so that only a second try with the
// workers ended gets it. Nothing here may allocate: it is the allocator.
DWORD memoryThread;
decltype(&malloc) realMalloc;
SRWLOCK othersLock = SRWLOCK_INIT;
ScopedHandle others[64];
size_t othersNoted = 0;

bool AnotherThreadRuns() {
    AcquireSRWLockExclusive(&othersLock);
    bool runs = false;
    for (size_t i = 0; i < othersNoted && !runs; ++i) runs = WaitForSingleObject(others[i].get(), 0) == WAIT_TIMEOUT;
    ReleaseSRWLockExclusive(&othersLock);
    return runs;
}

void NoteThisThread() {
    const DWORD id = GetCurrentThreadId();
    AcquireSRWLockExclusive(&othersLock);
    bool noted = false;
    for (size_t i = 0; i < othersNoted && !noted; ++i) noted = GetThreadId(others[i].get()) == id;
    if (!noted && othersNoted < std::size(others))
        others[othersNoted++] = ScopedHandle(OpenThread(SYNCHRONIZE | THREAD_QUERY_INFORMATION, FALSE, id));
    ReleaseSRWLockExclusive(&othersLock);
}

void* MallocRefusedToWorkers(size_t bytes) {
    const bool large = bytes >= (size_t{1} << 20);
    if (GetCurrentThreadId() != memoryThread) {
        NoteThisThread();
        if (large) return nullptr;
    } else if (large && AnotherThreadRuns()) {
        return nullptr;
    }
    return realMalloc(bytes);
}

// What would convert with no worker running never fails for the memory the
// workers take: tried again with them ended, it converts, in its place.
TEST(SweepFiles, ScreenshotThatRanOutOfMemoryBesideTheWorkersConvertsWithNone) {
    TempDir game, target;
    std::map<std::wstring, uint32_t> widthOf;
    for (int i = 0; i < 6; ++i) {
        const std::string name = "shot000" + std::to_string(i) + ".bmp";
        const uint32_t width = i % 2 == 0 ? 800 + i : 64 + i;
        widthOf[WideFromAnsi(name)] = width;
        game.write(name, ToString(BuildBmp24(Black(width, 600))));
    }
    const std::vector<Screenshot> screenshots = ListScreenshots(game.path());
    std::vector<uint32_t> widths;
    for (const Screenshot& screenshot : screenshots) widths.push_back(widthOf[screenshot.name]);
    memoryThread = GetCurrentThreadId();
    ImportPatch patch("msvcrt.dll", "malloc", reinterpret_cast<const void*>(&MallocRefusedToWorkers));
    ASSERT_TRUE(patch.Applied());
    realMalloc = reinterpret_cast<decltype(&malloc)>(patch.Original());
    SweepRun run;
    run.workers = 3;

    ConvertScreenshots(screenshots, target.path(), 75, run);

    EXPECT_TRUE(run.report.stayed.empty());
    EXPECT_EQ(run.report.done, 6);
    EXPECT_EQ(OutputWidths(target.path()), widths);
}
// ---------------------------------------------------------------------------
// Names outside the code page. Under Wine's default code page (1252, Western)
// the ANSI search gives "Łódź 2024.png" as "Lódz 2024.png", a name that is
// not there, and "Ālpha.png" as "Alpha.png", the other file beside it; a
// Japanese or Cyrillic name comes as question marks.

// A move on one volume is a rename; across volumes, a copy and a delete.
enum class NameAction { ConvertInPlace, ConvertAndMove, Move, MoveAcrossVolumes };

struct NameCase {
    const char* name;
    std::vector<std::wstring> bitmaps;  // in the game folder
    std::vector<std::wstring> pngs;     // in its Screenshots folder
};

const NameCase kNameCases[] = {
    {"OfTheCodePage", {L"shot0001 é.bmp"}, {L"Café.png"}},
    {"BestFitMeetsAnotherFile", {L"shot0001 Ł.bmp", L"shot0001 L.bmp"}, {L"Ālpha.png", L"Alpha.png"}},
    {"BestFitMeetsNone", {L"shotŁódź.bmp"}, {L"Łódź 2024.png"}},
    {"OfNoCodePage", {L"shot スクリーン.bmp", L"shot Снимок.bmp"}, {L"スクリーンショット.png", L"Снимок экрана.png"}},
};

bool OutsideAscii(const std::wstring& name) {
    return std::any_of(name.begin(), name.end(), [](wchar_t c) { return c > 0x7F; });
}

class NameOutsideTheCodePage : public testing::TestWithParam<std::tuple<NameCase, NameAction>> {};

// Each source is a picture of its own width: every output is told by it (a
// moved one by its bytes, a renamed one by its file index too), so a
// screenshot handled twice, or one handled in another's place, shows. The
// names outside ASCII go first: a best-fit look-alike then comes before the
// file it would be taken for.
TEST_P(NameOutsideTheCodePage, EachIsConvertedOrMovedOnceWithItsSourceGone) {
    const auto& [c, action] = GetParam();
    const bool moving = action == NameAction::Move || action == NameAction::MoveAcrossVolumes;
    TempDir game, target;
    const std::string shots = game.subfolder("Screenshots");
    struct Source {
        std::wstring path;
        std::string bytes;
        uint32_t width;
        std::string outputFolder;
        BY_HANDLE_FILE_INFORMATION information;
    };
    std::vector<Source> sources;
    auto add = [&](const std::string& folder, const std::wstring& name, bool png) {
        const auto width = static_cast<uint32_t>(4 + sources.size());
        const Bitmap picture = MakeBitmap(width, 2, [](uint32_t x, uint32_t) { return Rgb{uint8_t(x * 30), 60, 90}; });
        const std::string bytes = ToString(png ? BuildPng(picture) : BuildBmp24(picture));
        const std::wstring path = WideFromAnsi(folder) + L"\\" + name;
        WriteWholeFile(path, bytes);
        sources.push_back({path, bytes, width, action == NameAction::ConvertInPlace ? folder : target.path(),
                           InformationOf(path)});
    };
    for (const std::wstring& name : c.bitmaps) add(game.path(), name, false);
    for (const std::wstring& name : c.pngs) add(shots, name, true);
    std::vector<Screenshot> screenshots = ListScreenshots(game.path());
    std::stable_partition(screenshots.begin(), screenshots.end(),
                          [](const Screenshot& shot) { return OutsideAscii(shot.name); });
    SweepRun run;

    if (moving) {
        std::optional<ImportPatch> acrossVolumes;
        if (action == NameAction::MoveAcrossVolumes) {
            sourceFolder = WideFromAnsi(game.path());
            acrossVolumes.emplace("kernel32.dll", "MoveFileExW", reinterpret_cast<const void*>(&RenameAcrossVolumes));
            ASSERT_TRUE(acrossVolumes->Applied());
            realMove = reinterpret_cast<decltype(&MoveFileExW)>(acrossVolumes->Original());
        }
        MoveScreenshots(screenshots, target.path(), run);
    } else {
        std::optional<std::string> targetFolder;
        if (action == NameAction::ConvertAndMove) targetFolder = target.path();
        ConvertScreenshots(screenshots, targetFolder, 75, run);
    }

    for (const StayedScreenshot& stayed : run.report.stayed) ADD_FAILURE() << "stayed: " << Utf8(stayed.name);
    EXPECT_EQ(run.report.done, static_cast<int>(sources.size()));
    for (const Source& source : sources) EXPECT_FALSE(FileExists(source.path)) << Utf8(source.path);
    // Which source an output is; none: -1.
    auto sourceOf = [&](const std::wstring& output) {
        const std::string bytes = ReadWholeFile(output);
        const BY_HANDLE_FILE_INFORMATION information = InformationOf(output);
        for (size_t i = 0; i < sources.size(); ++i) {
            const Source& source = sources[i];
            bool sameFile = information.nFileIndexHigh == source.information.nFileIndexHigh &&
                            information.nFileIndexLow == source.information.nFileIndexLow;
            bool isItsOutput =
                moving ? bytes == source.bytes && sameFile == (action == NameAction::Move)
                       : bytes.size() > 2 && bytes[0] == '\xFF' && bytes[1] == '\xD8' &&
                             DecodeJpeg(std::vector<uint8_t>(bytes.begin(), bytes.end())).width == source.width;
            if (isItsOutput) return static_cast<int>(i);
        }
        return -1;
    };
    for (const std::string& folder : {game.path(), shots, target.path()}) {
        std::vector<int> expected, found;
        for (size_t i = 0; i < sources.size(); ++i)
            if (sources[i].outputFolder == folder) expected.push_back(static_cast<int>(i));
        for (const std::wstring& name : SortedNames(WideFromAnsi(folder)))
            if (name != L"Screenshots") found.push_back(sourceOf(WideFromAnsi(folder) + L"\\" + name));
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found, expected) << folder;
    }
}

std::string NameCaseName(const testing::TestParamInfo<std::tuple<NameCase, NameAction>>& info) {
    const char* actions[] = {"ConvertInPlace", "ConvertAndMove", "Move", "MoveAcrossVolumes"};
    return std::string(std::get<0>(info.param).name) + actions[static_cast<int>(std::get<1>(info.param))];
}

INSTANTIATE_TEST_SUITE_P(Names, NameOutsideTheCodePage,
                         testing::Combine(testing::ValuesIn(kNameCases),
                                          testing::Values(NameAction::ConvertInPlace, NameAction::ConvertAndMove,
                                                          NameAction::Move, NameAction::MoveAcrossVolumes)),
                         NameCaseName);

}  // namespace
