// The stand-in game and the screenshot files it writes.

#include "tests/support/Driver.h"
#include "tools/shots/Shots.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

using namespace driver;

// The Shots tests take the bitmap and PNG bytes apart field by field and compare the pixels with
// the picture they came from. The StandInGame tests then run the game as a process in a temporary
// folder and compare its files with what the same shots functions return, so they lean on the
// first group for the formats themselves. A shot's seed is its position in the options, bitmaps
// first and PNGs after them, whatever number its file gets. The files are read as soon as the
// constructor returns, so it must not return before they are written.
std::uint32_t Le32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes.at(at + i));
    return value;
}

// Low byte first: 18 00 at offset 28 gives 0x0018, which is 24. The casts to unsigned char keep a
// byte of 0x80 or more from being sign-extended over the other one, and at() throws when the file
// is too short.
std::uint16_t Le16(const std::string& bytes, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes.at(at)) |
                                      static_cast<unsigned char>(bytes.at(at + 1)) << 8);
}

TEST(Shots, BitmapIs24BitBottomUpWithPaddedRows) {
    shots::Picture picture = shots::MakeShot(3, 2, 0);
    std::string file = shots::BmpFile(picture);
    const std::size_t stride = 12;  // 9 bytes of pixels, padded to 4
    // 54 is the 14-byte file header plus the 40-byte info header; with two rows of 12 the file has
    // 78 bytes.
    ASSERT_EQ(file.size(), 54 + 2 * stride);
    EXPECT_EQ(file.substr(0, 2), "BM");
    EXPECT_EQ(Le32(file, 2), file.size());
    EXPECT_EQ(Le32(file, 10), 54u);
    EXPECT_EQ(Le32(file, 14), 40u);
    EXPECT_EQ(static_cast<std::int32_t>(Le32(file, 18)), 3);
    // The sign matters: a positive height means bottom-up rows, a negative one would mean
    // top-down.
    EXPECT_EQ(static_cast<std::int32_t>(Le32(file, 22)), 2);
    EXPECT_EQ(Le16(file, 28), 24);
    EXPECT_EQ(Le32(file, 30), 0u);
    // The file's first row is the picture's bottom row.
    EXPECT_EQ(file.compare(54, 9, reinterpret_cast<const char*>(&picture.bgr[9]), 9), 0);
    // The picture holds its top row first and without padding, so its rows start at bgr[0] and
    // bgr[9], while the file's start at 54 and 66.
    EXPECT_EQ(file.compare(54 + stride, 9, reinterpret_cast<const char*>(&picture.bgr[0]), 9), 0);
    EXPECT_EQ(file.substr(54 + 9, 3), std::string(3, '\0'));
}

// PNG numbers have the high byte first, so this loop runs the other way from Le32: 00 00 00 03
// gives 3.
std::uint32_t Be32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value = value << 8 | static_cast<unsigned char>(bytes.at(at + i));
    return value;
}

TEST(Shots, PngIsOpaqueEightBitRgbaUnfilteredAtZlibsDefaultLevel) {
    shots::Picture picture = shots::MakeShot(3, 2, 0);
    std::string file = shots::PngFile(picture);
    ASSERT_EQ(file.substr(0, 8), "\x89PNG\r\n\x1a\n");
    std::vector<std::string> types;
    std::string header, data;
    // A chunk is a 4-byte length, a 4-byte type, the data and a 4-byte checksum, 12 bytes more
    // than its data. The 13-byte IHDR at 8 thus puts the next chunk at 33. The length is checked
    // before it is used, so a wrong one ends the test instead of the walk running past the file.
    for (std::size_t at = 8; at < file.size();) {
        const std::uint32_t length = Be32(file, at);
        ASSERT_LE(at + 12 + length, file.size());
        types.push_back(file.substr(at + 4, 4));
        if (types.back() == "IHDR") header = file.substr(at + 8, length);
        if (types.back() == "IDAT") data += file.substr(at + 8, length);
        at += 12 + length;
    }
    EXPECT_EQ(types, (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
    ASSERT_EQ(header.size(), 13u);
    EXPECT_EQ(Be32(header, 0), 3u);
    EXPECT_EQ(Be32(header, 4), 2u);
    // The length 5 is given because the text contains zero bytes, where a plain literal would end.
    EXPECT_EQ(header.substr(8), std::string("\x08\x06\x00\x00\x00", 5));  // 8 bits, RGBA, not interlaced
    ASSERT_GE(data.size(), 2u);
    // The top two bits of a zlib stream's second byte hold the level class; 0x9C, for one, gives
    // 2, the default.
    EXPECT_EQ(static_cast<unsigned char>(data[1]) >> 6, 2) << "zlib's level field: not the default level";

    // A filter byte, then four bytes a pixel: 13 a row and 26 for both. The buffer has 27, so a
    // stream with one byte too many shows in the size instead of passing as complete.
    const std::size_t rowBytes = 1 + 3 * 4;
    std::string rows(2 * rowBytes + 1, '\0');  // one byte spare, to tell a longer stream
    uLongf size = static_cast<uLongf>(rows.size());
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(rows.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
                         static_cast<uLong>(data.size())),
              Z_OK);
    ASSERT_EQ(size, 2 * rowBytes);
    for (std::size_t y = 0; y < 2; ++y) {
        // Filter 0 leaves the bytes as they are, which is what lets the pixels below be compared
        // directly.
        EXPECT_EQ(rows[y * rowBytes], '\0') << "row " << y << "'s filter";
        for (std::size_t x = 0; x < 3; ++x) {
            // Both sides have the top row first, but the channels are reversed and alpha is added.
            // Pixel 2 of row 1 starts at (3 + 2) * 3 = 15 in the picture and at 13 + 1 + 8 = 22 in
            // the rows.
            const std::uint8_t* bgr = &picture.bgr[(y * 3 + x) * 3];
            EXPECT_EQ(rows.substr(y * rowBytes + 1 + x * 4, 4),
                      (std::string{static_cast<char>(bgr[2]), static_cast<char>(bgr[1]), static_cast<char>(bgr[0]),
                                   static_cast<char>(0xFF)}))
                << "pixel " << x << ", " << y;
        }
    }
}

TEST(Shots, AreDeterministicAndDifferBySeed) {
    EXPECT_EQ(shots::MakeShot(64, 48, 1).bgr, shots::MakeShot(64, 48, 1).bgr);
    EXPECT_NE(shots::MakeShot(64, 48, 1).bgr, shots::MakeShot(64, 48, 2).bgr);
    shots::Picture picture = shots::MakeShot(64, 48, 0);
    // Smooth but not flat: many distinct colours.
    std::vector<std::uint32_t> colours;
    for (std::size_t i = 0; i < picture.bgr.size(); i += 3) {
        colours.push_back(picture.bgr[i] | picture.bgr[i + 1] << 8 | picture.bgr[i + 2] << 16);
    }
    // std::unique drops only equal neighbours, so the colours must be sorted for the count to be
    // of distinct ones, out of 64 * 48 = 3072 pixels.
    std::sort(colours.begin(), colours.end());
    EXPECT_GT(std::unique(colours.begin(), colours.end()) - colours.begin(), 500);
}

TEST(Shots, EmptyPictureGivesEmptyFileAndBadSizesThrow) {
    EXPECT_TRUE(shots::BmpFile(shots::MakeShot(0, 0)).empty());
    EXPECT_THROW(shots::MakeShot(5, 0), std::invalid_argument);
    EXPECT_THROW(shots::MakeShot(-1, 4), std::invalid_argument);
}

TEST(StandInGame, WritesItsFilesThenShowsTheViewportUntilStopped) {
    TempDir system;
    system.write("shot0001.bmp", "taken before");
    // Windows file names ignore case, so this one takes number 2 although the game writes its
    // names in small letters.
    system.write("SHOT0002.BMP", "taken in capitals");
    StandInGame::Options options;
    options.makeExe = true;
    // Each shot takes the lowest free number: 0, then 3 and 4, as 1 and 2 are taken. The empty one
    // uses up a number and a seed as well, so the last is compared with seed 2.
    options.shots = {{64, 48}, {0, 0}, {5, 3}};
    StandInGame game(system.path(), options);

    // Found the way Quillmere finds the game.
    EXPECT_EQ(FindWindowA(StandInGame::kViewportClass, nullptr), game.window());
    // Capitals sort before small letters, which puts SHOT0002.BMP and the program first.
    EXPECT_EQ(SortedNames(system.path()), (std::vector<std::string>{"SHOT0002.BMP", "UnrealTournament.exe",
                                                                     "shot0000.bmp", "shot0001.bmp", "shot0003.bmp",
                                                                     "shot0004.bmp"}));
    EXPECT_EQ(ReadWholeFile(system.file("shot0000.bmp")), shots::BmpFile(shots::MakeShot(64, 48, 0)));
    EXPECT_EQ(ReadWholeFile(system.file("shot0001.bmp")), "taken before");
    EXPECT_EQ(ReadWholeFile(system.file("SHOT0002.BMP")), "taken in capitals");
    EXPECT_EQ(ReadWholeFile(system.file("shot0003.bmp")), "");
    EXPECT_EQ(ReadWholeFile(system.file("shot0004.bmp")), shots::BmpFile(shots::MakeShot(5, 3, 2)));
    EXPECT_EQ(ReadWholeFile(system.file("UnrealTournament.exe")), "");

    EXPECT_TRUE(game.process().Running());
    ASSERT_TRUE(game.Stop());
    EXPECT_EQ(game.process().ExitCode(), 0u);
    EXPECT_EQ(FindWindowA(StandInGame::kViewportClass, nullptr), nullptr);
}

// As the game's patch saves them: PNGs in the Screenshots folder, which it
// creates, numbered there on their own.
TEST(StandInGame, WritesPngsIntoTheScreenshotsFolderAfterTheBitmaps) {
    TempDir system;
    StandInGame::Options options;
    options.shots = {{8, 4}};
    options.pngs = {{64, 48}, {0, 0}};
    {
        StandInGame game(system.path(), options);
        // The game has to end before the folders are read, and before a second one starts in them.
        ASSERT_TRUE(game.Stop());
    }
    EXPECT_EQ(SortedNames(system.path()), (std::vector<std::string>{"Screenshots", "shot0000.bmp"}));
    EXPECT_EQ(SortedNames(system.file("Screenshots")), (std::vector<std::string>{"Shot00000.png", "Shot00001.png"}));
    // Number 0 but seed 1: the PNGs are numbered on their own, while the seed counts the bitmap
    // before them.
    EXPECT_EQ(ReadWholeFile(system.file("Screenshots\\Shot00000.png")), shots::PngFile(shots::MakeShot(64, 48, 1)));
    EXPECT_EQ(ReadWholeFile(system.file("Screenshots\\Shot00001.png")), "");

    // A second run goes on from the folder that is there now.
    StandInGame again(system.path(), {.shots = {}, .pngs = {{2, 2}}});
    ASSERT_TRUE(again.Stop());
    // The number goes on from the files on disk, but the seed starts again at 0 with each run.
    EXPECT_EQ(ReadWholeFile(system.file("Screenshots\\Shot00002.png")), shots::PngFile(shots::MakeShot(2, 2, 0)));
}

// Unlike the bitmaps, the PNGs go on from the highest number left, in any
// case, and leave the gaps below it free; a name of another width is none of
// the patch's.
TEST(StandInGame, NumbersItsPngsOnFromTheHighestLeftNotTheLowestFree) {
    TempDir system;
    const std::string screenshots = system.subfolder("Screenshots");
    system.write("Screenshots\\SHOT00003.PNG", "left by an earlier game");
    // If this name counted, the first new file would be Shot00010.png.
    system.write("Screenshots\\Shot0009.png", "four digits");
    {
        StandInGame game(system.path(), {.shots = {}, .pngs = {{4, 4}, {0, 0}}});
        ASSERT_TRUE(game.Stop());
    }
    EXPECT_EQ(SortedNames(screenshots),
              (std::vector<std::string>{"SHOT00003.PNG", "Shot00004.png", "Shot00005.png", "Shot0009.png"}));
    EXPECT_EQ(ReadWholeFile(screenshots + "\\Shot00004.png"), shots::PngFile(shots::MakeShot(4, 4, 0)));
    EXPECT_EQ(ReadWholeFile(screenshots + "\\SHOT00003.PNG"), "left by an earlier game");
}

// The last shot is still being written after the window has gone: readers
// may open it, a program that refuses to share writing may not, and it is
// complete once the game has ended.
TEST(StandInGame, HoldsItsLastShotOpenForWritingAfterTheWindowCloses) {
    TempDir system;
    StandInGame game(system.path(), {.shots = {{16, 16}}, .pngs = {{32, 32}}, .holdLastMs = 1500});
    const std::string held = system.file("Screenshots\\Shot00000.png");
    const std::string whole = shots::PngFile(shots::MakeShot(32, 32, 1));
    // Closes the window without waiting for the process to end, unlike Stop. The checks from here
    // to WaitForExit have to fit into the 1500 ms for which the last shot is held.
    ASSERT_TRUE(game.CloseWindow());
    EXPECT_TRUE(game.process().Running());
    EXPECT_EQ(ReadWholeFile(system.file("shot0000.bmp")), shots::BmpFile(shots::MakeShot(16, 16, 0)));
    {
        // Sharing only reading conflicts with the game's open write handle, so Windows refuses the
        // open. GetLastError is read before any other file call can replace the code.
        ScopedHandle sharingReading(
            CreateFileA(held.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
        EXPECT_FALSE(sharingReading);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    }
    // Half of the bytes are on disk during the hold. Reading them works only if ReadWholeFile
    // shares writing.
    EXPECT_EQ(ReadWholeFile(held), whole.substr(0, whole.size() / 2));

    ASSERT_TRUE(game.process().WaitForExit());
    EXPECT_EQ(game.process().ExitCode(), 0u);
    EXPECT_EQ(ReadWholeFile(held), whole);
}

TEST(StandInGame, EndsByItselfAfterItsRunTime) {
    TempDir system;
    StandInGame::Options options;
    options.runMs = 300;
    options.shots = {{2, 2}};
    // A folder text may end in a separator.
    StandInGame game(system.path() + "\\", options);
    EXPECT_TRUE(FileExists(system.file("shot0000.bmp")));
    // Stop is not called here, so the exit can come only from the run time.
    EXPECT_TRUE(game.process().WaitForExit());
    EXPECT_EQ(game.process().ExitCode(), 0u);
    EXPECT_FALSE(FileExists(system.file("UnrealTournament.exe")));
}

TEST(StandInGame, MissingSystemFolderEndsItWithAnError) {
    TempDir parent;
    // The failure comes out of the constructor, so no test can go on with a game that never showed
    // its window.
    EXPECT_THROW(StandInGame(parent.file("absent"), {}), std::runtime_error);
}

}  // namespace
