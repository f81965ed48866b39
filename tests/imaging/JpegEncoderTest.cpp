/*
 * Checks the encoder at three levels: the bytes and segments it writes, the pixels libjpeg decodes
 * from them, and equality with files that libjpeg's own compressor makes from the same pixels.
 * Pictures are computed in memory by Gradient and Noise, or start as BMP bytes and pass through
 * Convert, which decodes them before encoding. ParseSegments splits a result so that tests can
 * reach the tables and the frame by fixed positions. Those positions hold because one test pins
 * the whole segment order.
 */
#include "imaging/JpegEncoder.h"

#include "imaging/BitmapDecoder.h"
#include "tests/support/BmpBuilder.h"
#include "tests/support/ImagingInMemory.h"
#include "tests/support/JpegInspection.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <jerror.h>

#include <span>
#include <string>
#include <utility>

namespace {

// Maps a position in a segment's zigzag order to row * 8 + column. Entry 2 is 8, so the third
// value stored belongs to row 1, column 0.
constexpr int kNaturalOrder[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                                   12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                                   35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                                   58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// ITU-T T.81 Tables K.1 and K.2, rows left to right.
const std::vector<int> kLuminanceBase = {
    16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,  14, 13, 16, 24,  40, 57,
    69, 56, 14, 17, 22,  29,  51,  87,  80, 62, 18, 22, 37,  56,  68,  109, 103, 77, 24, 35,  55, 64,
    81, 104, 113, 92, 49, 64,  78,  87,  103, 121, 120, 101, 72, 92,  95,  98,  112, 100, 103, 99};
const std::vector<int> kChrominanceBase = {
    17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99, 24, 26, 56, 99, 99, 99,
    99, 99, 47, 66, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};

// The casts wrap at 256, so red climbs to 252 at x = 36 and starts again at 3 at x = 37. Nothing
// here is random: equal sizes give equal pictures.
Bitmap Gradient(uint32_t width, uint32_t height) {
    return MakeBitmap(width, height, [](uint32_t x, uint32_t y) {
        return Rgb{uint8_t(x * 7), uint8_t(y * 11), uint8_t((x * y) % 256)};
    });
}

// Fine detail everywhere, so that the DCTs' roundings show and the output is
// large for its size.
Bitmap Noise(uint32_t width, uint32_t height) {
    // The seed is local, so the sequence starts afresh on each call and a size gives the same
    // picture every time.
    uint32_t state = 12345;
    return MakeBitmap(width, height, [&](uint32_t x, uint32_t y) {
        state = state * 1664525 + 1013904223;
        // Red and green are ramps with up to 31 and 47 added, while blue is a byte of the state
        // alone. The sums wrap at 256.
        return Rgb{uint8_t(x * 3 + (state >> 24) % 32), uint8_t(y * 2 + (state >> 16) % 48), uint8_t(state >> 8)};
    });
}

// Takes BMP bytes the whole way to JPEG, for the tests where the layout of the bitmap file must
// not change the output.
std::vector<uint8_t> Convert(const std::vector<uint8_t>& bmp, int quality) {
    MemoryByteSource source(bmp);
    return EncodeJpeg(DecodeBitmap(source), quality);
}

// The quantisation table in natural order, from its segment.
std::vector<int> TableOf(const JpegSegment& segment) {
    std::vector<int> natural(64);
    // Byte 0 of the body holds the table's precision and id, so value i stands at 1 + i. For i =
    // 2, body byte 3 goes to natural[8]. A body that is too short throws from at() instead of
    // being read past its end.
    for (int i = 0; i < 64; ++i) natural[kNaturalOrder[i]] = segment.body.at(1 + i);
    return natural;
}

TEST(JpegEncoderTest, BeginsWithTheJfifHeaderAndFirstTable) {
    std::vector<uint8_t> jpeg = EncodeJpeg(Gradient(8, 8), 75);
    const std::vector<uint8_t> leading = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 0x4A, 0x46, 0x49, 0x46, 0x00, 0x01, 0x01,
                                          0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0xFF, 0xDB, 0x00, 0x43, 0x00};
    // Fatal on purpose: the next line copies leading.size() bytes from the start and would run
    // past the end of a shorter file.
    ASSERT_GE(jpeg.size(), leading.size());
    EXPECT_EQ(std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + leading.size()), leading);
}

TEST(JpegEncoderTest, WritesExactlyTheBaselineSegmentsInOrder) {
    std::vector<JpegSegment> segments = ParseSegments(EncodeJpeg(Gradient(40, 24), 75));
    std::vector<std::pair<int, uint32_t>> layout;
    for (const JpegSegment& segment : segments) layout.emplace_back(segment.marker, segment.length);
    // A length counts its own two bytes. A quantisation table has 2 + 1 + 64 = 67, and the Huffman
    // tables have 2 + 17 + 12 = 31 and 2 + 17 + 162 = 181. The entry with marker 0x00 is the
    // entropy-coded data, which has no length field.
    const std::vector<std::pair<int, uint32_t>> expected = {{0xD8, 0},  {0xE0, 16},  {0xDB, 67}, {0xDB, 67},
                                                            {0xC0, 17}, {0xC4, 31},  {0xC4, 181}, {0xC4, 31},
                                                            {0xC4, 181}, {0xDA, 12}, {0x00, 0},  {0xD9, 0}};
    // The checks below index segments 2 to 9 directly, so a different layout has to end the test
    // here.
    ASSERT_EQ(layout, expected);

    EXPECT_EQ(segments[2].body[0], 0x00);
    EXPECT_EQ(segments[3].body[0], 0x01);
    // Height comes before width, each in two bytes. Component 1 is sampled 2x2 and the other two
    // 1x1, which makes the coding unit 16x16 pixels.
    EXPECT_EQ(segments[4].body, std::vector<uint8_t>({8, 0, 24, 0, 40, 3, 1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1}));
    EXPECT_EQ(segments[9].body, std::vector<uint8_t>({3, 1, 0x00, 2, 0x11, 3, 0x11, 0, 63, 0}));

    // Tables K.3 to K.6: class and id, the 16 code-length counts, the first values.
    auto huffman = [](const JpegSegment& segment, size_t values) {
        // 1 + 16 bytes stand before the values. The lengths checked above guarantee 12 or 162
        // values, so the ranges asked for here stay within the body.
        return std::vector<uint8_t>(segment.body.begin(), segment.body.begin() + 17 + values);
    };
    EXPECT_EQ(huffman(segments[5], 12), std::vector<uint8_t>({0x00, 0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0,
                                                              0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    EXPECT_EQ(huffman(segments[6], 8), std::vector<uint8_t>({0x10, 0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7D,
                                                             0x01, 0x02, 0x03, 0x00, 0x04, 0x11, 0x05, 0x12}));
    EXPECT_EQ(huffman(segments[7], 12), std::vector<uint8_t>({0x01, 0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0,
                                                              0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    EXPECT_EQ(huffman(segments[8], 8), std::vector<uint8_t>({0x11, 0, 2, 1, 2, 4, 4, 3, 4, 7, 5, 4, 4, 0, 1, 2, 0x77,
                                                             0x00, 0x01, 0x02, 0x03, 0x11, 0x04, 0x05, 0x21}));
}

struct SizeCase {
    uint32_t width;
    uint32_t height;
};

class JpegSizeTest : public testing::TestWithParam<SizeCase> {};

TEST_P(JpegSizeTest, KeepsTheBitmapsSize) {
    const auto [width, height] = GetParam();
    std::vector<uint8_t> jpeg = EncodeJpeg(Gradient(width, height), 90);
    const std::vector<JpegSegment> segments = ParseSegments(jpeg);
    // The frame header is the fifth segment, after the start of image, the JFIF header and two
    // quantisation tables.
    const JpegSegment& frame = segments.at(4);
    ASSERT_EQ(frame.marker, 0xC0);
    // The size is stored high byte first: 641 is 0x0281, read back as 2 << 8 | 0x81.
    EXPECT_EQ(uint32_t{frame.body[1]} << 8 | frame.body[2], height);
    EXPECT_EQ(uint32_t{frame.body[3]} << 8 | frame.body[4], width);
    DecodedJpeg decoded = DecodeJpeg(jpeg);
    EXPECT_EQ(decoded.width, width);
    EXPECT_EQ(decoded.height, height);
}

// Two sizes smaller than one 16x16 unit, and one a single pixel past a multiple of 16 in both
// directions. The padding that fills the last units must not show in the size.
INSTANTIATE_TEST_SUITE_P(Sizes, JpegSizeTest, testing::Values(SizeCase{1, 1}, SizeCase{7, 1}, SizeCase{641, 481}));

struct QualityCase {
    int quality;
    std::vector<int> luminance;  // the whole table, or its first row
    std::vector<int> chrominance;
};

class JpegQualityTest : public testing::TestWithParam<QualityCase> {};

TEST_P(JpegQualityTest, ScalesTheStandardTables) {
    std::vector<JpegSegment> segments = ParseSegments(EncodeJpeg(Gradient(16, 16), GetParam().quality));
    std::vector<int> luminance = TableOf(segments.at(2));
    std::vector<int> chrominance = TableOf(segments.at(3));
    // Cuts the actual table to the length of the expected one, so a case may list only the first
    // row of eight values or all 64.
    luminance.resize(GetParam().luminance.size());
    chrominance.resize(GetParam().chrominance.size());
    EXPECT_EQ(luminance, GetParam().luminance);
    EXPECT_EQ(chrominance, GetParam().chrominance);
}

// From 50 up the base values are scaled by 200 - 2 * quality per cent, rounded, and kept within 1
// to 255. At 75 that is 50 per cent: 16 gives (16 * 50 + 50) / 100 = 8, and 11 gives 6. At 100
// everything would be 0 and is raised to 1; at 1 the scale is 5000 per cent, so even the smallest
// base value, 10, is capped at 255.
INSTANTIATE_TEST_SUITE_P(
    Qualities, JpegQualityTest,
    testing::Values(QualityCase{100, std::vector<int>(64, 1), std::vector<int>(64, 1)},
                    QualityCase{90, {3, 2, 2, 3, 5, 8, 10, 12}, {3, 4, 5, 9, 20, 20, 20, 20}},
                    QualityCase{75, {8, 6, 5, 8, 12, 20, 26, 31}, {9, 9, 12, 24, 50, 50, 50, 50}},
                    QualityCase{50, kLuminanceBase, kChrominanceBase},
                    QualityCase{1, std::vector<int>(64, 255), std::vector<int>(64, 255)},
                    QualityCase{0, std::vector<int>(64, 255), std::vector<int>(64, 255)}),
    [](const testing::TestParamInfo<QualityCase>& info) { return "Quality" + std::to_string(info.param.quality); });

TEST(JpegEncoderTest, QualityZeroWritesTheSameFileAsQualityOne) {
    EXPECT_EQ(EncodeJpeg(Gradient(33, 17), 0), EncodeJpeg(Gradient(33, 17), 1));
}

TEST(JpegEncoderTest, PureRedBitmapStaysRed) {
    BmpFile file;
    file.width = 16;
    file.height = 16;
    // BMP stores blue, green, red. Sixteen pixels make a 48-byte row, a multiple of four, so no
    // padding bytes are needed.
    for (int i = 0; i < 16 * 16; ++i) file.pixelArray.insert(file.pixelArray.end(), {0x00, 0x00, 0xFF});
    DecodedJpeg decoded = DecodeJpeg(Convert(BuildBmp(file), 100));
    for (size_t i = 0; i < decoded.rgb.size(); i += 3) {
        ASSERT_GE(decoded.rgb[i], 250);
        ASSERT_LE(decoded.rgb[i + 1], 5);
        ASSERT_LE(decoded.rgb[i + 2], 5);
    }
}

TEST(JpegEncoderTest, BottomUpAndTopDownBitmapsGiveTheSameFile) {
    Bitmap picture = Gradient(37, 23);
    EXPECT_EQ(Convert(BuildBmp24(picture, false), 80), Convert(BuildBmp24(picture, true), 80));
}

TEST(JpegEncoderTest, FourthByteOf32BitPixelsHasNoEffect) {
    auto build = [](uint8_t fourth) {
        BmpFile file;
        file.width = 19;
        file.height = 11;
        file.bitsPerPixel = 32;
        for (int i = 0; i < 19 * 11; ++i) {
            // The fourth byte changes from pixel to pixel and also differs by 0x9C between the two
            // files, so any use of it would show in the output.
            file.pixelArray.insert(file.pixelArray.end(), {uint8_t(i), uint8_t(i * 3), uint8_t(i * 5), uint8_t(fourth + i)});
        }
        return BuildBmp(file);
    };
    EXPECT_EQ(Convert(build(0), 75), Convert(build(0x9C), 75));
}

TEST(JpegEncoderTest, EmptyBitmapGivesNoBytes) {
    EXPECT_TRUE(EncodeJpeg(Bitmap{}, 75).empty());
    // One zero dimension is enough to make a picture empty, whatever the other is.
    EXPECT_TRUE(EncodeJpeg(Bitmap{5, 0, {}}, 75).empty());
}

// What a sweep lets a picture in flight hold for its JPEG: pure noise at
// quality 100, JPEG's worst, in sizes that fill no whole 16x16 unit.
TEST(JpegEncoderTest, LargestJpegBytesHoldsTheWorstOutput) {
    for (auto [width, height] : {std::pair{1u, 1u}, std::pair{17u, 9u}, std::pair{641u, 481u}}) {
        uint32_t state = width;
        Bitmap noise = MakeBitmap(width, height, [&](uint32_t, uint32_t) {
            state = state * 1664525 + 1013904223;
            return Rgb{uint8_t(state >> 24), uint8_t(state >> 16), uint8_t(state >> 8)};
        });
        // The bound has to cover the fixed segments too. With their markers these take 625 bytes,
        // far more than the three bytes of pixels in the 1x1 picture.
        EXPECT_LE(EncodeJpeg(noise, 100).size(), LargestJpegBytes(width, height)) << width << "x" << height;
    }
}

TEST(JpegEncoderTest, WidthAbove65500IsLibjpegsError) {
    // The widest picture accepted, one pixel below the refused one. Both have exactly the pixels
    // their size calls for, so the error below comes from the width and not from the pixel count
    // check.
    EXPECT_FALSE(EncodeJpeg(Bitmap{65500, 1, std::vector<uint8_t>(65500 * 3)}, 75).empty());
    try {
        EncodeJpeg(Bitmap{65501, 1, std::vector<uint8_t>(65501 * 3)}, 75);
        FAIL() << "no error";
    } catch (const ImagingError& error) {
        // The code is built from jerror.h because its number depends on the libjpeg in use.
        EXPECT_EQ(std::string(error.what()), std::string("JPEG error #") + std::to_string(JERR_IMAGE_TOO_BIG));
    }
}

// The scan follows from the DCT: libjpeg's own compression of the same pixels
// with the floating-point DCT gives the encoder's, the integer DCTs another.
TEST(JpegEncoderTest, UsesTheFloatingPointDct) {
    const Bitmap picture = Noise(48, 32);
    const std::vector<uint8_t> floatScan = ScanData(CompressWithLibjpeg(picture, 75, Dct::Float));
    // These two prove that the picture tells the DCTs apart. If the scans were equal, the last
    // check would pass whichever DCT the encoder used.
    ASSERT_NE(floatScan, ScanData(CompressWithLibjpeg(picture, 75, Dct::IntegerSlow)));
    ASSERT_NE(floatScan, ScanData(CompressWithLibjpeg(picture, 75, Dct::IntegerFast)));
    EXPECT_EQ(ScanData(EncodeJpeg(picture, 75)), floatScan);
}

struct BufferCase {
    const char* name;
    std::vector<uint8_t> buffer;  // as a sweep's earlier screenshot left it
};

// googletest finds this through the namespace of BufferCase, so it has to stay beside the type.
void PrintTo(const BufferCase& bufferCase, std::ostream* out) { *out << bufferCase.name; }

class JpegBufferTest : public testing::TestWithParam<BufferCase> {};

// Whatever an earlier screenshot left in the buffer, the file is libjpeg's
// own, byte for byte: also when it outgrows the buffer, over and over.
TEST_P(JpegBufferTest, GivesLibjpegsOwnFile) {
    for (const auto& [picture, quality] : {std::pair{Noise(300, 200), 100}, std::pair{Gradient(40, 24), 75}}) {
        SCOPED_TRACE(std::to_string(picture.width) + "x" + std::to_string(picture.height));
        // A fresh copy for each picture, so the second does not start from what the first left
        // behind.
        std::vector<uint8_t> buffer = GetParam().buffer;
        // The span does not own its bytes, so the buffer must outlive the comparison below.
        std::span<const uint8_t> jpeg = EncodeJpeg(picture, quality, buffer);
        EXPECT_EQ(std::vector<uint8_t>(jpeg.begin(), jpeg.end()), CompressWithLibjpeg(picture, quality, Dct::Float));
    }
}

// The buffers are absent, far too small, and 4 MiB, which is more than the 180000 bytes of raw
// pixels in the larger picture. The 0xFF fill would look like the start of a marker if stale bytes
// reached the file.
INSTANTIATE_TEST_SUITE_P(
    Buffers, JpegBufferTest,
    testing::Values(BufferCase{"Empty", {}}, BufferCase{"SmallAndFull", std::vector<uint8_t>(3, 0xFF)},
                    BufferCase{"LargeAndFull", std::vector<uint8_t>(size_t{4} << 20, 0xFF)}),
    [](const testing::TestParamInfo<BufferCase>& info) { return info.param.name; });

TEST(JpegEncoderTest, PixelsNotMatchingTheSizeAreRefused) {
    // One byte short of the 48 that 4x4 pixels need. It must be an error, not a read past the end.
    EXPECT_THROW(EncodeJpeg(Bitmap{4, 4, std::vector<uint8_t>(4 * 3 * 4 - 1)}, 75), ImagingError);
}

}  // namespace
