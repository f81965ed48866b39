/*
 * Runs the picture readers and the JPEG writer on real files in a temporary folder, checking
 * contents, error messages, sharing with other programs and what is left on disk after a failure.
 * Readers and writer come in two forms. Those given ConversionBuffers are the sweep's: they reuse
 * memory from picture to picture, and the writer among them leaves an existing file alone and
 * returns false. The forms without buffers stand alone, and their writer replaces what is there.
 * Fixtures supply both the bytes of a file and the picture expected from it.
 */
#include "imaging/PictureFiles.h"

#include "base/AnsiText.h"
#include "base/ScopedWin.h"
#include "imaging/JpegEncoder.h"
#include "tests/support/BitmapFixtures.h"
#include "tests/support/BmpBuilder.h"
#include "tests/support/ErrorOf.h"
#include "tests/support/ImagingFiles.h"
#include "tests/support/ImagingInMemory.h"
#include "tests/support/JpegInspection.h"
#include "tests/support/PngBuilder.h"
#include "tests/support/PngFixtures.h"
#include "tests/support/ScarceAddressSpace.h"
#include "tests/support/TempDir.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <jerror.h>

#include <atomic>
#include <string>
#include <thread>

namespace {

// Whether nobody else has the file open: an unshared open succeeds only then.
bool OpenNowhereElse(const std::string& path) {
    // Share mode 0 makes Windows refuse the open while any other handle to the file exists,
    // including one leaked by this process. A missing file also gives false, since OPEN_EXISTING
    // creates nothing.
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);
    return true;
}

// Plays another program that has a file open. Windows checks share modes between handles, not
// processes, so a handle in the test's own process is enough. The file stays held until the object
// leaves its scope.
class OtherProgramsHandle {
public:
    // A failed open does not throw. Tests must check open() first, or they would go on without the
    // file being held at all.
    OtherProgramsHandle(const std::string& path, DWORD access, DWORD share)
        : handle_(CreateFileA(path.c_str(), access, share, nullptr, OPEN_EXISTING, 0, nullptr)) {}
    ~OtherProgramsHandle() {
        if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    }
    bool open() const { return handle_ != INVALID_HANDLE_VALUE; }

private:
    HANDLE handle_;
};

TEST(ReadBitmapFileTest, ReadsEveryFormat) {
    TempDir dir;
    for (const BitmapFixture& fixture : AllBitmapFixtures()) {
        SCOPED_TRACE(fixture.name);
        dir.write("shot0001.bmp", ToString(fixture.bytes));
        Bitmap bitmap = ReadBitmapFile(dir.file("shot0001.bmp"));
        EXPECT_EQ(bitmap.width, fixture.picture.width);
        EXPECT_EQ(bitmap.height, fixture.picture.height);
        EXPECT_EQ(bitmap.pixels, fixture.picture.pixels);
    }
}

// Under the Western code page the A calls would open the best-fit
// "Lódz.bmp" for "Łódź.bmp": another file, or none.
TEST(ReadBitmapFileTest, ReadsANameOutsideTheCodePage) {
    TempDir dir;
    const Bitmap picture = MakeBitmap(3, 2, [](uint32_t x, uint32_t y) { return Rgb{uint8_t(x * 80), uint8_t(y), 9}; });
    WriteWholeFile(dir.file(L"Łódź.bmp"), ToString(BuildBmp24(picture)));
    // The decoy is a 1x1 picture. A reader that went through the code page would open it and
    // return the wrong pixels, so the mistake shows as a wrong picture and not only as a missing
    // file.
    WriteWholeFile(dir.file(L"Lódz.bmp"), ToString(BuildBmp24(MakeBitmap(1, 1, {Rgb{}}))));
    WriteWholeFile(dir.file(L"スクリーン.png"), ToString(BuildPng(picture)));
    ConversionBuffers buffers;
    EXPECT_EQ(ReadBitmapFile(dir.file(L"Łódź.bmp"), buffers).pixels, picture.pixels);
    EXPECT_EQ(ReadPngFile(dir.file(L"スクリーン.png"), buffers).pixels, picture.pixels);
}

// No bytes at all means an empty picture and no error. A file of a single byte is already a read
// error, as BadFilesFailAndAreClosed shows.
TEST(ReadBitmapFileTest, ZeroByteFileIsTheEmptyPicture) {
    TempDir dir;
    dir.write("shot0001.bmp", "");
    Bitmap bitmap = ReadBitmapFile(dir.file("shot0001.bmp"));
    EXPECT_EQ(bitmap.width, 0u);
    EXPECT_EQ(bitmap.height, 0u);
}

TEST(ReadBitmapFileTest, MissingFileOrFolderCannotBeOpened) {
    TempDir dir;
    std::string missing = dir.file("shot0001.bmp");
    EXPECT_EQ(ErrorOf([&] { ReadBitmapFile(missing); }), "Cannot open file " + missing);
    // A folder that bears a bitmap's name: CreateFile does not open folders unless asked to
    // specially, so it fails with the same message as a missing file.
    std::string folder = dir.subfolder("shot0002.bmp");
    EXPECT_EQ(ErrorOf([&] { ReadBitmapFile(folder); }), "Cannot open file " + folder);
}

TEST(ReadBitmapFileTest, FileHeldOpenForWritingCannotBeOpened) {
    TempDir dir;
    std::string path = dir.file("shot0001.bmp");
    dir.write("shot0001.bmp", ToString(AllBitmapFixtures().front().bytes));
    // The writer itself shares both reading and writing, so the refusal can only come from
    // ReadBitmapFile, which does not let others write while it reads.
    OtherProgramsHandle writer(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
    ASSERT_TRUE(writer.open());
    EXPECT_EQ(ErrorOf([&] { ReadBitmapFile(path); }), "Cannot open file " + path);
}

TEST(ReadBitmapFileTest, FileOtherProgramsReadCanBeRead) {
    TempDir dir;
    std::string path = dir.file("shot0001.bmp");
    const BitmapFixture fixture = AllBitmapFixtures().front();
    dir.write("shot0001.bmp", ToString(fixture.bytes));
    // This holder shares reading only. The read would fail if ReadBitmapFile asked for write
    // access as well.
    OtherProgramsHandle reader(path, GENERIC_READ, FILE_SHARE_READ);
    ASSERT_TRUE(reader.open());
    EXPECT_EQ(ReadBitmapFile(path).pixels, fixture.picture.pixels);
}

TEST(ReadBitmapFileTest, BadFilesFailAndAreClosed) {
    TempDir dir;
    std::vector<uint8_t> valid = AllBitmapFixtures().front().bytes;
    std::vector<uint8_t> notBm = valid;
    notBm[0] = 'X';
    // The cuts fall after one byte of the two-byte signature, one byte short of the 14-byte file
    // header, and five bytes into the colour table that follows the 40-byte info header. The last
    // case has its full length and only a wrong first letter, so it must get the other message.
    const std::vector<std::pair<std::vector<uint8_t>, std::string>> cases = {
        {std::vector<uint8_t>(valid.begin(), valid.begin() + 1), "Stream read error"},
        {std::vector<uint8_t>(valid.begin(), valid.begin() + 13), "Stream read error"},
        {std::vector<uint8_t>(valid.begin(), valid.begin() + 14 + 40 + 5), "Stream read error"},  // in the table
        {notBm, "Bitmap image is not valid"},
    };
    std::string path = dir.file("shot0001.bmp");
    for (const auto& [bytes, message] : cases) {
        dir.write("shot0001.bmp", ToString(bytes));
        EXPECT_EQ(ErrorOf([&] { ReadBitmapFile(path); }), message);
        // A handle left open on the way out of the error would make this fail.
        EXPECT_TRUE(OpenNowhereElse(path));
    }
}

TEST(ReadPngFileTest, ReadsEveryKind) {
    TempDir dir;
    for (const PngFixture& fixture : AllPngFixtures()) {
        SCOPED_TRACE(fixture.name);
        dir.write("Shot0001.png", ToString(fixture.bytes));
        Bitmap bitmap = ReadPngFile(dir.file("Shot0001.png"));
        EXPECT_EQ(bitmap.width, fixture.picture.width);
        EXPECT_EQ(bitmap.height, fixture.picture.height);
        EXPECT_EQ(bitmap.pixels, fixture.picture.pixels);
    }
}

// A run of files in one set of buffers, as a sweep reads them: a bitmap, a
// larger PNG, a smaller one.
TEST(ReadPngFileTest, ReusesTheBuffersOfEarlierPictures) {
    TempDir dir;
    const std::vector<PngFixture> fixtures = AllPngFixtures();
    const BitmapFixture bitmap = AllBitmapFixtures().front();
    const Bitmap large = MakeBitmap(40, 30, [](uint32_t x, uint32_t y) { return Rgb{uint8_t(x), uint8_t(y), 7}; });
    dir.write("shot0001.bmp", ToString(bitmap.bytes));
    dir.write("Shot0002.png", ToString(BuildPng(large)));
    dir.write("Shot0003.png", ToString(fixtures.back().bytes));
    // Shared by all three reads. The order matters: the 40x30 picture has to grow what the bitmap
    // left, and the last has to shrink it, so stale sizes or pixels would show.
    ConversionBuffers buffers;
    EXPECT_EQ(ReadBitmapFile(dir.file(L"shot0001.bmp"), buffers).pixels, bitmap.picture.pixels);
    EXPECT_EQ(ReadPngFile(dir.file(L"Shot0002.png"), buffers).pixels, large.pixels);
    const Bitmap& last = ReadPngFile(dir.file(L"Shot0003.png"), buffers);
    // The reader returns a reference to the picture inside the buffers, not a copy. The next read
    // with the same buffers overwrites it, which is why each result is compared before the next
    // file is read.
    EXPECT_EQ(&last, &buffers.picture);
    EXPECT_EQ(last.width, fixtures.back().picture.width);
    EXPECT_EQ(last.pixels, fixtures.back().picture.pixels);
}

// The same opening as ReadBitmapFile's: shared for reading only.
TEST(ReadPngFileTest, OpensTheFileAsReadBitmapFileDoes) {
    TempDir dir;
    const PngFixture fixture = AllPngFixtures().front();
    std::string missing = dir.file("Shot0001.png");
    EXPECT_EQ(ErrorOf([&] { ReadPngFile(missing); }), "Cannot open file " + missing);
    std::string path = dir.file("Shot0002.png");
    dir.write("Shot0002.png", ToString(fixture.bytes));
    {
        // Has its own scope because it shares reading only: while it lives, the writer below could
        // not open the file.
        OtherProgramsHandle reader(path, GENERIC_READ, FILE_SHARE_READ);
        ASSERT_TRUE(reader.open());
        EXPECT_EQ(ReadPngFile(path).pixels, fixture.picture.pixels);
    }
    OtherProgramsHandle writer(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
    ASSERT_TRUE(writer.open());
    EXPECT_EQ(ErrorOf([&] { ReadPngFile(path); }), "Cannot open file " + path);
}

// Memory that runs out for a row's buffer, once the picture has the one free
// block large enough, is no fault of the file's: the sweep tries it again.
TEST(ReadBitmapFileTest, RowBufferThatCannotBeHadIsOutOfMemory) {
    TempDir dir;
    // The pixels take 4800000 bytes and a single row 2400000, so a row's buffer cannot squeeze
    // into some small gap that is left over.
    dir.write("shot0001.bmp", ToString(BuildBmp24(Bitmap{800000, 2, std::vector<uint8_t>(800000 * 2 * 3)})));
    ConversionBuffers buffers;
    // Comes after the file is built and written, since that work needs several blocks of this size
    // itself. From here on there is room for the picture but not for a row beside it.
    ScarceAddressSpace scarce(BlockFitting(800000 * 2 * 3));
    EXPECT_THROW(ReadBitmapFile(dir.file(L"shot0001.bmp"), buffers), OutOfMemoryError);
}

// Unlike a 0-byte bitmap, a 0-byte PNG is no picture.
TEST(ReadPngFileTest, BadFilesFailAndAreClosed) {
    TempDir dir;
    const std::vector<uint8_t> valid = BuildPng(MakeBitmap(3, 1, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}));
    std::vector<uint8_t> badCrc = valid;
    badCrc[FindChunk(valid, "IDAT") + 7] ^= 1;  // the chunk's type, which its CRC covers
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        // Whether the error must be the more specific PictureTooLargeError.
        bool tooLarge;
    };
    // The truncated file loses its 12-byte end chunk and the eight bytes before it. The huge one
    // declares 60000 * 60000 * 3 = 10800000000 bytes of pixels, more than a 32-bit size can hold,
    // and must be told apart from damage.
    const std::vector<Case> cases = {
        {"zero bytes", {}, false},
        {"text", ToBytes("not a picture"), false},
        {"truncated", std::vector<uint8_t>(valid.begin(), valid.end() - 20), false},
        {"bad CRC", badCrc, false},
        {"huge declared size", AssemblePng({60000, 60000, 8, PngKind::Rgb}, {0, 0}), true},
    };
    std::string path = dir.file("Shot0001.png");
    for (const Case& bad : cases) {
        SCOPED_TRACE(bad.name);
        dir.write("Shot0001.png", ToString(bad.bytes));
        bool tooLarge = false;
        EXPECT_THROW(
            {
                try {
                    ReadPngFile(path);
                } catch (const PictureTooLargeError&) {
                    tooLarge = true;
                    // Passes the same exception on to EXPECT_THROW. That macro accepts any
                    // ImagingError, including the more specific type, so the flag is what tells
                    // the two apart.
                    throw;
                }
            },
            ImagingError);
        EXPECT_EQ(tooLarge, bad.tooLarge);
        EXPECT_TRUE(OpenNowhereElse(path));
    }
}

// Blue is x ^ y, which jumps between neighbouring pixels, while red and green are ramps that wrap
// at 256.
Bitmap Gradient(uint32_t width, uint32_t height) {
    return MakeBitmap(width, height, [](uint32_t x, uint32_t y) {
        return Rgb{uint8_t(x * 3), uint8_t(y * 5), uint8_t(x ^ y)};
    });
}

TEST(WriteJpegFileTest, ReplacesAFileWithTheWholeEncoding) {
    TempDir dir;
    std::string path = dir.file("shot1.jpg");
    // Far longer than the new file, whose raw pixels are only 64 * 48 * 3 = 9216 bytes. Any tail
    // of the old contents would show in the comparison.
    dir.write("shot1.jpg", std::string(200000, 'x'));
    Bitmap bitmap = Gradient(64, 48);
    WriteJpegFile(bitmap, path, 75);
    EXPECT_EQ(ToBytes(ReadWholeFile(path)), EncodeJpeg(bitmap, 75));
    EXPECT_TRUE(OpenNowhereElse(path));
}

TEST(WriteJpegFileTest, EmptyBitmapLeavesAZeroByteFile) {
    TempDir dir;
    std::string path = dir.file("shot1.jpg");
    dir.write("shot1.jpg", "old contents");
    // The encoder gives no bytes for an empty picture, yet the old contents must still go. A
    // 0-byte bitmap therefore becomes a 0-byte JPEG.
    WriteJpegFile(Bitmap{}, path, 75);
    EXPECT_EQ(ReadWholeFile(path), "");
}

TEST(WriteJpegFileTest, TargetThatCannotBeCreatedFailsAndCreatesNothing) {
    TempDir dir;
    std::string inMissingFolder = dir.file("missing") + "\\shot1.jpg";
    EXPECT_EQ(ErrorOf([&] { WriteJpegFile(Gradient(8, 8), inMissingFolder, 75); }),
              "Cannot create file " + inMissingFolder);
    // The writer must not make the folder either.
    EXPECT_FALSE(FileExists(dir.file("missing")));

    std::string inUse = dir.file("shot1.jpg");
    dir.write("shot1.jpg", "held by another program");
    {
        // Shares nothing, so the writer cannot open the file to replace it. The scope ends before
        // the contents are read back, because that read would be refused too.
        OtherProgramsHandle holder(inUse, GENERIC_READ, 0);
        ASSERT_TRUE(holder.open());
        EXPECT_EQ(ErrorOf([&] { WriteJpegFile(Gradient(8, 8), inUse, 75); }), "Cannot create file " + inUse);
    }
    EXPECT_EQ(ReadWholeFile(inUse), "held by another program");
}

// A libjpeg error is the picture's own: it is raised before the output
// exists, so it leaves no file, and it is no OutputFileError.
TEST(WriteJpegFileTest, TooWideForJpegLeavesNoFile) {
    TempDir dir;
    std::string path = dir.file("shot1.jpg");
    Bitmap bitmap{65501, 2, std::vector<uint8_t>(65501 * 2 * 3, 0x80)};
    ConversionBuffers buffers;
    std::string error = "no error";
    try {
        WriteJpegFile(bitmap, path, 75, buffers);
    } catch (const OutputFileError&) {
        error = "an output file error";
    } catch (const ImagingError& raised) {
        error = raised.what();
    }
    EXPECT_EQ(error, std::string("JPEG error #") + std::to_string(JERR_IMAGE_TOO_BIG));
    EXPECT_FALSE(FileExists(path));
    // The failed call must also leave the caller's picture as it was.
    EXPECT_EQ(bitmap.pixels, std::vector<uint8_t>(65501 * 2 * 3, 0x80));
}

// The sweep's writer: a name taken since the scan stays as it was, and the
// caller is told so; a free one is written whole.
TEST(WriteJpegFileTest, NeverReplacesAFileAndWritesAFreeName) {
    TempDir dir;
    ConversionBuffers buffers;
    dir.write("shot1.jpg", "another program's");
    // A taken name is reported by the return value and not by an exception, so callers have to
    // look at it. A target that cannot be created for another reason, such as the missing folder
    // below, still throws.
    EXPECT_FALSE(WriteJpegFile(Gradient(8, 8), dir.file("shot1.jpg"), 75, buffers));
    EXPECT_EQ(ReadWholeFile(dir.file("shot1.jpg")), "another program's");

    Bitmap bitmap = Gradient(64, 48);
    EXPECT_TRUE(WriteJpegFile(bitmap, dir.file("shot2.jpg"), 75, buffers));
    EXPECT_EQ(ToBytes(ReadWholeFile(dir.file("shot2.jpg"))), EncodeJpeg(bitmap, 75));
    EXPECT_TRUE(OpenNowhereElse(dir.file("shot2.jpg")));

    std::string inMissingFolder = dir.file("missing") + "\\shot1.jpg";
    EXPECT_EQ(ErrorOf([&] { WriteJpegFile(bitmap, inMissingFolder, 75, buffers); }), "Cannot create file " + inMissingFolder);
}

// While the output is written it exists and is held open by the sweep's
// writer: a reader that shares everything (a viewer, a sync tool) must be
// refused then, and must never see it empty. The picture is large enough
// that writing it outlasts many tries.
TEST(WriteJpegFileTest, NoOtherProgramOpensTheOutputWhileItIsWritten) {
    TempDir dir;
    const std::string path = dir.file("shot1.jpg");
    // 4096 * 2048 * 3 is about 25 million bytes of busy pixels, which at quality 100 makes a large
    // file.
    const Bitmap bitmap = MakeBitmap(4096, 2048, [](uint32_t x, uint32_t y) {
        return Rgb{uint8_t(x * 7 ^ y * 13), uint8_t(x * y), uint8_t(x + y * 3)};
    });
    ConversionBuffers buffers;
    // The one variable both threads use at the same time. The two counters belong to the other
    // thread until join() returns, and only then are they read here.
    std::atomic<bool> written{false};
    int refused = 0;
    int openedEmpty = 0;
    std::thread otherProgram([&] {
        while (!written) {
            // Shares reading, writing and deleting, so a refusal can only be due to the share mode
            // of the writer's handle.
            ScopedHandle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                          nullptr, OPEN_EXISTING, 0, nullptr));
            if (!file) {
                // Before the output exists the open fails for another reason. Only a sharing
                // violation shows that the file was there and held.
                if (GetLastError() == ERROR_SHARING_VIOLATION) ++refused;
                continue;
            }
            LARGE_INTEGER size{};
            GetFileSizeEx(file.get(), &size);
            // An open that succeeds after the writer has finished sees the full size and is fine.
            // Size 0 would mean the file was open to others between its creation and its first
            // write.
            if (size.QuadPart == 0) ++openedEmpty;
        }
    });
    EXPECT_TRUE(WriteJpegFile(bitmap, path, 100, buffers));
    written = true;
    otherProgram.join();
    // Shows that the other thread did try during the write. Without it, a count of no empty opens
    // would prove nothing.
    EXPECT_GT(refused, 0);
    EXPECT_EQ(openedEmpty, 0);
}

// One set of buffers through screenshots of every kind, as a sweep takes
// them: each output is the one that fresh buffers give.
TEST(ConvertScreenshotTest, ReusedBuffersGiveTheFilesOfFreshOnes) {
    TempDir dir;
    const std::vector<uint8_t> large = BuildBmp24(Gradient(640, 480));
    // Cut short in its last rows, and in its first.
    std::vector<std::vector<uint8_t>> sources = {large, BuildBmp24(Gradient(33, 7)), {}, large,
                                                 std::vector<uint8_t>(large.begin(), large.end() - 100000), large,
                                                 std::vector<uint8_t>(large.begin(), large.begin() + 100000)};
    for (const BitmapFixture& fixture : AllBitmapFixtures()) sources.push_back(fixture.bytes);
    // The rows of 801 pixels have 2403 bytes and need one byte of padding. The picture is also
    // larger than any Gradient before it, so the buffers have to grow once more at the end.
    sources.push_back(BuildBmp24(Gradient(801, 600), true));

    // One set for the whole run. The large picture precedes the small one, the cut ones and the
    // fixtures, so rows missing from a cut file would show old pixels if the buffers were not
    // reset. A file cut within its pixels must still give a picture: an exception from either
    // reader would fail the test.
    ConversionBuffers buffers;
    for (size_t i = 0; i < sources.size(); ++i) {
        SCOPED_TRACE("screenshot " + std::to_string(i));
        const std::string source = "shot" + std::to_string(i) + ".bmp";
        dir.write(source, ToString(sources[i]));
        // Each round needs its own name, since the writer with buffers does not replace a file.
        const std::string reused = dir.file("reused" + std::to_string(i) + ".jpg");
        const std::string fresh = dir.file("fresh" + std::to_string(i) + ".jpg");
        // The same buffers serve the read and the write that follows it, as they would for one
        // screenshot of a sweep.
        WriteJpegFile(ReadBitmapFile(WideFromAnsi(dir.file(source)), buffers), reused, 75, buffers);
        WriteJpegFile(ReadBitmapFile(dir.file(source)), fresh, 75);
        EXPECT_EQ(ReadWholeFile(reused), ReadWholeFile(fresh));
    }
}

// A screenshot of flat colour areas comes back from the JPEG file within 1 of
// each channel at quality 100, away from the edges between areas.
TEST(ConvertScreenshotTest, FullHdBitmapKeepsItsColoursAtQuality100) {
    const Rgb colours[] = {{255, 0, 0},   {0, 255, 0},    {0, 0, 255},   {255, 255, 255}, {0, 0, 0},
                           {128, 128, 128}, {200, 30, 90}, {12, 200, 77}, {250, 220, 10}, {60, 40, 160},
                           {1, 2, 3},     {90, 180, 240}};
    constexpr uint32_t kWidth = 1920, kHeight = 1080, kAreaWidth = 480, kAreaHeight = 360;
    // The areas form 1920 / 480 = 4 columns and 1080 / 360 = 3 rows, one for each of the 12
    // colours. The pixel at (500, 400) is in row 1, column 1, so it has index 1 * 4 + 1 = 5, the
    // mid grey.
    auto areaOf = [](uint32_t x, uint32_t y) { return (y / kAreaHeight) * (kWidth / kAreaWidth) + x / kAreaWidth; };
    Bitmap picture = MakeBitmap(kWidth, kHeight, [&](uint32_t x, uint32_t y) { return colours[areaOf(x, y)]; });

    TempDir dir;
    dir.write("shot0001.bmp", ToString(BuildBmp24(picture)));
    WriteJpegFile(ReadBitmapFile(dir.file("shot0001.bmp")), dir.file("shot1.jpg"), 100);
    DecodedJpeg decoded = DecodeJpeg(ToBytes(ReadWholeFile(dir.file("shot1.jpg"))));
    ASSERT_EQ(decoded.width, kWidth);
    ASSERT_EQ(decoded.height, kHeight);

    // Two 16-pixel units on each side. An area's height of 360 is no multiple of 16, so units on a
    // horizontal edge mix two colours, and JPEG spreads the error through the whole unit.
    constexpr uint32_t kMargin = 32;
    int worst = 0;
    for (uint32_t y = 0; y < kHeight; ++y) {
        // Leaves rows 32 to 327 of each area; the test on x below leaves columns 32 to 447.
        if (y % kAreaHeight < kMargin || y % kAreaHeight >= kAreaHeight - kMargin) continue;
        for (uint32_t x = 0; x < kWidth; ++x) {
            if (x % kAreaWidth < kMargin || x % kAreaWidth >= kAreaWidth - kMargin) continue;
            const Rgb& expected = colours[areaOf(x, y)];
            for (int c = 0; c < 3; ++c) {
                // Keeps only the largest difference, so that one check at the end covers some 4.4
                // million channel values and a failure prints a single number.
                worst = std::max(worst, std::abs(decoded.rgb[(size_t{y} * kWidth + x) * 3 + c] - expected[c]));
            }
        }
    }
    EXPECT_LE(worst, 1);
}

}  // namespace
