#include "imaging/BitmapDecoder.h"

#include "imaging/ByteOrder.h"
#include "imaging/PictureStorage.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <new>
#include <optional>
#include <stdexcept>
#include <vector>

#if defined(__i386__) || defined(__x86_64__)
#include <tmmintrin.h>
#define QUILLMERE_X86 1
#endif

namespace {

constexpr const char* kStreamReadError = "Stream read error";
constexpr const char* kNotValid = "Bitmap image is not valid";

constexpr uint32_t kCoreHeaderSize = 12;
constexpr uint32_t kInfoHeaderSize = 40;
// The 52-byte and longer forms carry the colour masks at offsets 40, 44, 48.
constexpr uint32_t kHeaderWithMasksSize = 52;
constexpr uint32_t kLongestHeaderSize = 124;
constexpr size_t kMaxColourTable = 256;

enum Compression : uint32_t { kUncompressed = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3 };

[[noreturn]] void Fail(const char* message) { throw ImagingError(message); }

// Buffers the source, so that run-length data can be taken a byte at a time.
// A request at least as large as the buffer goes straight from the source to
// its destination, so that rows of pixels land in the picture with no copy.
class Reader {
public:
    explicit Reader(ByteSource& source) : source_(source), buffer_(64 * 1024) {}

    size_t ReadUpTo(uint8_t* out, size_t count) {
        size_t copied = 0;
        while (copied < count) {
            if (next_ == end_) {
                if (count - copied >= buffer_.size()) {
                    size_t got = source_.Read(out + copied, count - copied);
                    copied += got;
                    if (got == 0) break;
                    continue;
                }
                if (!Refill()) break;
            }
            size_t piece = std::min(count - copied, end_ - next_);
            std::memcpy(out + copied, buffer_.data() + next_, piece);
            next_ += piece;
            copied += piece;
        }
        return copied;
    }

    void ReadExact(uint8_t* out, size_t count) {
        if (ReadUpTo(out, count) != count) Fail(kStreamReadError);
    }

    void Skip(uint64_t count) {
        if (count > Remaining()) Fail(kStreamReadError);
        while (count > 0) {
            if (next_ == end_ && !Refill()) Fail(kStreamReadError);
            size_t piece = static_cast<size_t>(std::min<uint64_t>(count, end_ - next_));
            next_ += piece;
            count -= piece;
        }
    }

    std::optional<uint8_t> NextByte() {
        if (next_ == end_ && !Refill()) return std::nullopt;
        return buffer_[next_++];
    }

    uint64_t Remaining() const { return (end_ - next_) + source_.Remaining(); }

private:
    bool Refill() {
        next_ = 0;
        end_ = source_.Read(buffer_.data(), buffer_.size());
        return end_ > 0;
    }

    ByteSource& source_;
    std::vector<uint8_t> buffer_;
    size_t next_ = 0;
    size_t end_ = 0;
};

// The pixel array: no more than its stated length is read.
class PixelData {
public:
    PixelData(Reader& reader, uint64_t length) : reader_(reader), left_(length) {}

    size_t ReadUpTo(uint8_t* out, size_t count) {
        size_t copied = reader_.ReadUpTo(out, static_cast<size_t>(std::min<uint64_t>(count, left_)));
        left_ -= copied;
        return copied;
    }

    std::optional<uint8_t> NextByte() {
        if (left_ == 0) return std::nullopt;
        auto byte = reader_.NextByte();
        if (byte) --left_;
        return byte;
    }

private:
    Reader& reader_;
    uint64_t left_;
};

struct Format {
    bool coreHeader = false;
    uint32_t headerSize = 0;
    int64_t width = 0;
    int64_t height = 0;
    uint16_t planes = 0;
    uint16_t bitsPerPixel = 0;
    uint32_t compression = kUncompressed;
    uint32_t pixelArraySize = 0;
    uint32_t coloursUsed = 0;
    std::optional<std::array<uint32_t, 3>> masks;
};

Format ReadHeader(Reader& reader) {
    Format format;
    uint8_t sizeField[4];
    reader.ReadExact(sizeField, sizeof sizeField);
    format.headerSize = ReadLittleEndian32(sizeField);

    if (format.headerSize == kCoreHeaderSize) {
        uint8_t core[kCoreHeaderSize];
        reader.ReadExact(core + 4, kCoreHeaderSize - 4);
        format.coreHeader = true;
        format.width = ReadLittleEndian16(core + 4);
        format.height = ReadLittleEndian16(core + 6);
        format.planes = ReadLittleEndian16(core + 8);
        format.bitsPerPixel = ReadLittleEndian16(core + 10);
        return format;
    }
    if (format.headerSize < kInfoHeaderSize) Fail(kNotValid);

    std::array<uint8_t, kLongestHeaderSize> info{};
    uint32_t held = std::min(format.headerSize, kLongestHeaderSize);
    reader.ReadExact(info.data() + 4, held - 4);
    reader.Skip(format.headerSize - held);

    format.width = static_cast<int32_t>(ReadLittleEndian32(&info[4]));
    format.height = static_cast<int32_t>(ReadLittleEndian32(&info[8]));
    format.planes = ReadLittleEndian16(&info[12]);
    format.bitsPerPixel = ReadLittleEndian16(&info[14]);
    format.compression = ReadLittleEndian32(&info[16]);
    format.pixelArraySize = ReadLittleEndian32(&info[20]);
    format.coloursUsed = ReadLittleEndian32(&info[32]);
    if (format.headerSize >= kHeaderWithMasksSize && format.compression == kBitFields) {
        format.masks = {ReadLittleEndian32(&info[40]), ReadLittleEndian32(&info[44]), ReadLittleEndian32(&info[48])};
    }
    return format;
}

void ReadMasksAfterInfoHeader(Reader& reader, Format& format) {
    if (format.headerSize != kInfoHeaderSize || format.compression != kBitFields) return;
    if (format.bitsPerPixel != 16 && format.bitsPerPixel != 32) return;
    uint8_t masks[12];
    reader.ReadExact(masks, sizeof masks);
    format.masks = {ReadLittleEndian32(masks), ReadLittleEndian32(masks + 4), ReadLittleEndian32(masks + 8)};
}

using Rgb = std::array<uint8_t, 3>;
// Entries the file does not give stay black, so any index is safe.
using ColourTable = std::array<Rgb, kMaxColourTable>;

ColourTable ReadColourTable(Reader& reader, const Format& format) {
    uint64_t entries = 0;
    if (!format.coreHeader && format.coloursUsed != 0) {
        entries = format.coloursUsed;
    } else if (format.bitsPerPixel == 1 || format.bitsPerPixel == 4 || format.bitsPerPixel == 8) {
        entries = uint64_t{1} << format.bitsPerPixel;
    }
    size_t entryBytes = format.coreHeader ? 3 : 4;
    size_t held = static_cast<size_t>(std::min<uint64_t>(entries, kMaxColourTable));

    std::vector<uint8_t> bytes(held * entryBytes);
    reader.ReadExact(bytes.data(), bytes.size());
    reader.Skip((entries - held) * entryBytes);

    ColourTable table{};
    for (size_t i = 0; i < held; ++i) {
        const uint8_t* entry = &bytes[i * entryBytes];
        table[i] = {entry[2], entry[1], entry[0]};
    }
    return table;
}

bool CanDecode(const Format& format) {
    switch (format.compression) {
    case kUncompressed:
        switch (format.bitsPerPixel) {
        case 1: case 4: case 8: case 16: case 24: case 32: return true;
        default: return false;
        }
    case kRle8: return format.bitsPerPixel == 8;
    case kRle4: return format.bitsPerPixel == 4;
    case kBitFields: return (format.bitsPerPixel == 16 || format.bitsPerPixel == 32) && format.masks.has_value();
    default: return false;
    }
}

// A stored row, filled up to a multiple of 4 bytes.
uint64_t RowBytes(uint32_t width, uint16_t bitsPerPixel) { return (uint64_t{width} * bitsPerPixel + 31) / 32 * 4; }

// The most picture bytes one byte of the pixel array can fill: a run of 255
// pixels takes two bytes in RLE, an uncompressed pixel bitsPerPixel bits.
uint64_t PictureBytesPerPixelByte(const Format& format) {
    if (format.compression == kRle8 || format.compression == kRle4) return (255 * 3 + 1) / 2;
    return (24 + format.bitsPerPixel - 1) / format.bitsPerPixel;
}

// One colour channel of a bit-field pixel, widened to 8 bits so that its
// largest value becomes 255.
class ChannelMask {
public:
    explicit ChannelMask(uint32_t mask)
        : mask_(mask), shift_(mask == 0 ? 0 : std::countr_zero(mask)), largest_(mask >> shift_) {}

    uint8_t operator()(uint32_t pixel) const {
        if (largest_ == 0) return 0;
        uint64_t value = (pixel & mask_) >> shift_;
        return static_cast<uint8_t>((value * 255 + largest_ / 2) / largest_);
    }

private:
    uint32_t mask_;
    int shift_;
    uint64_t largest_;
};

class Picture {
public:
    Picture(Bitmap& bitmap, bool topDown) : bitmap_(bitmap), topDown_(topDown) {}

    // Row y as stored in the file.
    uint8_t* StoredRow(uint64_t y) {
        uint64_t row = topDown_ ? y : bitmap_.height - 1 - y;
        return bitmap_.pixels.data() + static_cast<size_t>(row * bitmap_.width * 3);
    }

    uint32_t width() const { return bitmap_.width; }
    uint32_t height() const { return bitmap_.height; }
    bool topDown() const { return topDown_; }
    uint8_t* data() { return bitmap_.pixels.data(); }
    size_t RowBytes() const { return size_t{bitmap_.width} * 3; }

    // The picture's storage is reused from an earlier one, so whatever the
    // file does not supply is made black here: from pixel x of stored row y on.
    // The stored rows after row y are one block in either row order.
    void BlackFrom(uint64_t y, uint64_t x) {
        if (y >= height()) return;
        std::memset(StoredRow(y) + x * 3, 0, RowBytes() - x * 3);
        uint8_t* rowsAfter = topDown_ ? StoredRow(y) + RowBytes() : data();
        std::memset(rowsAfter, 0, static_cast<size_t>((height() - 1 - y) * RowBytes()));
    }

private:
    Bitmap& bitmap_;
    bool topDown_;
};

void Put(uint8_t* out, const Rgb& colour) {
    out[0] = colour[0];
    out[1] = colour[1];
    out[2] = colour[2];
}

// Blue, green, red to red, green, blue: the pixels of the game's screenshots.
// in may be out.
void SwapRedAndBlue(const uint8_t* in, uint32_t count, uint8_t* out) {
    for (uint32_t x = 0; x < count; ++x, in += 3, out += 3) Put(out, {in[2], in[1], in[0]});
}

#ifdef QUILLMERE_X86
// Five pixels a step, in about a quarter of the byte loop's time on a large
// picture. The 16 bytes loaded reach one byte into a sixth pixel, which must
// exist; the 16th byte stored is written again by the next step or the byte
// loop. in may be out: each step loads before it stores, and the byte it
// stores unchanged is the one the next step loads first.
__attribute__((target("ssse3"))) void SwapRedAndBlueSsse3(const uint8_t* in, uint32_t count, uint8_t* out) {
    const __m128i order = _mm_setr_epi8(2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 14, 13, 12, 15);
    uint32_t x = 0;
    for (; x + 6 <= count; x += 5, in += 15, out += 15) {
        __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(pixels, order));
    }
    SwapRedAndBlue(in, count - x, out);
}
#endif

void Convert24BitRow(const uint8_t* in, uint32_t count, uint8_t* out) {
#ifdef QUILLMERE_X86
    static const bool hasSsse3 = __builtin_cpu_supports("ssse3");
    if (hasSsse3) return SwapRedAndBlueSsse3(in, count, out);
#endif
    SwapRedAndBlue(in, count, out);
}

void ConvertRow(const Format& format, const ColourTable& table, const uint8_t* in, uint32_t count, uint8_t* out) {
    switch (format.bitsPerPixel) {
    case 1:
        for (uint32_t x = 0; x < count; ++x, out += 3) Put(out, table[(in[x / 8] >> (7 - x % 8)) & 1]);
        return;
    case 4:
        for (uint32_t x = 0; x < count; ++x, out += 3) Put(out, table[(in[x / 2] >> (x % 2 == 0 ? 4 : 0)) & 15]);
        return;
    case 8:
        for (uint32_t x = 0; x < count; ++x, out += 3) Put(out, table[in[x]]);
        return;
    case 24:
        Convert24BitRow(in, count, out);
        return;
    case 32:
        if (format.compression == kUncompressed) {
            for (uint32_t x = 0; x < count; ++x, in += 4, out += 3) Put(out, {in[2], in[1], in[0]});
            return;
        }
        break;
    }

    auto masks = format.masks.value_or(std::array<uint32_t, 3>{0x7C00, 0x03E0, 0x001F});
    ChannelMask red(masks[0]), green(masks[1]), blue(masks[2]);
    for (uint32_t x = 0; x < count; ++x, out += 3) {
        uint32_t pixel = format.bitsPerPixel == 16 ? ReadLittleEndian16(in + 2 * x) : ReadLittleEndian32(in + 4 * x);
        Put(out, {red(pixel), green(pixel), blue(pixel)});
    }
}

// Rows without padding are read straight into their place in the picture,
// a block of rows at a time, and converted there while the block is still in
// the processor's cache. A bottom-up block lands where its rows belong, in
// the other order: its rows are swapped from the ends inward on the way.
constexpr size_t kBlockBytes = size_t{256} << 10;

void DecodeUnpadded24Bit(PixelData& data, Picture& picture) {
    const size_t rowBytes = picture.RowBytes();
    const uint64_t height = picture.height();
    const uint64_t rowsPerBlock = std::max<uint64_t>(1, kBlockBytes / rowBytes);
    std::vector<uint8_t> row(rowBytes);
    for (uint64_t first = 0; first < height; first += rowsPerBlock) {
        const uint64_t rows = std::min(rowsPerBlock, height - first);
        const uint64_t lowestRow = picture.topDown() ? first : height - first - rows;
        uint8_t* block = picture.data() + lowestRow * rowBytes;
        const size_t blockBytes = static_cast<size_t>(rows * rowBytes);
        const size_t got = data.ReadUpTo(block, blockBytes);
        const size_t supplied = got / 3 * 3;
        std::memset(block + supplied, 0, blockBytes - supplied);
        if (picture.topDown()) {
            Convert24BitRow(block, static_cast<uint32_t>(blockBytes / 3), block);
        } else {
            for (uint64_t i = 0; i < (rows + 1) / 2; ++i) {
                uint8_t* upper = block + i * rowBytes;
                uint8_t* lower = block + (rows - 1 - i) * rowBytes;
                Convert24BitRow(upper, picture.width(), row.data());
                Convert24BitRow(lower, picture.width(), upper);
                std::memcpy(lower, row.data(), rowBytes);
            }
        }
        if (got < blockBytes) return picture.BlackFrom(first + rows, 0);
    }
}

void DecodeUncompressed(PixelData& data, const Format& format, const ColourTable& table, Picture& picture) {
    uint64_t rowBytes = RowBytes(picture.width(), format.bitsPerPixel);
    if (format.bitsPerPixel == 24 && rowBytes == picture.RowBytes()) return DecodeUnpadded24Bit(data, picture);
    std::vector<uint8_t> row(static_cast<size_t>(rowBytes));
    for (uint64_t y = 0; y < picture.height(); ++y) {
        size_t got = data.ReadUpTo(row.data(), row.size());
        auto complete = static_cast<uint32_t>(std::min<uint64_t>(picture.width(), uint64_t{got} * 8 / format.bitsPerPixel));
        ConvertRow(format, table, row.data(), complete, picture.StoredRow(y));
        if (got < row.size()) return picture.BlackFrom(y, complete);
    }
}

// Run-length data: pixels it skips (end of line, delta, end of bitmap) stay
// black, pixels beyond the right edge are dropped.
void DecodeRunLength(PixelData& data, const Format& format, const ColourTable& table, Picture& picture) {
    const bool fourBit = format.compression == kRle4;
    uint64_t x = 0;
    uint64_t y = 0;
    auto put = [&](uint8_t index) {
        if (x < picture.width()) Put(picture.StoredRow(y) + x * 3, table[index]);
        ++x;
    };

    while (y < picture.height()) {
        auto count = data.NextByte();
        auto value = data.NextByte();
        if (!count || !value) return;
        if (*count > 0) {
            for (unsigned i = 0; i < *count; ++i) put(fourBit ? (i % 2 == 0 ? *value >> 4 : *value & 15) : *value);
            continue;
        }
        switch (*value) {
        case 0:
            x = 0;
            ++y;
            break;
        case 1:
            return;
        case 2: {
            auto right = data.NextByte();
            auto down = data.NextByte();
            if (!right || !down) return;
            x += *right;
            y += *down;
            break;
        }
        default: {
            unsigned pixels = *value;
            unsigned bytes = fourBit ? (pixels + 1) / 2 : pixels;
            for (unsigned i = 0; i < bytes; ++i) {
                auto byte = data.NextByte();
                if (!byte) return;
                if (!fourBit) {
                    put(*byte);
                    continue;
                }
                put(*byte >> 4);
                if (2 * i + 1 < pixels) put(*byte & 15);
            }
            // Absolute runs end on a 2-byte boundary.
            if (bytes % 2 == 1 && !data.NextByte()) return;
            break;
        }
        }
    }
}

// What the decoder reads before the pixels, and how many pixel bytes after.
struct Layout {
    Format format;
    ColourTable table{};
    uint32_t width = 0;
    uint32_t height = 0;  // either size 0: the empty picture, with no pixels read
    uint64_t pixelArrayLength = 0;
};

// From the file header up to the pixel array; none for no data at all.
std::optional<Layout> ReadLayout(Reader& reader) {
    uint8_t fileHeader[14];
    size_t got = reader.ReadUpTo(fileHeader, sizeof fileHeader);
    if (got == 0) return std::nullopt;
    if (got < sizeof fileHeader) Fail(kStreamReadError);
    if (fileHeader[0] != 'B' || fileHeader[1] != 'M') Fail(kNotValid);

    Layout layout;
    Format& format = layout.format;
    format = ReadHeader(reader);
    if (format.planes != 1) Fail(kNotValid);
    ReadMasksAfterInfoHeader(reader, format);
    layout.table = ReadColourTable(reader, format);
    if (!CanDecode(format) || format.width < 0) Fail(kNotValid);

    layout.width = static_cast<uint32_t>(format.width);
    layout.height = static_cast<uint32_t>(format.height < 0 ? -format.height : format.height);
    if (layout.width == 0 || layout.height == 0) return layout;
    layout.pixelArrayLength = !format.coreHeader && format.pixelArraySize != 0
                                  ? format.pixelArraySize
                                  : SaturatingMultiply(RowBytes(layout.width, format.bitsPerPixel), layout.height);
    return layout;
}

}  // namespace

uint64_t BitmapFileLengthNeeded(ByteSource& source) {
    const uint64_t length = source.Remaining();
    Reader reader(source);
    std::optional<Layout> layout = ReadLayout(reader);
    if (!layout) return 0;
    return SaturatingAdd(length - reader.Remaining(), layout->pixelArrayLength);
}

void DecodeBitmap(ByteSource& source, Bitmap& bitmap, const PictureSizeHook& sized) {
    Reader reader(source);
    std::optional<Layout> layout = ReadLayout(reader);
    // Either size 0 is the empty picture, as a 0-byte file gives.
    if (!layout || layout->width == 0 || layout->height == 0) return SetEmpty(bitmap);
    const Format& format = layout->format;
    const ColourTable& table = layout->table;
    const uint32_t width = layout->width;
    const uint32_t height = layout->height;
    const uint64_t pixelArrayLength = layout->pixelArrayLength;

    uint64_t supplied = std::min(pixelArrayLength, reader.Remaining());
    CheckDeclaredPicture(width, height, supplied, PictureBytesPerPixelByte(format), kNotValid);
    if (sized) sized(width, height);
    SizePicture(bitmap, width, height, kNotValid);

    Picture picture(bitmap, !format.coreHeader && format.height < 0);
    PixelData data(reader, pixelArrayLength);
    try {
        if (format.compression == kRle8 || format.compression == kRle4) {
            std::fill(bitmap.pixels.begin(), bitmap.pixels.end(), 0);
            DecodeRunLength(data, format, table, picture);
        } else {
            DecodeUncompressed(data, format, table, picture);
        }
    } catch (const std::bad_alloc&) {  // a row's buffer
        throw OutOfMemoryError("Not enough memory to decode the picture");
    }
}
