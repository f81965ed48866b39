#include "imaging/JpegEncoder.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include <jpeglib.h>
#include <jerror.h>

namespace {

// The output grows in chunks, never by copying what it holds so far; it is
// copied once, into one buffer of the final size.
constexpr size_t kChunkBytes = size_t{1} << 20;

class ChunkedOutput {
public:
    // libjpeg's callbacks may not throw, so failure is a result.
    bool AddChunk(jpeg_destination_mgr& destination) noexcept {
        try {
            chunks_.push_back(std::make_unique_for_overwrite<uint8_t[]>(kChunkBytes));
        } catch (const std::bad_alloc&) {
            return false;
        }
        destination.next_output_byte = chunks_.back().get();
        destination.free_in_buffer = kChunkBytes;
        return true;
    }

    void Finish(const jpeg_destination_mgr& destination) { lastChunkBytes_ = kChunkBytes - destination.free_in_buffer; }

    // Each chunk is freed once copied, so that the pages in use grow by no
    // more than a chunk while the output is joined.
    std::vector<uint8_t> TakeJoined() {
        std::vector<uint8_t> bytes;
        if (chunks_.empty()) return bytes;
        bytes.reserve((chunks_.size() - 1) * kChunkBytes + lastChunkBytes_);
        for (size_t i = 0; i < chunks_.size(); ++i) {
            const uint8_t* chunk = chunks_[i].get();
            bytes.insert(bytes.end(), chunk, chunk + (i + 1 == chunks_.size() ? lastChunkBytes_ : kChunkBytes));
            chunks_[i].reset();
        }
        chunks_.clear();
        return bytes;
    }

private:
    std::vector<std::unique_ptr<uint8_t[]>> chunks_;
    size_t lastChunkBytes_ = 0;
};

ChunkedOutput& OutputOf(j_compress_ptr cinfo) { return *static_cast<ChunkedOutput*>(cinfo->client_data); }

void StartDestination(j_compress_ptr cinfo) {
    if (!OutputOf(cinfo).AddChunk(*cinfo->dest)) ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 0);
}

boolean EmptyDestination(j_compress_ptr cinfo) {
    // libjpeg calls this with the whole chunk filled, whatever free_in_buffer says.
    if (!OutputOf(cinfo).AddChunk(*cinfo->dest)) ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 0);
    return TRUE;
}

void TermDestination(j_compress_ptr cinfo) { OutputOf(cinfo).Finish(*cinfo->dest); }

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

// Holds no object with a destructor, since JumpOut may jump back into it.
// Returns false with libjpeg's message code after an error.
bool Compress(const Bitmap& bitmap, int quality, ChunkedOutput& output, int& errorCode) {
    jpeg_compress_struct cinfo;
    JumpingErrorManager errors;
    jpeg_destination_mgr destination;

    cinfo.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = JumpOut;
    errors.manager.emit_message = IgnoreMessage;
    if (setjmp(errors.jump)) {
        errorCode = errors.manager.msg_code;
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    cinfo.client_data = &output;
    destination.init_destination = StartDestination;
    destination.empty_output_buffer = EmptyDestination;
    destination.term_destination = TermDestination;
    cinfo.dest = &destination;

    cinfo.image_width = bitmap.width;
    cinfo.image_height = bitmap.height;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    cinfo.dct_method = JDCT_FLOAT;
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);

    const size_t rowBytes = size_t{bitmap.width} * 3;
    while (cinfo.next_scanline < cinfo.image_height) {
        // libjpeg only reads the rows it is handed.
        JSAMPROW row = const_cast<JSAMPROW>(bitmap.pixels.data() + cinfo.next_scanline * rowBytes);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

}  // namespace

std::vector<uint8_t> EncodeJpeg(const Bitmap& bitmap, int quality) {
    if (bitmap.width == 0 || bitmap.height == 0) return {};
    const uint64_t rowBytes = uint64_t{bitmap.width} * 3;
    if (bitmap.pixels.size() % rowBytes != 0 || bitmap.pixels.size() / rowBytes != bitmap.height) {
        throw ImagingError("Bitmap image is not valid");
    }

    ChunkedOutput output;
    int errorCode = 0;
    if (!Compress(bitmap, quality, output, errorCode)) throw ImagingError("JPEG error #" + std::to_string(errorCode));
    try {
        return output.TakeJoined();
    } catch (const std::bad_alloc&) {
        throw ImagingError("Out of memory");
    }
}
