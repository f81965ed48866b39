/*
 * Turns a picture into PNG bytes in stages: samples are derived from the pixels, packed into rows,
 * compressed with zlib and framed as chunks. One SampleMaker serves a whole file, so the palette
 * entries, the indices in the rows and the transparency data agree with each other. Rows and
 * chunks can also be assembled directly, without a picture, from a header and bytes that the
 * caller supplies.
 */
#include "tests/support/PngBuilder.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>

namespace {

void Put32BigEndian(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

bool HasAlpha(PngKind kind) { return kind == PngKind::GreyAlpha || kind == PngKind::Rgba; }

using Colour = std::array<uint8_t, 3>;

Colour ColourAt(const Bitmap& picture, uint32_t x, uint32_t y) {
    const uint8_t* pixel = &picture.pixels[(size_t{y} * picture.width + x) * 3];
    return {pixel[0], pixel[1], pixel[2]};
}

// Bits of samples packed from the most significant bit down, as PNG stores them.
class RowWriter {
public:
    RowWriter(std::vector<uint8_t>& out, unsigned bitDepth) : out_(out), bitDepth_(bitDepth) {}

    // Samples below 8 bits fill each byte from the top: at depth 2 the samples 1, 2, 3 give 01 10
    // 11 00, which is 6C. A sample must fit its depth, or its upper bits would run into the sample
    // before it.
    void Put(uint32_t sample) {
        if (bitDepth_ == 16) {
            out_.push_back(uint8_t(sample >> 8));
            out_.push_back(uint8_t(sample));
            return;
        }
        if (bitDepth_ == 8) return out_.push_back(uint8_t(sample));
        // used_ counts the bits taken in the last byte; 0 means that none is open and a new one
        // has to be started.
        if (used_ == 0) out_.push_back(0);
        used_ += bitDepth_;
        out_.back() |= uint8_t(sample << (8 - used_));
        if (used_ == 8) used_ = 0;
    }

    // Leaves the unused bits of the last byte zero. Without this the next row's first samples
    // would be written into the filter byte that is pushed between the rows.
    void EndRow() { used_ = 0; }

private:
    std::vector<uint8_t>& out_;
    unsigned bitDepth_;
    unsigned used_ = 0;
};

struct Pass {
    uint32_t x0, y0, dx, dy;
};
// First pixel and step of each Adam7 pass, in file order. In a full 8x8 block the passes hold 1,
// 1, 2, 4, 8, 16 and 32 pixels, together all 64.
constexpr std::array<Pass, 7> kAdam7{
    {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}}};

// Derives the stored samples of one file. It refers to the picture and the options without copying
// them, so both must outlive it.
class SampleMaker {
public:
    SampleMaker(const Bitmap& picture, const PngOptions& options) : picture_(picture), options_(options) {
        if (options.kind != PngKind::Palette) return;
        for (uint32_t y = 0; y < picture.height; ++y)
            for (uint32_t x = 0; x < picture.width; ++x)
                if (std::find(palette_.begin(), palette_.end(), ColourAt(picture, x, y)) == palette_.end())
                    palette_.push_back(ColourAt(picture, x, y));
        // Makes sure that every index fits its depth: at depth 4, 16 colours pass and 17 throw.
        if (palette_.size() > (size_t{1} << options.bitDepth)) throw std::invalid_argument("too many colours");
    }

    void PutPixel(RowWriter& row, uint32_t x, uint32_t y) const {
        const Colour colour = ColourAt(picture_, x, y);
        if (options_.kind == PngKind::Palette) {
            // The search always finds the colour, as the palette was collected from this same
            // picture.
            return row.Put(static_cast<uint32_t>(std::find(palette_.begin(), palette_.end(), colour) - palette_.begin()));
        }
        if (options_.kind == PngKind::Grey || options_.kind == PngKind::GreyAlpha) {
            row.Put(Sample(colour[0]));
        } else {
            for (uint8_t value : colour) row.Put(Sample(value));
        }
        // The alpha pattern wraps at 256: pixel (7, 0) gives 259, which becomes 3.
        if (HasAlpha(options_.kind)) row.Put(Sample(static_cast<uint8_t>(x * 37 + y * 11)));
    }

    uint32_t Sample(uint8_t value) const {
        // At depth 16, 0x12 becomes 0x1212, or 0x1200 when lowByte is 0. At lower depths the top
        // bits remain: 200 at depth 2 is 3.
        if (options_.bitDepth == 16) return uint32_t{value} << 8 | options_.lowByte.value_or(value);
        return value >> (8 - options_.bitDepth);
    }

    const std::vector<Colour>& palette() const { return palette_; }

private:
    const Bitmap& picture_;
    const PngOptions& options_;
    std::vector<Colour> palette_;
};

std::vector<uint8_t> StoredRows(const Bitmap& picture, const PngOptions& options, const SampleMaker& samples) {
    std::vector<uint8_t> rows;
    RowWriter row(rows, options.bitDepth);
    // A picture that is not interlaced is one pass over every pixel, so both layouts share the
    // loop below.
    const std::array<Pass, 1> whole{{{0, 0, 1, 1}}};
    const Pass* first = options.interlaced ? kAdam7.data() : whole.data();
    const Pass* last = options.interlaced ? kAdam7.data() + kAdam7.size() : whole.data() + 1;
    for (const Pass* pass = first; pass != last; ++pass) {
        // A pass with no pixel in a row or column has no rows at all.
        if (pass->x0 >= picture.width) continue;
        // A picture that ends above y0 gives no rows here by itself. Only missing columns need the
        // test above, since they would otherwise leave rows holding nothing but a filter byte.
        for (uint32_t y = pass->y0; y < picture.height; y += pass->dy) {
            rows.push_back(0);  // filter: none
            for (uint32_t x = pass->x0; x < picture.width; x += pass->dx) samples.PutPixel(row, x, y);
            row.EndRow();
        }
    }
    return rows;
}

std::vector<uint8_t> Deflate(const std::vector<uint8_t>& data) {
    // compressBound is the most that this much data can take; compress2 then sets size to the
    // bytes really used.
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::vector<uint8_t> out(size);
    if (compress2(out.data(), &size, data.data(), static_cast<uLong>(data.size()), Z_BEST_COMPRESSION) != Z_OK) {
        throw std::runtime_error("compress2 failed");
    }
    out.resize(size);
    return out;
}

void Append(std::vector<uint8_t>& out, const std::vector<uint8_t>& bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); }

std::vector<uint8_t> Transparency(const PngOptions& options, const SampleMaker& samples, const Bitmap& picture) {
    std::vector<uint8_t> data;
    if (options.kind == PngKind::Palette) {
        // The product wraps at 256, giving alphas 0, 97, 194, 35 and so on. As 97 is odd, even 256
        // entries all differ.
        for (size_t i = 0; i < samples.palette().size(); ++i) data.push_back(static_cast<uint8_t>(i * 97));
        return data;
    }
    const Colour colour = ColourAt(picture, 0, 0);
    // tRNS holds grey and colour samples in two bytes at every depth, unscaled: 3 at depth 2 is
    // stored as 00 03.
    auto put16 = [&](uint32_t sample) {
        data.push_back(uint8_t(sample >> 8));
        data.push_back(uint8_t(sample));
    };
    if (options.kind == PngKind::Grey) {
        put16(samples.Sample(colour[0]));
    } else {
        for (uint8_t value : colour) put16(samples.Sample(value));
    }
    return data;
}

}  // namespace

std::vector<uint8_t> ChunkBytes(const PngChunk& chunk) {
    std::vector<uint8_t> bytes;
    Put32BigEndian(bytes, static_cast<uint32_t>(chunk.data.size()));
    for (char letter : chunk.type) bytes.push_back(static_cast<uint8_t>(letter));
    Append(bytes, chunk.data);
    // The CRC covers type and data but not the length, hence the 4 bytes skipped.
    uLong crc = crc32(0, bytes.data() + 4, static_cast<uInt>(bytes.size() - 4));
    Put32BigEndian(bytes, static_cast<uint32_t>(crc));
    return bytes;
}

std::vector<uint8_t> AssemblePng(const PngHeader& header, const std::vector<uint8_t>& storedRows,
                                 const std::vector<PngChunk>& chunksBeforeData) {
    std::vector<uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> fields;
    Put32BigEndian(fields, header.width);
    Put32BigEndian(fields, header.height);
    // The two zeros are the compression and filter methods, for which PNG defines no other value.
    fields.insert(fields.end(), {header.bitDepth, static_cast<uint8_t>(header.kind), 0, 0, uint8_t(header.interlaced)});
    Append(png, ChunkBytes({"IHDR", fields}));
    for (const PngChunk& chunk : chunksBeforeData) Append(png, ChunkBytes(chunk));
    Append(png, ChunkBytes({"IDAT", Deflate(storedRows)}));
    Append(png, ChunkBytes({"IEND", {}}));
    return png;
}

std::vector<uint8_t> BuildPng(const Bitmap& picture, const PngOptions& options) {
    const SampleMaker samples(picture, options);
    std::vector<PngChunk> before;
    if (options.kind == PngKind::Palette) {
        std::vector<uint8_t> entries;
        for (const Colour& colour : samples.palette()) entries.insert(entries.end(), colour.begin(), colour.end());
        before.push_back({"PLTE", entries});
    }
    // PNG wants tRNS after PLTE and before the image data, so the order of these insertions
    // matters.
    if (options.transparency) before.push_back({"tRNS", Transparency(options, samples, picture)});
    before.insert(before.end(), options.chunksBeforeData.begin(), options.chunksBeforeData.end());

    PngHeader header{picture.width, picture.height, static_cast<uint8_t>(options.bitDepth), options.kind,
                     options.interlaced};
    std::vector<uint8_t> png = AssemblePng(header, StoredRows(picture, options, samples), before);
    std::vector<uint8_t> after;
    for (const PngChunk& chunk : options.chunksAfterData) Append(after, ChunkBytes(chunk));
    png.insert(png.end() - 12, after.begin(), after.end());  // IEND is the last 12 bytes
    return png;
}

size_t FindChunk(const std::vector<uint8_t>& png, const std::string& type) {
    // Starts past the 8-byte signature. Length, type and CRC add 12 bytes to a chunk's data, so
    // from IHDR at 8, with 13 bytes of data, the search goes on at 33. The type must have at least
    // four letters, as four are compared.
    size_t at = 8;
    while (at + 8 <= png.size()) {
        if (std::memcmp(&png[at + 4], type.data(), 4) == 0) return at;
        const uint32_t length = uint32_t{png[at]} << 24 | uint32_t{png[at + 1]} << 16 | uint32_t{png[at + 2]} << 8 | png[at + 3];
        at += 12 + size_t{length};
    }
    return png.size();
}
