#include "imaging/JpegEncoder.h"

#include "imaging/PictureStorage.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include <jpeglib.h>
#include <jerror.h>

namespace {

// The output is written straight into the caller's buffer, which a sweep
// keeps from one screenshot to the next: only a buffer too small for an
// output grows, to twice its size, and the bytes written so far move once.
// libjpeg's callbacks may not throw, so failure to grow is a result.
class BufferDestination {
public:
    BufferDestination(std::vector<uint8_t>& buffer, size_t firstSize) : buffer_(buffer), firstSize_(firstSize) {}

    bool Start(jpeg_destination_mgr& destination) noexcept {
        if (buffer_.size() < firstSize_ && !Resize(firstSize_)) return false;
        destination.next_output_byte = buffer_.data();
        destination.free_in_buffer = buffer_.size();
        return true;
    }

    // libjpeg calls this with the whole buffer filled, whatever free_in_buffer says.
    bool Grow(jpeg_destination_mgr& destination) noexcept {
        const size_t filled = buffer_.size();
        if (!Resize(2 * filled)) return false;
        destination.next_output_byte = buffer_.data() + filled;
        destination.free_in_buffer = buffer_.size() - filled;
        return true;
    }

    void Finish(const jpeg_destination_mgr& destination) { used_ = buffer_.size() - destination.free_in_buffer; }

    std::span<const uint8_t> Output() const { return {buffer_.data(), used_}; }

private:
    bool Resize(size_t size) noexcept {
        try {
            buffer_.resize(size);
        } catch (const std::exception&) {
            return false;
        }
        return true;
    }

    std::vector<uint8_t>& buffer_;
    size_t firstSize_;
    size_t used_ = 0;
};

BufferDestination& OutputOf(j_compress_ptr cinfo) { return *static_cast<BufferDestination*>(cinfo->client_data); }

void StartDestination(j_compress_ptr cinfo) {
    if (!OutputOf(cinfo).Start(*cinfo->dest)) ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 0);
}

boolean EmptyDestination(j_compress_ptr cinfo) {
    if (!OutputOf(cinfo).Grow(*cinfo->dest)) ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 0);
    return TRUE;
}

void TermDestination(j_compress_ptr cinfo) { OutputOf(cinfo).Finish(*cinfo->dest); }

// A screenshot's JPEG is most often well under a sixteenth of its pixel bytes.
size_t FirstBufferSize(const Bitmap& bitmap) {
    return std::max<size_t>(size_t{64} << 10, bitmap.pixels.size() / 16);
}

struct JumpingErrorManager {
    jpeg_error_mgr manager;  // first, so that libjpeg's pointer to it is ours
    std::jmp_buf jump;
};

// libjpeg is C: an exception must not unwind its frames, so its error exit
// jumps back to Compress, which raises nothing itself.
[[noreturn]] void JumpOut(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<JumpingErrorManager*>(cinfo->err)->jump, 1);
}

void IgnoreMessage(j_common_ptr, int) {}

// libjpeg's state lives in the caller's frame: what Compress changes after
// setjmp would be indeterminate after the jump if it were Compress's own.
// Compress holds no object with a destructor, since JumpOut may jump back
// into it. Returns false after an error, its code in errors.
bool Compress(jpeg_compress_struct* cinfo, JumpingErrorManager* errors, jpeg_destination_mgr* destination,
              BufferDestination* output, const Bitmap& bitmap, int quality) {
    // Step 1: the compressor, its error exit first.
    cinfo->err = jpeg_std_error(&errors->manager);
    errors->manager.error_exit = JumpOut;
    errors->manager.emit_message = IgnoreMessage;
    if (setjmp(errors->jump)) {
        jpeg_destroy_compress(cinfo);
        return false;
    }
    jpeg_create_compress(cinfo);

    // Step 2: the destination.
    cinfo->client_data = output;
    destination->init_destination = StartDestination;
    destination->empty_output_buffer = EmptyDestination;
    destination->term_destination = TermDestination;
    cinfo->dest = destination;

    // Step 3: the parameters.
    cinfo->image_width = bitmap.width;
    cinfo->image_height = bitmap.height;
    cinfo->input_components = 3;
    cinfo->in_color_space = JCS_RGB;
    jpeg_set_defaults(cinfo);
    cinfo->dct_method = JDCT_FLOAT;
    jpeg_set_quality(cinfo, quality, TRUE);

    // Step 4: start, writing all tables.
    jpeg_start_compress(cinfo, TRUE);

    // Step 5: the rows, top row first.
    const size_t rowBytes = size_t{bitmap.width} * 3;
    while (cinfo->next_scanline < cinfo->image_height) {
        // libjpeg only reads the rows it is handed.
        JSAMPROW row = const_cast<JSAMPROW>(bitmap.pixels.data() + cinfo->next_scanline * rowBytes);
        jpeg_write_scanlines(cinfo, &row, 1);
    }

    // Steps 6 and 7: finish, then release.
    jpeg_finish_compress(cinfo);
    jpeg_destroy_compress(cinfo);
    return true;
}

}  // namespace

std::span<const uint8_t> EncodeJpeg(const Bitmap& bitmap, int quality, std::vector<uint8_t>& buffer) {
    if (bitmap.width == 0 || bitmap.height == 0) return {};
    const uint64_t rowBytes = uint64_t{bitmap.width} * 3;
    if (bitmap.pixels.size() % rowBytes != 0 || bitmap.pixels.size() / rowBytes != bitmap.height) {
        throw ImagingError("Bitmap image is not valid");
    }

    BufferDestination output(buffer, FirstBufferSize(bitmap));
    jpeg_compress_struct cinfo;
    JumpingErrorManager errors;
    jpeg_destination_mgr destination;
    if (!Compress(&cinfo, &errors, &destination, &output, bitmap, quality)) {
        std::string message = "JPEG error #" + std::to_string(errors.manager.msg_code);
        if (errors.manager.msg_code == JERR_IMAGE_TOO_BIG) throw PictureTooLargeError(message);
        // libjpeg's own pools, or the output buffer that could not grow.
        if (errors.manager.msg_code == JERR_OUT_OF_MEMORY) throw OutOfMemoryError(message);
        throw ImagingError(message);
    }
    return output.Output();
}

uint64_t LargestJpegBytes(uint32_t width, uint32_t height) {
    constexpr uint64_t kUnit = 16;
    constexpr uint64_t kHeaderBytes = 2048;
    auto inWholeUnits = [](uint32_t pixels) { return (uint64_t{pixels} + kUnit - 1) / kUnit * kUnit; };
    const uint64_t pixels = SaturatingMultiply(inWholeUnits(width), inWholeUnits(height));
    return SaturatingAdd(SaturatingMultiply(pixels, 3), kHeaderBytes);
}
