// The sweep's file work on its own, with names as a listing gave them.

#include "sweep/SweepFiles.h"

#include "imaging/BitmapFile.h"
#include "imaging/JpegEncoder.h"
#include "sweep/ShotNames.h"
#include "tests/support/BmpBuilder.h"
#include "tests/support/ImportPatch.h"
#include "tests/support/JpegInspection.h"
#include "tests/support/PngBuilder.h"
#include "tests/support/TempDir.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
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

// ---------------------------------------------------------------------------
// What counts as a screenshot.

std::vector<std::string> NamesOf(const std::vector<Screenshot>& screenshots) {
    std::vector<std::string> names;
    for (const Screenshot& shot : screenshots) names.push_back(shot.folder + "|" + shot.name);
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

// ---------------------------------------------------------------------------
// Leftovers of a killed copy.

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
        if (shot.folder == shots) pngs.push_back(ReadWholeFile(shots + "\\" + shot.name));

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
    const char* stayed;  // as reported
    // Makes the bad entry; may hand back a handle that it keeps open.
    std::function<HANDLE(TempDir& game)> make;
    StayCause cause;
};

std::string BitmapDeclaring(uint32_t width, uint32_t height) {
    BmpFile fields = Bmp24Fields(Black(1, 1));
    fields.width = static_cast<int32_t>(width);
    fields.height = static_cast<int32_t>(height);
    return ToString(BuildBmp(fields));
}

HANDLE Write(TempDir& game, const std::string& name, const std::string& bytes) {
    if (name.find('\\') != std::string::npos) game.subfolder(name.substr(0, name.find('\\')));
    game.write(name, bytes);
    return INVALID_HANDLE_VALUE;
}

HANDLE HeldForWriting(TempDir& game, const std::string& name, const std::string& bytes) {
    Write(game, name, bytes);
    return CreateFileA(game.file(name).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
}

class StayedScreenshotTest : public testing::TestWithParam<StayCase> {};

TEST_P(StayedScreenshotTest, StaysWithItsCauseAndTheNextIsHandled) {
    const StayCase& c = GetParam();
    TempDir game, target;
    HANDLE held = c.make(game);
    auto contents = [&] {
        DWORD attributes = GetFileAttributesA(game.file(c.stayed).c_str());
        return attributes & FILE_ATTRIBUTE_DIRECTORY ? std::string("a folder") : ReadWholeFile(game.file(c.stayed));
    };
    const std::string bad = contents();
    game.write("shot0009.bmp", ToString(BuildBmp24(Coloured(50))));
    SweepRun run;
    run.writerWaitLeft = std::chrono::milliseconds(200);

    std::vector<Screenshot> screenshots = ListScreenshots(game.path());
    ASSERT_EQ(screenshots.size(), 2u);
    // The bad one first, whatever the search's order.
    if (screenshots[0].name == "shot0009.bmp" && screenshots[1].folder == game.path())
        std::swap(screenshots[0], screenshots[1]);
    if (c.moving) {
        MoveScreenshots(screenshots, target.path(), run);
    } else {
        ConvertScreenshots(screenshots, target.path(), 75, run);
    }
    if (held != INVALID_HANDLE_VALUE) CloseHandle(held);

    ASSERT_EQ(run.report.stayed.size(), 1u);
    EXPECT_EQ(run.report.stayed[0].name, c.stayed);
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
    {"FolderOfAShotName", true, "shot0001.bmp",
     [](TempDir& g) {
         g.subfolder("shot0001.bmp");
         return INVALID_HANDLE_VALUE;
     },
     StayCause::Unreadable},
};

INSTANTIATE_TEST_SUITE_P(Causes, StayedScreenshotTest, testing::ValuesIn(kStayCases),
                         [](const testing::TestParamInfo<StayCase>& info) { return std::string(info.param.name); });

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
    EXPECT_EQ(run.report.stayed[0].name, "Screenshots\\a.png");
    EXPECT_EQ(run.report.stayed[0].cause, StayCause::OutputPathTooLong);
    EXPECT_EQ(run.report.done, 1);
    EXPECT_EQ(SortedNames(game), (std::vector<std::string>{"Screenshots", "shot1.jpg"}));
    EXPECT_EQ(SortedNames(ScreenshotsFolderOf(game)), std::vector<std::string>{"a.png"});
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
    std::vector<Screenshot> screenshots = {{game.path(), "shot0000.bmp"}, {game.path(), "shot0001.bmp"}};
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
std::string failingSource, takenTo;
decltype(&CopyFileA) realCopy;

BOOL WINAPI FailingCopy(LPCSTR source, LPCSTR copy, BOOL failIfExists) {
    if (failingSource != source) return realCopy(source, copy, failIfExists);
    // Another program moves it away: the sweep's own handle shares deleting.
    if (copyFault == CopyFault::SourceTakenAwayMeanwhile) MoveFileA(source, takenTo.c_str());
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
        failingSource = game.file("shot0000.bmp");
        takenTo = game.subfolder("elsewhere") + "\\shot0000.bmp";
        ImportPatch patch("kernel32.dll", "CopyFileA", reinterpret_cast<const void*>(&FailingCopy));
        ASSERT_TRUE(patch.Applied());
        realCopy = reinterpret_cast<decltype(&CopyFileA)>(patch.Original());
        SweepRun run;
        std::vector<Screenshot> screenshots = {{game.path(), "shot0000.bmp"}, {game.path(), "shot0001.bmp"}};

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
        if (outputSide) EXPECT_EQ(ReadWholeFile(game.file("shot0001.bmp")), later);
    }
}

}  // namespace
