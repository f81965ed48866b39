/*
 * Builds small bitmap files in memory and pairs each with the picture a decoder should get from
 * it. A fixture function fills in a BmpFile, BuildBmp turns that into bytes, and MakeBitmap states
 * the expected pixels by hand, so the expectation does not come from a decoder. Pixel arrays are
 * in file order, bottom row first unless the height is negative, while the expected pixels start
 * with the top row. The two lists therefore show the same rows in opposite order, and a change to
 * one needs the matching change in the other.
 */
#include "tests/support/BitmapFixtures.h"

#include "tests/support/BmpBuilder.h"

namespace {

constexpr Rgb K{0, 0, 0};
constexpr Rgb W{255, 255, 255};
constexpr Rgb R{255, 0, 0};
constexpr Rgb G{0, 255, 0};
constexpr Rgb B{0, 0, 255};

// Calls entryOf for 0 to entries - 1, so that position i of the colour table holds the colour of
// index i. The same function is later given to Colours, which keeps table and expectation in step.
template <class EntryOf>
std::vector<Rgb> Table(int entries, EntryOf entryOf) {
    std::vector<Rgb> table;
    for (int i = 0; i < entries; ++i) table.push_back(entryOf(i));
    return table;
}

// Looks up the expected colours by index. A negative index stands for a pixel the file never sets,
// which is expected to be black.
template <class EntryOf>
std::vector<Rgb> Colours(const std::vector<int>& indexes, EntryOf entryOf) {
    std::vector<Rgb> colours;
    for (int i : indexes) colours.push_back(i < 0 ? K : entryOf(i));
    return colours;
}

// Nine pixels need one bit more than a byte, so a row is two bytes plus two of padding. The bottom
// row 0x80 0x80 has bits 1000 0000 1, which gives B, seven times R, then B. The top row 0x55 0x00
// alternates from R.
BitmapFixture OneBit() {
    BmpFile file;
    file.width = 9;
    file.height = 2;
    file.bitsPerPixel = 1;
    file.colourTable = {R, B};
    file.pixelArray = {0x80, 0x80, 0, 0, 0x55, 0x00, 0, 0};
    return {"OneBit", BuildBmp(file),
            MakeBitmap(9, 2, {R, B, R, B, R, B, R, B, R, B, R, R, R, R, R, R, R, B})};
}

// The table has 3 entries instead of the 16 that four bits can address, and coloursUsed says so.
// The high nibble is the left pixel: 0x01 0x20 holds indexes 0, 1, 2 and an unused nibble, so the
// bottom row is R, G, B.
BitmapFixture FourBitShortTable() {
    BmpFile file;
    file.width = 3;
    file.height = 2;
    file.bitsPerPixel = 4;
    file.coloursUsed = 3;
    file.colourTable = {R, G, B};
    file.pixelArray = {0x01, 0x20, 0, 0, 0x22, 0x00, 0, 0};
    return {"FourBitShortTable", BuildBmp(file), MakeBitmap(3, 2, {B, B, R, R, G, B})};
}

// The three channels of an entry differ, so swapped channels show up: index 254 is {254, 1, 127}.
// Rows of 5 bytes get 3 bytes of padding.
BitmapFixture EightBit() {
    auto entry = [](int i) { return Rgb{uint8_t(i), uint8_t(255 - i), uint8_t(i / 2)}; };
    BmpFile file;
    file.width = 5;
    file.height = 2;
    file.bitsPerPixel = 8;
    file.colourTable = Table(256, entry);
    file.pixelArray = PackRows({{0, 1, 127, 254, 255}, {9, 8, 7, 6, 5}}, 8);
    return {"EightBit", BuildBmp(file), MakeBitmap(5, 2, Colours({9, 8, 7, 6, 5, 0, 1, 127, 254, 255}, entry))};
}

// Runs, absolute runs with and without their padding byte, a run past the
// right edge, end of line and end of bitmap.
BitmapFixture Rle4() {
    auto entry = [](int i) { return Rgb{uint8_t(i * 16), uint8_t(255 - i * 16), uint8_t(i)}; };
    BmpFile file;
    file.width = 6;
    file.height = 3;
    file.bitsPerPixel = 4;
    file.compression = 2;
    file.colourTable = Table(16, entry);
    // The first row is 04 12, the pixels 1 2 1 2, then 00 03 34 50, the pixels 3 4 5. That makes 7
    // pixels in a row of 6, so the 5 is dropped. The absolute run of five fills 3 bytes and needs
    // a padding byte to end on an even count; the run of three fills 2 and needs none.
    file.pixelArray = {0x04, 0x12, 0x00, 0x03, 0x34, 0x50, 0x00, 0x00,
                       0x00, 0x05, 0x12, 0x34, 0x50, 0x00, 0x00, 0x00,
                       0x06, 0x67, 0x00, 0x01};
    file.pixelArraySize = static_cast<uint32_t>(file.pixelArray.size());
    return {"Rle4", BuildBmp(file),
            MakeBitmap(6, 3, Colours({6, 7, 6, 7, 6, 7, 1, 2, 3, 4, 5, -1, 1, 2, 1, 2, 3, 4}, entry))};
}

// After three pixels of index 5, the delta 00 02 01 01 moves one right and one up, from x = 3 in
// the bottom row to x = 4 in the middle one, where a single 7 is set. The skipped pixels are
// expected black. Index 0 is {0, 100, 255} here, so filling the gaps with entry 0 would be
// noticed.
BitmapFixture Rle8WithDelta() {
    auto entry = [](int i) { return Rgb{uint8_t(i), 100, uint8_t(255 - i)}; };
    BmpFile file;
    file.width = 5;
    file.height = 3;
    file.bitsPerPixel = 8;
    file.compression = 1;
    file.colourTable = Table(256, entry);
    file.pixelArray = {0x03, 0x05, 0x00, 0x02, 0x01, 0x01, 0x01, 0x07, 0x00, 0x00,
                       0x00, 0x03, 0x09, 0x0A, 0x0B, 0x00, 0x02, 0x0C, 0x00, 0x01};
    file.pixelArraySize = static_cast<uint32_t>(file.pixelArray.size());
    return {"Rle8WithDelta", BuildBmp(file),
            MakeBitmap(5, 3, Colours({9, 10, 11, 12, 12, -1, -1, -1, -1, 7, 5, 5, 5, -1, -1}, entry))};
}

// Without masks, 16 bits mean five bits per channel. 0x4210 has 16 in each, and 16 * 255 / 31
// rounds to 132. The top bit of 0x801F belongs to no channel and must not change the blue.
BitmapFixture SixteenBit555() {
    BmpFile file;
    file.width = 4;
    file.height = 1;
    file.bitsPerPixel = 16;
    file.pixelArray = PackRows({{0x7C00, 0x03E0, 0x4210, 0x801F}}, 16);
    return {"SixteenBit555", BuildBmp(file), MakeBitmap(4, 1, {R, G, {132, 132, 132}, B})};
}

// Green has six bits here: 0x8410 holds 16, 32, 16, and 32 * 255 / 63 rounds to 130 while red and
// blue give 132. A decoder that ignored the masks would read different colours.
BitmapFixture SixteenBit565() {
    BmpFile file;
    file.width = 4;
    file.height = 1;
    file.bitsPerPixel = 16;
    file.compression = 3;
    file.masks = {{0xF800, 0x07E0, 0x001F}};
    file.pixelArray = PackRows({{0xF800, 0x07E0, 0x8410, 0x001F}}, 16);
    return {"SixteenBit565", BuildBmp(file), MakeBitmap(4, 1, {R, G, {132, 130, 132}, B})};
}

BitmapFixture TwentyFourBit() {
    BmpFile file;
    file.width = 3;
    file.height = 2;
    file.pixelArray = PackRows({{0x102030, 0xFF0000, 0x00FF00}, {0x0000FF, 0xABCDEF, 0x000000}}, 24);
    return {"TwentyFourBit", BuildBmp(file), MakeBitmap(3, 2, {B, {0xAB, 0xCD, 0xEF}, K, {0x10, 0x20, 0x30}, R, G})};
}

// The top byte of each pixel varies (0xAB, 0xFF, 0x12, 0x80) and must have no effect on the
// colour.
BitmapFixture ThirtyTwoBitJunkFourthBytes() {
    BmpFile file;
    file.width = 2;
    file.height = 2;
    file.bitsPerPixel = 32;
    file.pixelArray = PackRows({{0xAB102030, 0xFFFF0000}, {0x120000FF, 0x80FFFFFF}}, 32);
    return {"ThirtyTwoBitJunkFourthBytes", BuildBmp(file), MakeBitmap(2, 2, {B, W, {0x10, 0x20, 0x30}, R})};
}

// Ten-bit channels have to be scaled down: 1023 becomes 255, and 512 * 255 / 1023 rounds to 128.
// The two top bits of 0xC00003FF lie outside the masks.
BitmapFixture ThirtyTwoBit101010() {
    BmpFile file;
    file.width = 2;
    file.height = 1;
    file.bitsPerPixel = 32;
    file.compression = 3;
    file.masks = {{0x3FF00000, 0x000FFC00, 0x000003FF}};
    file.pixelArray = PackRows({{0x3FF00000 | 512 << 10, 0xC00003FF}}, 32);
    return {"ThirtyTwoBit101010", BuildBmp(file), MakeBitmap(2, 1, {{255, 128, 0}, B})};
}

// The 12-byte header has 16-bit sizes and is followed by table entries of three bytes instead of
// four, so a reader that assumes four gets wrong colours from entry 1 on.
BitmapFixture CoreHeader() {
    auto entry = [](int i) { return Rgb{uint8_t(255 - i), uint8_t(i), 50}; };
    BmpFile file;
    file.headerSize = 12;
    file.width = 3;
    file.height = 2;
    file.bitsPerPixel = 8;
    file.colourTable = Table(256, entry);
    file.pixelArray = PackRows({{0, 100, 255}, {1, 2, 3}}, 8);
    return {"CoreHeader", BuildBmp(file), MakeBitmap(3, 2, Colours({1, 2, 3, 0, 100, 255}, entry))};
}

// The masks are part of this longer header, at offset 40, so the pixels follow the header
// directly.
BitmapFixture Header108() {
    BmpFile file;
    file.headerSize = 108;
    file.width = 2;
    file.height = 2;
    file.bitsPerPixel = 16;
    file.compression = 3;
    file.masks = {{0xF800, 0x07E0, 0x001F}};
    file.pixelArray = PackRows({{0xF800, 0x001F}, {0x07E0, 0xFFFF}}, 16);
    return {"Header108", BuildBmp(file), MakeBitmap(2, 2, {G, W, R, B})};
}

// Red is in the low byte and blue in the third, the reverse of the usual order, so 0x00332211 is
// {0x11, 0x22, 0x33}.
BitmapFixture Header124() {
    BmpFile file;
    file.headerSize = 124;
    file.width = 2;
    file.height = 1;
    file.bitsPerPixel = 32;
    file.compression = 3;
    file.masks = {{0x000000FF, 0x0000FF00, 0x00FF0000}};
    file.pixelArray = PackRows({{0x00332211, 0xFF0000FF}}, 32);
    return {"Header124", BuildBmp(file), MakeBitmap(2, 1, {{0x11, 0x22, 0x33}, R})};
}

BitmapFixture Header64() {
    BmpFile file;
    file.headerSize = 64;
    file.width = 1;
    file.height = 1;
    file.pixelArray = PackRows({{0x445566}}, 24);
    return {"Header64", BuildBmp(file), MakeBitmap(1, 1, {{0x44, 0x55, 0x66}})};
}

// The negative height puts the top row first in the file, so here file order and expected order
// agree.
BitmapFixture TopDown() {
    BmpFile file;
    file.width = 2;
    file.height = -2;
    file.pixelArray = PackRows({{0xFF0000, 0x00FF00}, {0x0000FF, 0xFFFFFF}}, 24);
    return {"TopDown", BuildBmp(file), MakeBitmap(2, 2, {R, G, B, W})};
}

// Rows of 4 pixels need no padding: the game's screenshots, read as one block.
// An odd number of rows leaves a middle row that stays where it is.
BitmapFixture TwentyFourBitUnpadded() {
    BmpFile file;
    file.width = 4;
    file.height = 3;
    file.pixelArray = PackRows({{0x010203, 0x040506, 0x070809, 0x0A0B0C},
                                {0x102030, 0x405060, 0x708090, 0xA0B0C0},
                                {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF}},
                               24);
    return {"TwentyFourBitUnpadded", BuildBmp(file),
            MakeBitmap(4, 3, {R, G, B, W, {0x10, 0x20, 0x30}, {0x40, 0x50, 0x60}, {0x70, 0x80, 0x90}, {0xA0, 0xB0, 0xC0},
                              {1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}})};
}

BitmapFixture TopDownUnpadded() {
    BmpFile file;
    file.width = 4;
    file.height = -2;
    file.pixelArray = PackRows({{0xFF0000, 0x00FF00, 0x0000FF, 0x123456}, {0x0000FF, 0xFFFFFF, 0x000000, 0x654321}}, 24);
    return {"TopDownUnpadded", BuildBmp(file), MakeBitmap(4, 2, {R, G, B, {0x12, 0x34, 0x56}, B, W, K, {0x65, 0x43, 0x21}})};
}

}  // namespace

// Builds the fixtures anew on each call and returns them by value, so a caller may change its
// copies. A new fixture function has to be listed here to be used.
std::vector<BitmapFixture> AllBitmapFixtures() {
    return {OneBit(),        FourBitShortTable(), EightBit(),   Rle4(),
            Rle8WithDelta(), SixteenBit555(),     SixteenBit565(), TwentyFourBit(),
            ThirtyTwoBitJunkFourthBytes(), ThirtyTwoBit101010(), CoreHeader(), Header108(),
            Header124(),     Header64(),          TopDown(),    TwentyFourBitUnpadded(), TopDownUnpadded()};
}
