/*
 * Feeds PNG files held in memory to DecodePng and checks either the pixels that come out or the
 * way it fails. Good files come from fixtures or BuildPng, which starts from a picture, so the
 * same picture serves as the expected result. Bad files are good ones with bytes cut or flipped,
 * or are put together by AssemblePng from a header and rows that need not agree. FailureOf turns
 * the decoder's exceptions into a Failure value, which lets tables of cases and the size limit
 * tests compare outcomes directly.
 */
#include "imaging/PngDecoder.h"

#include "imaging/PictureStorage.h"
#include "tests/support/BmpBuilder.h"
#include "tests/support/ImagingInMemory.h"
#include "tests/support/PngBuilder.h"
#include "tests/support/PngFixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// GoogleTest finds this by argument-dependent lookup, so it stands beside the global PngFixture
// and not in the unnamed namespace below. Without it a failing case would be printed as raw bytes.
void PrintTo(const PngFixture& fixture, std::ostream* out) { *out << fixture.name; }

namespace {

Bitmap Decode(const std::vector<uint8_t>& bytes) {
    MemoryByteSource source(bytes);
    Bitmap bitmap;
    DecodePng(source, bitmap);
    return bitmap;
}

// Takes the old picture by value: the decoder works on a copy, whose width, height and pixels must
// all be replaced by those of the new picture.
Bitmap DecodeOver(Bitmap leftover, const std::vector<uint8_t>& bytes) {
    MemoryByteSource source(bytes);
    DecodePng(source, leftover);
    return leftover;
}

enum class Failure { None, NotValid, TooLarge };

// How decoding fails, and that a picture too large fails before any pixel
// storage: the earlier picture's storage has not grown.
Failure FailureOf(const std::vector<uint8_t>& bytes, std::string* message = nullptr) {
    MemoryByteSource source(bytes);
    Bitmap bitmap{1, 1, {1, 2, 3}};
    // Brings the capacity down to the three bytes in use, so that storage reserved for the refused
    // picture shows up in the check below.
    bitmap.pixels.shrink_to_fit();
    try {
        DecodePng(source, bitmap);
    } catch (const PictureTooLargeError& error) {
        if (message) *message = error.what();
        EXPECT_LE(bitmap.pixels.capacity(), 3u);
        return Failure::TooLarge;
    } catch (const ImagingError& error) {
        // Covers damaged data and the source's own errors alike. An exception of another type is
        // not caught here and fails the calling test. On success the message is left as the caller
        // had it.
        if (message) *message = error.what();
        return Failure::NotValid;
    }
    return Failure::None;
}

// The sizes are asserted first because the loop indexes both pixel arrays by the expected size. A
// fatal assertion ends only this helper, not the test that called it.
void ExpectSamePicture(const Bitmap& actual, const Bitmap& expected) {
    ASSERT_EQ(actual.width, expected.width);
    ASSERT_EQ(actual.height, expected.height);
    ASSERT_EQ(actual.pixels.size(), expected.pixels.size());
    for (size_t i = 0; i < expected.pixels.size(); i += 3) {
        // Turns the byte index into a position for the failure text: at width 3, byte 21 is pixel
        // 7, reported as x 1, y 2.
        size_t pixel = i / 3;
        EXPECT_EQ(Rgb({actual.pixels[i], actual.pixels[i + 1], actual.pixels[i + 2]}),
                  Rgb({expected.pixels[i], expected.pixels[i + 1], expected.pixels[i + 2]}))
            << "x " << pixel % expected.width << ", y " << pixel / expected.width;
    }
}

class PngKindTest : public testing::TestWithParam<PngFixture> {};

TEST_P(PngKindTest, DecodesEveryPixelTopRowFirstAsRedGreenBlue) {
    ExpectSamePicture(Decode(GetParam().bytes), GetParam().picture);
}

TEST_P(PngKindTest, DecodesTheSameOverAnEarlierPicture) {
    const size_t pixelBytes = GetParam().picture.pixels.size();
    // Storage that must grow, that fits exactly and that is too large: for a picture of 12 bytes,
    // 3, 12 and 48 bytes.
    for (size_t leftover : {size_t{3}, pixelBytes, pixelBytes * 4}) {
        SCOPED_TRACE("over " + std::to_string(leftover) + " bytes");
        // One pixel wide and as tall as needed, so the old picture's sides agree with its storage.
        // The 0xAB fill makes bytes that the decoder did not overwrite visible.
        Bitmap earlier{1, static_cast<uint32_t>(leftover / 3), std::vector<uint8_t>(leftover, 0xAB)};
        ExpectSamePicture(DecodeOver(earlier, GetParam().bytes), GetParam().picture);
    }
}

// A file cut anywhere fails, also just before its IEND chunk: the game may
// still be writing it.
TEST_P(PngKindTest, CutAtEveryOffsetFails) {
    const std::vector<uint8_t>& whole = GetParam().bytes;
    // Length 0 is the empty file; the whole file is left out, since that one decodes.
    for (size_t length = 0; length < whole.size(); ++length) {
        SCOPED_TRACE("cut at " + std::to_string(length));
        EXPECT_EQ(FailureOf(std::vector<uint8_t>(whole.begin(), whole.begin() + length)), Failure::NotValid);
    }
}

// tRNS, bKGD and the other ancillary chunks change no pixel.
TEST_P(PngKindTest, AncillaryChunksChangeNothing) {
    PngOptions options = GetParam().options;
    // The PNG standard ties the size of bKGD to the colour type: one index byte for a palette,
    // three 16-bit samples for colour, one for grey. Palette must be tested first, because its
    // colour type, 3, also has the bit 2 that marks colour.
    std::vector<uint8_t> background = options.kind == PngKind::Palette ? std::vector<uint8_t>{1}
                                      : (static_cast<uint8_t>(options.kind) & 2) ? std::vector<uint8_t>(6, 0x12)
                                                                                 : std::vector<uint8_t>(2, 0x01);
    options.chunksBeforeData = {
        {"gAMA", {0, 0, 0x27, 0x10}},
        {"sRGB", {0}},
        {"iCCP", {'x', 0, 0, 0x78, 0x9C, 1, 2, 3}},  // damaged compressed profile
        {"pHYs", {0, 0, 0x0B, 0x13, 0, 0, 0x0B, 0x13, 1}},
        {"bKGD", background},
        {"tEXt", {'T', 'i', 't', 'l', 'e', 0, 'U', 'T'}},
        {"quIl", std::vector<uint8_t>(100000, 0x5A)},  // unknown, large
    };
    options.chunksAfterData = {{"tEXt", {'A', 0, 'B'}}, {"zTXt", {'C', 0, 0, 0xFF}}};
    ExpectSamePicture(Decode(BuildPng(GetParam().picture, options)), GetParam().picture);
}

// The fixture's name becomes part of the test's name, so names must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Kinds, PngKindTest, testing::ValuesIn(AllPngFixtures()),
                         [](const testing::TestParamInfo<PngFixture>& info) { return info.param.name; });

// Scaled, not cut to the high byte: 0x01FF is 1.99 of 255 steps, 0x64FF 100.6.
TEST(PngDecoderTest, SixteenBitSamplesAreScaledToEightBits) {
    const Bitmap picture = MakeBitmap(2, 1, {{1, 1, 1}, {200, 100, 0}});
    for (PngKind kind : {PngKind::Grey, PngKind::GreyAlpha, PngKind::Rgb, PngKind::Rgba}) {
        SCOPED_TRACE(static_cast<int>(kind));
        PngOptions options;
        options.kind = kind;
        options.bitDepth = 16;
        options.lowByte = 0xFF;
        const bool grey = kind == PngKind::Grey || kind == PngKind::GreyAlpha;
        // A 16-bit sample divided by 257 gives the 8-bit one: 0x01FF is 511, giving 1.99 and so 2;
        // 0xC8FF gives 200.2 and so 200; 0x00FF gives 0.99 and so 1. Cutting to the high byte
        // would give 1, 200 and 0.
        const Bitmap expected = MakeBitmap(2, 1, {{2, 2, 2}, grey ? Rgb{200, 200, 200} : Rgb{200, 101, 1}});
        ExpectSamePicture(Decode(BuildPng(picture, options)), expected);
    }
}

// A black screenshot compresses to very little: it must not count as a
// small file that claims a huge picture.
TEST(PngDecoderTest, LargeBlackScreenshotDecodes) {
    const Bitmap black{3840, 2160, std::vector<uint8_t>(size_t{3840} * 2160 * 3, 0)};
    const std::vector<uint8_t> png = BuildPng(black);
    // Makes sure the case is as extreme as intended: 24,883,200 picture bytes from under 100,000
    // file bytes is a ratio above 248 to 1.
    ASSERT_LT(png.size(), 100000u);
    EXPECT_EQ(Decode(png).pixels, black.pixels);
}

std::vector<uint8_t> WithByteFlipped(std::vector<uint8_t> png, size_t at) {
    // Flipping one bit is sure to change the byte, and at() throws if the offset lies outside the
    // file, so a wrong offset cannot pass as damage.
    png.at(at) ^= 0x01;
    return png;
}

// The last byte of a chunk's CRC.
size_t CrcOf(const std::vector<uint8_t>& png, const std::string& type) {
    const size_t at = FindChunk(png, type);
    // A chunk is a big-endian length, a type, the data and a CRC, with four bytes for each part
    // but the data. For an IHDR at offset 8 with 13 data bytes, the result is 8 + 8 + 13 + 3 = 32.
    const uint32_t length = uint32_t{png.at(at)} << 24 | uint32_t{png[at + 1]} << 16 | uint32_t{png[at + 2]} << 8 | png[at + 3];
    return at + 8 + length + 3;
}

// Rows of zeros, each with its filter byte.
std::vector<uint8_t> ZeroRows(uint32_t width, uint32_t height, unsigned bytesPerPixel) {
    // Filter byte 0 means no filter, so the rows are valid as they stand. For 3 by 2 pixels of 3
    // bytes this gives 2 * (9 + 1) = 20 bytes.
    return std::vector<uint8_t>(size_t{height} * (size_t{width} * bytesPerPixel + 1), 0);
}

struct BadCase {
    std::string name;
    std::vector<uint8_t> bytes;
    Failure failure;
};

void PrintTo(const BadCase& bad, std::ostream* out) { *out << bad.name; }

// Failure::None marks a file that must decode in spite of its damage. The two sides of 0x7FFFFFFF
// need about 1.38e19 picture bytes, which fits in an unsigned 64-bit number but not in a signed
// one, so the size arithmetic is tried near its limit.
std::vector<BadCase> BadCases() {
    const Bitmap picture = MakeBitmap(3, 2, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}, {13, 14, 15}, {16, 17, 18}});
    PngOptions palette;
    palette.kind = PngKind::Palette;
    const std::vector<uint8_t> rgb = BuildPng(picture);
    const std::vector<uint8_t> indexed = BuildPng(picture, palette);
    PngOptions withText;
    withText.chunksBeforeData = {{"tEXt", {'A', 0, 'B'}}};
    const std::vector<uint8_t> text = BuildPng(picture, withText);
    PngOptions withCriticalChunk;
    // The capital first letter marks a chunk as critical, so a decoder that does not know it must
    // give up, whereas "quIl" above may be skipped.
    withCriticalChunk.chunksBeforeData = {{"QUIL", {1}}};

    // The cuts follow the file's layout: 8 bytes are the signature, 12 bytes from the start of
    // IDAT take in its length, its type and four data bytes, and the last 12 bytes are the empty
    // IEND chunk. Offset 9 in IDAT is its second data byte. RowsMissing claims only 1,800 picture
    // bytes, few enough to fail for its missing data and not for its size.
    std::vector<BadCase> cases = {
        {"ZeroBytes", {}, Failure::NotValid},
        {"TextNamedPng", ToBytes("This is not a picture.\r\n"), Failure::NotValid},
        {"BitmapNamedPng", BuildBmp24(picture), Failure::NotValid},
        {"SignatureOnly", std::vector<uint8_t>(rgb.begin(), rgb.begin() + 8), Failure::NotValid},
        {"TruncatedInTheData", std::vector<uint8_t>(rgb.begin(), rgb.begin() + FindChunk(rgb, "IDAT") + 12),
         Failure::NotValid},
        {"NoIend", std::vector<uint8_t>(rgb.begin(), rgb.end() - 12), Failure::NotValid},
        {"BadCrcInIhdr", WithByteFlipped(rgb, CrcOf(rgb, "IHDR")), Failure::NotValid},
        {"BadCrcInPlte", WithByteFlipped(indexed, CrcOf(indexed, "PLTE")), Failure::NotValid},
        {"BadCrcInIdat", WithByteFlipped(rgb, CrcOf(rgb, "IDAT")), Failure::NotValid},
        {"BadCrcInIend", WithByteFlipped(rgb, CrcOf(rgb, "IEND")), Failure::NotValid},
        {"BadCrcInAnAncillaryChunk", WithByteFlipped(text, CrcOf(text, "tEXt")), Failure::None},
        {"DataDamaged", WithByteFlipped(rgb, FindChunk(rgb, "IDAT") + 9), Failure::NotValid},
        {"UnknownCriticalChunk", BuildPng(picture, withCriticalChunk), Failure::NotValid},
        {"IhdrNotFirst", [&] {
             // Puts a text chunk between the signature and IHDR and leaves the other bytes alone,
             // so only the order is wrong.
             std::vector<uint8_t> bytes(rgb.begin(), rgb.begin() + 8);
             std::vector<uint8_t> chunk = ChunkBytes({"tEXt", {'A', 0, 'B'}});
             bytes.insert(bytes.end(), chunk.begin(), chunk.end());
             bytes.insert(bytes.end(), rgb.begin() + 8, rgb.end());
             return bytes;
         }(), Failure::NotValid},
        {"BadColourType", AssemblePng({3, 2, 8, static_cast<PngKind>(5)}, ZeroRows(3, 2, 3)), Failure::NotValid},
        {"ZeroWidth", AssemblePng({0, 2, 8, PngKind::Rgb}, {0, 0}), Failure::NotValid},
        {"RowsMissing", AssemblePng({3, 200, 8, PngKind::Rgb}, ZeroRows(3, 2, 3)), Failure::NotValid},
        // A few bytes that claim gigabytes.
        {"Claims65535By65535", AssemblePng({65535, 65535, 16, PngKind::Rgba}, ZeroRows(1, 1, 8)), Failure::TooLarge},
        {"ClaimsTheLargestSides", AssemblePng({0x7FFFFFFF, 0x7FFFFFFF, 1, PngKind::Grey}, {0, 0}), Failure::TooLarge},
        {"ClaimsAMillionSquare", AssemblePng({1000000, 1000000, 8, PngKind::Rgb}, {0, 0}), Failure::TooLarge},
        // A megabyte of zeros to inflate, in a file of about a kilobyte, for
        // a picture of 1.2 gigabytes.
        {"DecompressionBomb", AssemblePng({20000, 20000, 8, PngKind::Rgb}, ZeroRows(20000, 17, 3)), Failure::TooLarge},
    };
    return cases;
}

class BadPngTest : public testing::TestWithParam<BadCase> {};

TEST_P(BadPngTest, FailsAsItShould) {
    std::string message;
    EXPECT_EQ(FailureOf(GetParam().bytes, &message), GetParam().failure) << message;
}

INSTANTIATE_TEST_SUITE_P(Cases, BadPngTest, testing::ValuesIn(BadCases()),
                         [](const testing::TestParamInfo<BadCase>& info) { return info.param.name; });

TEST(PngDecoderTest, MessagesSayWhatFailed) {
    // One string serves all three calls. Had a call not failed, the text of the call before would
    // remain and the comparison would fail, since the three expected texts differ.
    std::string message;
    FailureOf({}, &message);
    EXPECT_EQ(message, "PNG image is not valid");
    FailureOf(AssemblePng({65535, 65535, 8, PngKind::Rgb}, {0}), &message);
    EXPECT_EQ(message, "PNG image is too large");
    const std::vector<uint8_t> rgb = BuildPng(MakeBitmap(1, 1, {{1, 2, 3}}));
    FailureOf(WithByteFlipped(rgb, CrcOf(rgb, "IDAT")), &message);
    EXPECT_EQ(message, "PNG error: IDAT: CRC error");
}

// The guard: a picture may need kUnsuppliedPictureBytes more than the file's
// bytes could fill at deflate's largest ratio, 1032 to 1, at 24 picture
// bytes for each byte of 1-bit grey. Just within it, the missing rows fail
// as data; just past it, the picture is too large before libpng reads on.
TEST(PngDecoderTest, GuardAllowsWhatTheFileCouldFillAndNoMore) {
    for (uint8_t bitDepth : {uint8_t{1}, uint8_t{8}}) {
        SCOPED_TRACE(int{bitDepth});
        // One byte of 1-bit grey holds 8 pixels, or 24 picture bytes; one byte of 8-bit grey holds
        // one pixel, or 3. That makes 24,768 and 3,096 picture bytes for each file byte.
        const uint64_t perByte = 1032 * (bitDepth == 1 ? 24 : 3);
        // The width sits in a header field of fixed size and the rows are the same two bytes, so
        // this file is as long as the two tested below, and the limit can be worked out before
        // they are built.
        const std::vector<uint8_t> probe = AssemblePng({1, 1, bitDepth, PngKind::Grey}, {0, 0});
        const uint64_t allowed = probe.size() * perByte + kUnsuppliedPictureBytes;
        // Rounds down, so this width needs at most the allowed bytes and one pixel more goes over
        // by one to three bytes.
        const auto widthAllowed = static_cast<uint32_t>(allowed / 3);
        EXPECT_EQ(FailureOf(AssemblePng({widthAllowed, 1, bitDepth, PngKind::Grey}, {0, 0})), Failure::NotValid);
        EXPECT_EQ(FailureOf(AssemblePng({widthAllowed + 1, 1, bitDepth, PngKind::Grey}, {0, 0})), Failure::TooLarge);
    }
}

// The source's own error goes on as it is, after libpng is gone.
TEST(PngDecoderTest, SourceFailureIsRaisedAsItIs) {
    class FailingSource final : public ByteSource {
    public:
        explicit FailingSource(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)), inner_(bytes_) {}
        size_t Read(uint8_t* buffer, size_t count) override {
            // Checked before reading, so the call that crosses 40 still succeeds and the next one
            // throws. The signature and IHDR take 8 + 25 = 33 bytes, so the error comes after the
            // header was delivered.
            if (read_ >= 40) throw ImagingError("Stream read error");
            size_t got = inner_.Read(buffer, count);
            read_ += got;
            return got;
        }
        uint64_t Remaining() const override { return inner_.Remaining(); }

    private:
        // Must stay declared before inner_, which is constructed from it.
        std::vector<uint8_t> bytes_;
        MemoryByteSource inner_;
        size_t read_ = 0;
    };
    FailingSource source(BuildPng(MakeBitmap(4, 4, [](uint32_t x, uint32_t y) { return Rgb{uint8_t(x), uint8_t(y), 0}; })));
    Bitmap bitmap;
    try {
        DecodePng(source, bitmap);
        FAIL() << "no error";
    } catch (const ImagingError& error) {
        // The exact text shows that the error was not reworded with the "PNG error: " prefix seen
        // above.
        EXPECT_STREQ(error.what(), "Stream read error");
    }
}

}  // namespace
