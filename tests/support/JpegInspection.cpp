/*
 * Reads JPEG bytes in two independent ways and makes reference files with libjpeg. A walk over the
 * markers yields the segments, from which the scan data is picked out, while libjpeg turns the
 * same kind of input into RGB rows. A libjpeg error during decoding leaves the library by longjmp
 * and is turned into an exception only after that jump has landed.
 */
#include "tests/support/JpegInspection.h"

#include <csetjmp>
#include <cstdlib>
#include <cstdio>
#include <stdexcept>
#include <string>

#include <jpeglib.h>

std::vector<JpegSegment> ParseSegments(const std::vector<uint8_t>& jpeg) {
    auto fail = [](const char* what) -> std::runtime_error { return std::runtime_error(what); };
    std::vector<JpegSegment> segments;
    size_t at = 0;
    while (at < jpeg.size()) {
        if (at + 2 > jpeg.size() || jpeg[at] != 0xFF) throw fail("no marker where one belongs");
        uint8_t marker = jpeg[at + 1];
        at += 2;
        // D8 and D9 have no length field. Reading stops at D9, so bytes after it leave at short of
        // the size and fail the check at the end.
        if (marker == 0xD8 || marker == 0xD9) {
            segments.push_back({marker, {}, 0});
            if (marker == 0xD9) break;
            continue;
        }
        if (at + 2 > jpeg.size()) throw fail("segment length missing");
        // The length is big-endian and counts its own two bytes: 00 43 is 67, which leaves 65
        // bytes of body.
        uint32_t length = uint32_t{jpeg[at]} << 8 | jpeg[at + 1];
        if (length < 2 || at + length > jpeg.size()) throw fail("segment runs past the end");
        segments.push_back({marker, std::vector<uint8_t>(jpeg.begin() + at + 2, jpeg.begin() + at + length), length});
        at += length;
        if (marker != 0xDA) continue;

        // Entropy-coded data runs to the next marker; FF 00 is a stuffed FF.
        size_t start = at;
        while (at + 1 < jpeg.size() && !(jpeg[at] == 0xFF && jpeg[at + 1] != 0x00)) at += jpeg[at] == 0xFF ? 2 : 1;
        // For 12 FF 00 34 FF D9 the loop above steps 1, 2 and 1 and stops at FF D9, so the body is
        // the first four bytes with the stuffed zero kept.
        segments.push_back({0, std::vector<uint8_t>(jpeg.begin() + start, jpeg.begin() + at), 0});
    }
    if (segments.empty() || segments.back().marker != 0xD9 || at != jpeg.size()) throw fail("does not end at end of image");
    return segments;
}

namespace {

// manager has to stay the first member: libjpeg hands back only a pointer to it, which JumpOut
// casts to the whole struct to reach jump.
struct JumpingErrorManager {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

[[noreturn]] void JumpOut(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<JumpingErrorManager*>(cinfo->err)->jump, 1);
}

// Keeps no local with a destructor, because longjmp would skip it; the vector that grows here
// belongs to the caller.
bool Decompress(const std::vector<uint8_t>& jpeg, DecodedJpeg& out, int& errorCode) {
    jpeg_decompress_struct cinfo;
    JumpingErrorManager errors;
    cinfo.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = JumpOut;
    // Returns 0 when armed and 1 when JumpOut comes back, so it has to stand before the first
    // libjpeg call that can fail.
    if (setjmp(errors.jump)) {
        errorCode = errors.manager.msg_code;
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&cinfo, TRUE);
    // Reading the header sets a default output colour space, so the choice comes after it and
    // before decompression starts.
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    out.width = cinfo.output_width;
    out.height = cinfo.output_height;
    out.rgb.resize(size_t{out.width} * out.height * 3);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = out.rgb.data() + size_t{cinfo.output_scanline} * out.width * 3;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

}  // namespace

DecodedJpeg DecodeJpeg(const std::vector<uint8_t>& jpeg) {
    DecodedJpeg decoded;
    int errorCode = 0;
    if (!Decompress(jpeg, decoded, errorCode)) throw std::runtime_error("libjpeg error " + std::to_string(errorCode));
    return decoded;
}

std::vector<uint8_t> CompressWithLibjpeg(const Bitmap& picture, int quality, Dct dct) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr errors;
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* output = nullptr;
    unsigned long outputBytes = 0;
    jpeg_mem_dest(&cinfo, &output, &outputBytes);
    cinfo.image_width = picture.width;
    cinfo.image_height = picture.height;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    // jpeg_set_defaults also sets the DCT method, so this has to follow it.
    cinfo.dct_method = dct == Dct::Float ? JDCT_FLOAT : dct == Dct::IntegerSlow ? JDCT_ISLOW : JDCT_IFAST;
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(picture.pixels.data() + size_t{cinfo.next_scanline} * picture.width * 3);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // The memory destination allocates this buffer with malloc and leaves it to the caller, hence
    // the copy and the free.
    std::vector<uint8_t> jpeg(output, output + outputBytes);
    std::free(output);
    return jpeg;
}

std::vector<uint8_t> ScanData(const std::vector<uint8_t>& jpeg) {
    for (const JpegSegment& segment : ParseSegments(jpeg)) {
        if (segment.marker == 0) return segment.body;
    }
    throw std::runtime_error("no entropy-coded data");
}
