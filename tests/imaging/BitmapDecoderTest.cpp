#include "imaging/BitmapDecoder.h"

#include "tests/imaging/PictureExpectations.h"
#include "tests/support/BitmapFixtures.h"
#include "tests/support/BmpBuilder.h"
#include "tests/support/ErrorOf.h"
#include "tests/support/ImagingInMemory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>

void PrintTo(const BitmapFixture& fixture, std::ostream* out) { *out << fixture.name; }

namespace {

Bitmap Decode(const std::vector<uint8_t>& bytes) {
    MemoryByteSource source(bytes);
    return DecodeBitmap(source);
}

// A picture left by an earlier screenshot of a sweep: its storage is reused.
Bitmap Leftover(size_t pixelBytes) {
    return Bitmap{1, static_cast<uint32_t>(pixelBytes / 3), std::vector<uint8_t>(pixelBytes / 3 * 3, 0xAB)};
}

Bitmap DecodeOver(Bitmap leftover, const std::vector<uint8_t>& bytes) {
    MemoryByteSource source(bytes);
    DecodeBitmap(source, leftover);
    return leftover;
}

std::string ErrorOf(const std::vector<uint8_t>& bytes) {
    return ::ErrorOf([&] { Decode(bytes); });
}

uint32_t PixelArrayOffset(const std::vector<uint8_t>& bytes) {
    return uint32_t{bytes[10]} | uint32_t{bytes[11]} << 8 | uint32_t{bytes[12]} << 16 | uint32_t{bytes[13]} << 24;
}

class BitmapFormatTest : public testing::TestWithParam<BitmapFixture> {};

TEST_P(BitmapFormatTest, DecodesEveryPixelTopRowFirstAsRedGreenBlue) {
    ExpectSamePicture(Decode(GetParam().bytes), GetParam().picture);
}

TEST_P(BitmapFormatTest, DecodesTheSameOverAnEarlierPicture) {
    const size_t pixelBytes = GetParam().picture.pixels.size();
    for (size_t leftover : {size_t{3}, pixelBytes, pixelBytes * 4}) {
        SCOPED_TRACE("over " + std::to_string(leftover) + " bytes");
        ExpectSamePicture(DecodeOver(Leftover(leftover), GetParam().bytes), GetParam().picture);
    }
}

// A sweep's screenshots are most often of one size: a picture that fits the
// storage of the one before is decoded into it, with no new block.
TEST(BitmapDecoderTest, PictureThatFitsTheEarlierStorageTakesItOver) {
    const BitmapFixture fixture = AllBitmapFixtures().front();
    for (size_t leftover : {fixture.picture.pixels.size(), fixture.picture.pixels.size() * 4}) {
        SCOPED_TRACE("over " + std::to_string(leftover) + " bytes");
        Bitmap picture = Leftover(leftover);
        const uint8_t* storage = picture.pixels.data();
        MemoryByteSource source(fixture.bytes);
        DecodeBitmap(source, picture);
        EXPECT_EQ(picture.pixels.data(), storage);
        ExpectSamePicture(picture, fixture.picture);
    }
}

// The pixel array is taken from the byte after the colour table (or the
// masks), whatever the file header's offset field says.
TEST_P(BitmapFormatTest, PixelArrayOffsetFieldIsNotRead) {
    for (uint32_t offset : {0u, 14u, PixelArrayOffset(GetParam().bytes) + 4, 0xFFFFFFFFu}) {
        SCOPED_TRACE("offset field " + std::to_string(offset));
        std::vector<uint8_t> lying = GetParam().bytes;
        for (int i = 0; i < 4; ++i) lying[10 + i] = static_cast<uint8_t>(offset >> (8 * i));
        ExpectSamePicture(Decode(lying), GetParam().picture);
    }
}

// Up to the pixel array a cut is an error; inside it the picture keeps its
// size and whatever was cut off stays black.
TEST_P(BitmapFormatTest, CutAtEveryOffsetGivesAnErrorOrThePicture) {
    const std::vector<uint8_t>& whole = GetParam().bytes;
    const uint32_t pixelArray = PixelArrayOffset(whole);
    for (size_t length = 0; length < whole.size(); ++length) {
        SCOPED_TRACE("cut at " + std::to_string(length));
        std::vector<uint8_t> cut(whole.begin(), whole.begin() + length);
        if (length == 0) {
            EXPECT_EQ(Decode(cut).pixels.size(), 0u);
        } else if (length < pixelArray) {
            EXPECT_EQ(ErrorOf(cut), "Stream read error");
        } else {
            Bitmap bitmap = Decode(cut);
            EXPECT_EQ(bitmap.width, GetParam().picture.width);
            EXPECT_EQ(bitmap.height, GetParam().picture.height);
            EXPECT_EQ(bitmap.pixels.size(), GetParam().picture.pixels.size());
            // What was cut off is black also over the storage of an earlier picture.
            EXPECT_EQ(DecodeOver(Leftover(bitmap.pixels.size()), cut).pixels, bitmap.pixels);
        }
    }
}

// Each fixture holds exactly what the decoder reads: its headers, masks,
// colour table and the pixel array its header gives, whatever the file
// header's size and offset fields say.
TEST_P(BitmapFormatTest, LengthNeededIsTheWholeFile) {
    for (uint32_t field : {0u, 0xFFFFFFFFu}) {
        SCOPED_TRACE("size and offset fields " + std::to_string(field));
        std::vector<uint8_t> lying = GetParam().bytes;
        for (int i = 0; i < 4; ++i) lying[2 + i] = lying[10 + i] = static_cast<uint8_t>(field >> (8 * i));
        MemoryByteSource source(lying);
        EXPECT_EQ(BitmapFileLengthNeeded(source), lying.size());
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, BitmapFormatTest, testing::ValuesIn(AllBitmapFixtures()),
                         [](const testing::TestParamInfo<BitmapFixture>& info) { return info.param.name; });

struct InvalidCase {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* message;
};

BmpFile Small24() {
    BmpFile file;
    file.width = 1;
    file.height = 1;
    file.pixelArray = {1, 2, 3, 0};
    return file;
}

std::vector<InvalidCase> InvalidCases() {
    std::vector<InvalidCase> cases;
    auto add = [&](const char* name, BmpFile file, const char* message) {
        cases.push_back({name, BuildBmp(file), message});
    };
    const char* invalid = "Bitmap image is not valid";
    const char* readError = "Stream read error";

    std::vector<uint8_t> notBm = BuildBmp(Small24());
    notBm[1] = 'A';
    cases.push_back({"NotBM", notBm, invalid});
    cases.push_back({"FiveBytes", {'B', 'M', 0, 0, 0}, readError});
    cases.push_back({"ThirteenBytes", std::vector<uint8_t>(notBm.begin(), notBm.begin() + 13), readError});

    BmpFile file = Small24();
    file.planes = 2;
    add("TwoPlanes", file, invalid);
    file.headerSize = 12;
    add("TwoPlanesAfterACoreHeader", file, invalid);
    file = Small24();
    file.compression = 4;
    add("JpegCompression", file, invalid);
    file = Small24();
    file.bitsPerPixel = 2;
    add("TwoBitsPerPixel", file, invalid);
    file = Small24();
    file.bitsPerPixel = 4;
    file.compression = 1;
    file.colourTable.assign(16, Rgb{1, 2, 3});
    add("Rle8WithFourBits", file, invalid);
    file = Small24();
    file.compression = 3;
    file.masks = {{0xFF0000, 0xFF00, 0xFF}};
    add("BitFieldsWith24Bits", file, invalid);
    file = Small24();
    file.headerSize = 20;
    add("HeaderOf20Bytes", file, invalid);
    file = Small24();
    file.width = -1;
    add("NegativeWidth", file, invalid);

    file = Small24();
    file.headerSize = 0xFFFFFFFF;
    add("HeaderLongerThanTheFile", file, readError);
    file = Small24();
    file.bitsPerPixel = 16;
    file.compression = 3;
    file.masks = {{0xF800, 0x07E0, 0x001F}};
    std::vector<uint8_t> endsInMasks = BuildBmp(file);
    endsInMasks.resize(14 + 40 + 6);
    cases.push_back({"EndsInsideTheMasks", endsInMasks, readError});
    file = Small24();
    file.bitsPerPixel = 8;
    file.coloursUsed = 1000;
    file.colourTable.assign(300, Rgb{1, 2, 3});
    add("EndsInsideTheColourTable", file, readError);

    // Decompression bombs: a few bytes claiming pictures of many gigabytes.
    file = Small24();
    file.width = 65535;
    file.height = 65535;
    file.bitsPerPixel = 32;
    file.pixelArray.assign(6, 0xFF);
    add("Claims65535By65535At32Bits", file, invalid);
    file = Small24();
    file.width = 40000;
    file.height = 40000;  // 4.8e9 bytes: beyond 32 bits
    add("PictureBytesBeyond32Bits", file, invalid);
    file = Small24();
    file.width = 0x7FFFFFFF;
    file.height = INT32_MIN;
    add("LargestWidthAndHeight", file, invalid);
    file = Small24();
    file.bitsPerPixel = 8;
    file.compression = 1;
    file.width = 30000;
    file.height = 30000;
    file.colourTable.assign(256, Rgb{1, 2, 3});
    file.pixelArray = {0, 1};
    add("RunLengthEndOfBitmapOnly", file, invalid);
    return cases;
}

void PrintTo(const InvalidCase& invalid, std::ostream* out) { *out << invalid.name; }

class InvalidBitmapTest : public testing::TestWithParam<InvalidCase> {};

TEST_P(InvalidBitmapTest, FailsWithItsMessage) {
    EXPECT_EQ(ErrorOf(GetParam().bytes), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(Cases, InvalidBitmapTest, testing::ValuesIn(InvalidCases()),
                         [](const testing::TestParamInfo<InvalidCase>& info) { return info.param.name; });

// The sweep tells a picture over the size guard from one that is not valid.
TEST_P(InvalidBitmapTest, OnlyAPictureOverTheGuardIsTooLarge) {
    const std::string name = GetParam().name;
    const bool overTheGuard = name == "Claims65535By65535At32Bits" || name == "PictureBytesBeyond32Bits" ||
                              name == "LargestWidthAndHeight" || name == "RunLengthEndOfBitmapOnly";
    bool tooLarge = false;
    try {
        Decode(GetParam().bytes);
    } catch (const PictureTooLargeError&) {
        tooLarge = true;
    } catch (const ImagingError&) {
    }
    EXPECT_EQ(tooLarge, overTheGuard);
}

TEST(BitmapDecoderTest, EmptyDataIsTheEmptyPicture) {
    Bitmap bitmap = Decode({});
    EXPECT_EQ(bitmap.width, 0u);
    EXPECT_EQ(bitmap.height, 0u);
    EXPECT_TRUE(bitmap.pixels.empty());
}

// Two rows claimed, one and a half pixels supplied.
TEST(BitmapDecoderTest, ShortPixelArrayLeavesTheRestBlack) {
    BmpFile file;
    file.width = 2;
    file.height = 2;
    file.pixelArray = {0x30, 0x20, 0x10, 0x60, 0x50};
    ExpectSamePicture(Decode(BuildBmp(file)), MakeBitmap(2, 2, {{0, 0, 0}, {0, 0, 0}, {0x10, 0x20, 0x30}, {0, 0, 0}}));
}

// Rows of every length from 1 to 40 pixels, no two channels alike, so that
// however the decoder takes a row apart no byte is lost or misplaced.
TEST(BitmapDecoderTest, EveryRowLengthAt24BitsKeepsEachPixel) {
    for (uint32_t width = 1; width <= 40; ++width) {
        SCOPED_TRACE("width " + std::to_string(width));
        Bitmap picture = MakeBitmap(width, 2, [](uint32_t x, uint32_t y) {
            return Rgb{static_cast<uint8_t>(3 * x + y), static_cast<uint8_t>(100 + x),
                       static_cast<uint8_t>(255 - 2 * x - 7 * y)};
        });
        ExpectSamePicture(Decode(BuildBmp24(picture)), picture);
    }
}

// A large picture whose rows need no padding is read a block of rows at a
// time: every row lands in its place, either way up, and the last block
// holds fewer rows than the others.
TEST(BitmapDecoderTest, LargeUnpaddedPictureKeepsEveryRow) {
    const Bitmap picture = MakeBitmap(200, 1001, [](uint32_t x, uint32_t y) {
        return Rgb{static_cast<uint8_t>(y), static_cast<uint8_t>(y >> 8), static_cast<uint8_t>(x)};
    });
    for (bool topDown : {false, true}) {
        SCOPED_TRACE(topDown ? "top down" : "bottom up");
        const Bitmap decoded = Decode(BuildBmp24(picture, topDown));
        ASSERT_EQ(decoded.pixels.size(), picture.pixels.size());
        const size_t differs = std::mismatch(decoded.pixels.begin(), decoded.pixels.end(), picture.pixels.begin()).first -
                               decoded.pixels.begin();
        EXPECT_EQ(differs, picture.pixels.size()) << "first wrong pixel in row " << differs / 3 / picture.width;
    }
}

TEST(BitmapDecoderTest, SizeFieldLimitsThePixelArray) {
    BmpFile file;
    file.width = 1;
    file.height = 2;
    file.pixelArraySize = 4;
    file.pixelArray = {0x30, 0x20, 0x10, 0, 0x60, 0x50, 0x40, 0};
    ExpectSamePicture(Decode(BuildBmp(file)), MakeBitmap(1, 2, {{0, 0, 0}, {0x10, 0x20, 0x30}}));
}

// Well within the allowance for pixels a file does not supply.
TEST(BitmapDecoderTest, HeaderWithoutPixelsGivesABlackPicture) {
    BmpFile file;
    file.width = 2000;
    file.height = 1000;
    Bitmap bitmap = Decode(BuildBmp(file));
    EXPECT_EQ(bitmap.width, 2000u);
    EXPECT_EQ(bitmap.height, 1000u);
    EXPECT_EQ(bitmap.pixels.size(), 2000u * 1000u * 3u);
    EXPECT_TRUE(std::all_of(bitmap.pixels.begin(), bitmap.pixels.end(), [](uint8_t v) { return v == 0; }));
}

TEST(BitmapDecoderTest, IndexBeyondTheColourTableIsBlack) {
    BmpFile file;
    file.width = 2;
    file.height = 1;
    file.bitsPerPixel = 8;
    file.coloursUsed = 2;
    file.colourTable = {{10, 20, 30}, {40, 50, 60}};
    file.pixelArray = {1, 200, 0, 0};
    ExpectSamePicture(Decode(BuildBmp(file)), MakeBitmap(2, 1, {{40, 50, 60}, {0, 0, 0}}));
}

TEST(BitmapDecoderTest, ColoursBeyond256AreSkipped) {
    BmpFile file;
    file.width = 3;
    file.height = 1;
    file.bitsPerPixel = 8;
    file.coloursUsed = 300;
    for (int i = 0; i < 300; ++i) file.colourTable.push_back({uint8_t(i), uint8_t(i / 2), 7});
    file.pixelArray = {0, 255, 128, 0};
    ExpectSamePicture(Decode(BuildBmp(file)), MakeBitmap(3, 1, {{0, 0, 7}, {255, 127, 7}, {128, 64, 7}}));
}

// As a 0-byte file gives; also over an earlier picture.
TEST(BitmapDecoderTest, ZeroWidthOrHeightIsTheEmptyPicture) {
    for (const auto& [width, height] : {std::pair{0, 5}, std::pair{5, 0}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        BmpFile file;
        file.width = width;
        file.height = height;
        for (const Bitmap& bitmap : {Decode(BuildBmp(file)), DecodeOver(Leftover(300), BuildBmp(file))}) {
            EXPECT_EQ(bitmap.width, 0u);
            EXPECT_EQ(bitmap.height, 0u);
            EXPECT_TRUE(bitmap.pixels.empty());
        }
    }
}

// Its width and height are unsigned 16-bit fields: above 32767 they are
// no negative numbers.
TEST(BitmapDecoderTest, CoreHeaderSizesAbove32767AreUnsigned) {
    for (const auto& [width, height] : {std::pair{40000u, 2u}, std::pair{2u, 40000u}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        Bitmap picture = MakeBitmap(width, height, [](uint32_t x, uint32_t y) {
            return Rgb{static_cast<uint8_t>(x), static_cast<uint8_t>(y), static_cast<uint8_t>(x / 256 + y / 256)};
        });
        BmpFile file = Bmp24Fields(picture);
        file.headerSize = 12;
        ExpectSamePicture(Decode(BuildBmp(file)), picture);
    }
}

}  // namespace
