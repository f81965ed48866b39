#include "imaging/PngDecoder.h"

#include "imaging/ByteOrder.h"
#include "imaging/PictureStorage.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <span>
#include <string>

#include <png.h>

namespace {

constexpr const char* kNotValid = "PNG image is not valid";
constexpr const char* kTooLarge = "PNG image is too large";

// The signature, then the IHDR chunk that every PNG file begins with: its
// length and type, 13 bytes of fields, its CRC.
constexpr size_t kSignatureBytes = 8;
constexpr size_t kHeadBytes = kSignatureBytes + 8 + 13 + 4;

// One byte of deflate data expands to at most 1032 bytes.
constexpr uint64_t kDeflateLargestRatio = 1032;

struct Header {
    uint32_t width = 0;
    uint32_t height = 0;
    unsigned bitsPerPixel = 0;
};

// Read before libpng sees the file, so that the size guard comes before any
// of its work.
Header ReadHeader(const uint8_t (&head)[kHeadBytes]) {
    if (png_sig_cmp(head, 0, kSignatureBytes) != 0 || ReadBigEndian32(head + 8) != 13 ||
        std::memcmp(head + 12, "IHDR", 4) != 0) {
        throw ImagingError(kNotValid);
    }
    const uint8_t bitDepth = head[24];
    const uint8_t colourType = head[25];
    unsigned samples = 1;
    if (colourType == PNG_COLOR_TYPE_RGB) samples = 3;
    if (colourType == PNG_COLOR_TYPE_GRAY_ALPHA) samples = 2;
    if (colourType == PNG_COLOR_TYPE_RGB_ALPHA) samples = 4;
    // Bad types and depths are libpng's to refuse; until then an unknown type
    // counts as one sample and a depth of 0 as one bit, so the guard allows
    // the most for them.
    return {ReadBigEndian32(head + 16), ReadBigEndian32(head + 20), std::max(1u, samples * bitDepth)};
}

// libpng reads the head again from here, then the rest from the source.
// libpng is C: the source's exception must not unwind its frames, so it is
// kept here and raised once libpng is gone.
class PngInput {
public:
    PngInput(std::span<const uint8_t> head, ByteSource& source) : head_(head), source_(source) {}

    bool Read(uint8_t* buffer, size_t count) noexcept {
        const size_t fromHead = std::min(count, head_.size());
        std::memcpy(buffer, head_.data(), fromHead);
        head_ = head_.subspan(fromHead);
        try {
            return source_.Read(buffer + fromHead, count - fromHead) == count - fromHead;
        } catch (...) {
            failure_ = std::current_exception();
            return false;
        }
    }

    void RaiseFailure() const {
        if (failure_) std::rethrow_exception(failure_);
    }

private:
    std::span<const uint8_t> head_;
    ByteSource& source_;
    std::exception_ptr failure_;
};

void ReadData(png_structp png, png_bytep data, size_t length) {
    if (!static_cast<PngInput*>(png_get_io_ptr(png))->Read(data, length)) png_error(png, "Read Error");
}

struct JumpingErrors {
    std::jmp_buf jump;
    char message[128] = "out of memory";
    bool outOfMemory = false;
};

// Jumps back to Decode, which raises nothing itself; the message is kept for
// the exception that its caller raises.
[[noreturn]] void JumpOut(png_structp png, png_const_charp message) {
    auto* errors = static_cast<JumpingErrors*>(png_get_error_ptr(png));
    std::snprintf(errors->message, sizeof errors->message, "%s", message);
    std::longjmp(errors->jump, 1);
}

void IgnoreWarning(png_structp, png_const_charp) {}

// libpng, and zlib through it, allocate here: a failed allocation is known
// for what it is, whichever message libpng then fails with, or none when the
// read struct itself could not be had.
png_voidp Allocate(png_structp png, png_alloc_size_t size) {
    void* block = std::malloc(size);
    if (block == nullptr) static_cast<JumpingErrors*>(png_get_mem_ptr(png))->outOfMemory = true;
    return block;
}

void Release(png_structp, png_voidp block) { std::free(block); }

// Every kind of PNG to 8-bit red, green, blue.
void SetTransforms(png_structp png, png_infop info) {
    const png_byte colourType = png_get_color_type(png, info);
    png_set_scale_16(png);
    if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if ((colourType & PNG_COLOR_MASK_COLOR) == 0) {
        png_set_expand_gray_1_2_4_to_8(png);
        png_set_gray_to_rgb(png);
    }
    // Also the alpha that a palette's tRNS becomes.
    png_set_strip_alpha(png);
}

// libpng's state lives in the caller's frame: what Decode changes after
// setjmp would be indeterminate after the jump if it were Decode's own.
// Decode holds no object with a destructor, since JumpOut may jump back into
// it. The picture's storage is sized for the header already. Returns false
// after an error, its message in errors.
bool Decode(png_structp* png, png_infop* info, JumpingErrors* errors, PngInput* input, uint64_t fileBytes,
            Bitmap* bitmap) {
    *png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, errors, JumpOut, IgnoreWarning, errors, Allocate, Release);
    if (*png == nullptr) return false;
    if (setjmp(errors->jump)) {
        png_destroy_read_struct(png, info, nullptr);
        return false;
    }
    *info = png_create_info_struct(*png);
    if (*info == nullptr) png_error(*png, "out of memory");
    png_set_read_fn(*png, input, ReadData);
    // The guard has judged the declared size: the format's own limit, not
    // libpng's default million, bounds each side.
    png_set_user_limits(*png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    // No chunk is longer than the file: one that says so fails at its
    // header, not after libpng has read on to the file's end.
    png_set_chunk_malloc_max(*png, static_cast<png_alloc_size_t>(std::min<uint64_t>(fileBytes, PNG_UINT_31_MAX)));
    png_set_keep_unknown_chunks(*png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);

    png_read_info(*png, *info);
    SetTransforms(*png, *info);
    const int passes = png_set_interlace_handling(*png);
    png_read_update_info(*png, *info);
    const size_t rowBytes = size_t{bitmap->width} * 3;
    if (png_get_image_width(*png, *info) != bitmap->width || png_get_image_height(*png, *info) != bitmap->height ||
        png_get_rowbytes(*png, *info) != rowBytes) {
        png_error(*png, "unexpected row layout");
    }

    // Each pass of an interlaced picture writes only its own pixels of a row.
    for (int pass = 0; pass < passes; ++pass) {
        for (uint32_t y = 0; y < bitmap->height; ++y) png_read_row(*png, bitmap->pixels.data() + y * rowBytes, nullptr);
    }
    // Up to IEND, so that a file cut short fails wherever it ends.
    png_read_end(*png, nullptr);
    png_destroy_read_struct(png, info, nullptr);
    return true;
}

}  // namespace

void DecodePng(ByteSource& source, Bitmap& bitmap, const PictureSizeHook& sized) {
    uint8_t head[kHeadBytes];
    if (source.Read(head, sizeof head) != sizeof head) throw ImagingError(kNotValid);
    const Header header = ReadHeader(head);
    const uint64_t pictureBytesPerByte = kDeflateLargestRatio * ((24 + header.bitsPerPixel - 1) / header.bitsPerPixel);
    const uint64_t fileBytes = sizeof head + source.Remaining();
    CheckDeclaredPicture(header.width, header.height, fileBytes, pictureBytesPerByte, kTooLarge);
    if (sized) sized(header.width, header.height);
    SizePicture(bitmap, header.width, header.height, kTooLarge);

    PngInput input(head, source);
    png_structp png = nullptr;
    png_infop info = nullptr;
    JumpingErrors errors;
    if (!Decode(&png, &info, &errors, &input, fileBytes, &bitmap)) {
        input.RaiseFailure();
        std::string message = std::string("PNG error: ") + errors.message;
        if (errors.outOfMemory) throw OutOfMemoryError(message);
        throw ImagingError(message);
    }
}
