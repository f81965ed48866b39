/*
 * Thin wrappers over the imaging library's file calls that supply the buffers for one picture. The
 * replacing write deletes first and then goes through the write that refuses a taken name.
 */
#include "tests/support/ImagingFiles.h"

#include "base/AnsiText.h"
#include "imaging/JpegEncoder.h"

#include <windows.h>

#include <utility>

Bitmap ReadBitmapFile(const std::string& path) {
    ConversionBuffers buffers;
    ReadBitmapFile(WideFromAnsi(path), buffers);
    // The picture is a member of a local, which a plain return would copy, so it is moved out.
    return std::move(buffers.picture);
}

Bitmap ReadPngFile(const std::string& path) {
    ConversionBuffers buffers;
    ReadPngFile(WideFromAnsi(path), buffers);
    return std::move(buffers.picture);
}

bool WriteJpegFile(const Bitmap& bitmap, const std::string& path, int quality, ConversionBuffers& buffers) {
    return WriteNewFile(path, EncodeJpeg(bitmap, quality, buffers.jpeg));
}

void WriteJpegFile(const Bitmap& bitmap, const std::string& path, int quality) {
    ConversionBuffers buffers;
    DeleteFileA(path.c_str());
    if (!WriteJpegFile(bitmap, path, quality, buffers)) throw ImagingError("Cannot create file " + path);
}
