/*
 * Generates the PNG files that decoders are tried on, from a table of kinds, depths and
 * transparency that is run through once plain and once interlaced. Each picture is made so that
 * storing it at its depth loses nothing, which lets the fixture carry that picture as the expected
 * result beside the bytes.
 */
#include "tests/support/PngFixtures.h"

#include "tests/support/BmpBuilder.h"

namespace {

// 11 x 7: rows that end inside a byte at every depth below 8, and Adam7
// passes that are partly empty.
constexpr uint32_t kWidth = 11;
constexpr uint32_t kHeight = 7;

// Greys that survive being kept to bitDepth bits and widened again.
Bitmap GreyPicture(unsigned bitDepth) {
    // The highest sample value at this depth, 3 for 2 bits; 16-bit files are treated like 8-bit
    // ones, as the picture has 8 bits per channel.
    const unsigned largest = bitDepth >= 8 ? 255 : (1u << bitDepth) - 1;
    return MakeBitmap(kWidth, kHeight, [&](uint32_t x, uint32_t y) {
        const unsigned level = (x * 3 + y * 5) % (largest + 1);
        // Below depth 8 the level is spread over 0 to 255: level 2 at depth 2 gives 170, whose top
        // two bits are 2 again. From depth 8 on any grey survives, so the values are merely
        // scattered.
        const auto grey = static_cast<uint8_t>(bitDepth >= 8 ? (level * 23 + 9) % 256 : level * 255 / largest);
        return Rgb{grey, grey, grey};
    });
}

Bitmap ColourPicture(unsigned colours) {
    return MakeBitmap(kWidth, kHeight, [&](uint32_t x, uint32_t y) {
        // i stays below colours, which bounds the palette. With 77 colours each of the 77 pixels
        // gets its own i, because i modulo 7 settles y and i modulo 11 then settles x.
        const unsigned i = (x * 7 + y * 13) % colours;
        return Rgb{static_cast<uint8_t>(i * 53 + 1), static_cast<uint8_t>(255 - i * 31), static_cast<uint8_t>(i * i * 3)};
    });
}

std::string KindName(PngKind kind) {
    switch (kind) {
    case PngKind::Grey: return "Grey";
    case PngKind::GreyAlpha: return "GreyAlpha";
    case PngKind::Palette: return "Palette";
    case PngKind::Rgb: return "Rgb";
    case PngKind::Rgba: return "Rgba";
    }
    return "Unknown";
}

PngFixture Fixture(PngKind kind, unsigned bitDepth, bool transparency, bool interlaced) {
    PngOptions options;
    options.kind = kind;
    options.bitDepth = bitDepth;
    options.transparency = transparency;
    options.interlaced = interlaced;
    Bitmap picture;
    if (kind == PngKind::Grey || kind == PngKind::GreyAlpha) {
        picture = GreyPicture(bitDepth);
    } else if (kind == PngKind::Palette) {
        // Below depth 8 the palette is filled completely. At depth 8 it has 77 entries, one for
        // each pixel, since the picture is too small to show 256.
        picture = ColourPicture(bitDepth == 8 ? 77 : 1u << bitDepth);
    } else {
        picture = ColourPicture(kWidth * kHeight);
    }
    std::string name = KindName(kind) + std::to_string(bitDepth) + (transparency ? "Trns" : "") +
                       (interlaced ? "Adam7" : "");
    std::vector<uint8_t> bytes = BuildPng(picture, options);
    return {name, options, bytes, picture};
}

}  // namespace

std::vector<PngFixture> AllPngFixtures() {
    struct Kind {
        PngKind kind;
        unsigned bitDepth;
        bool transparency;
    };
    const Kind kinds[] = {
        {PngKind::Grey, 1, false},      {PngKind::Grey, 2, false},       {PngKind::Grey, 4, false},
        {PngKind::Grey, 8, false},      {PngKind::Grey, 16, false},      {PngKind::Grey, 8, true},
        {PngKind::GreyAlpha, 8, false}, {PngKind::GreyAlpha, 16, false}, {PngKind::Palette, 1, false},
        {PngKind::Palette, 2, false},   {PngKind::Palette, 4, false},    {PngKind::Palette, 8, false},
        {PngKind::Palette, 1, true},    {PngKind::Palette, 2, true},     {PngKind::Palette, 4, true},
        {PngKind::Palette, 8, true},    {PngKind::Rgb, 8, false},        {PngKind::Rgb, 16, false},
        {PngKind::Rgb, 8, true},        {PngKind::Rgb, 16, true},        {PngKind::Rgba, 8, false},
        {PngKind::Rgba, 16, false},
    };
    std::vector<PngFixture> fixtures;
    // The 22 kinds give 44 fixtures, all plain ones first.
    for (bool interlaced : {false, true})
        for (const Kind& kind : kinds) fixtures.push_back(Fixture(kind.kind, kind.bitDepth, kind.transparency, interlaced));
    return fixtures;
}
