/*
 * Moves pictures between disk and memory: a source file is opened, measured and streamed through a
 * decoder into the caller's reusable buffers, and finished output bytes go to a newly created
 * file. Both readers share one path and differ only in the decoder passed to it. Failures of the
 * file itself get their own exception classes, while the decoder's errors pass through unchanged.
 */
#include "imaging/PictureFiles.h"

#include "base/AnsiText.h"
#include "base/ScopedWin.h"
#include "imaging/BitmapDecoder.h"
#include "imaging/ByteSource.h"
#include "imaging/OutputFiles.h"
#include "imaging/PngDecoder.h"

#include <span>
#include <utility>

namespace {

class FileByteSource final : public ByteSource {
public:
    FileByteSource(HANDLE file, uint64_t size) : file_(file), remaining_(size) {}

    size_t Read(uint8_t* buffer, size_t count) override {
        size_t total = 0;
        // ReadFile may deliver less than asked, so it is repeated until count is reached; success
        // with 0 bytes is the end of the file.
        while (total < count) {
            DWORD got = 0;
            if (!ReadFile(file_, buffer + total, static_cast<DWORD>(count - total), &got, nullptr)) {
                throw FileReadError("Stream read error");
            }
            if (got == 0) break;
            total += got;
        }
        // Capped so that the unsigned count stops at 0 instead of wrapping if more bytes arrive
        // than the size given.
        remaining_ -= std::min<uint64_t>(remaining_, total);
        return total;
    }

    uint64_t Remaining() const override { return remaining_; }

private:
    HANDLE file_;
    uint64_t remaining_;
};

ScopedHandle OpenForReading(const std::wstring& path) {
    ScopedHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (file) return file;
    // FileInUseError is also a FileReadError, so a caller that tells them apart must catch it
    // first.
    if (GetLastError() == ERROR_SHARING_VIOLATION) throw FileInUseError("Cannot open file " + AnsiFromWide(path));
    throw FileReadError("Cannot open file " + AnsiFromWide(path));
}

using Decoder = void (*)(ByteSource& source, Bitmap& bitmap, const PictureSizeHook& sized);

// The returned reference is to buffers.picture, so the next read into the same buffers overwrites
// it.
const Bitmap& ReadPictureFile(const std::wstring& path, ConversionBuffers& buffers, const PictureSizeHook& sized,
                              Decoder decode) {
    ScopedHandle file = OpenForReading(path);
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file.get(), &size)) throw FileReadError("Stream read error");
    FileByteSource source(file.get(), static_cast<uint64_t>(size.QuadPart));
    decode(source, buffers.picture, sized);
    return buffers.picture;
}

}  // namespace

const Bitmap& ReadBitmapFile(const std::wstring& path, ConversionBuffers& buffers, const PictureSizeHook& sized) {
    return ReadPictureFile(path, buffers, sized, DecodeBitmap);
}

const Bitmap& ReadPngFile(const std::wstring& path, ConversionBuffers& buffers, const PictureSizeHook& sized) {
    return ReadPictureFile(path, buffers, sized, DecodePng);
}

namespace {

// The whole output in one write; the sweep deletes the source once the output
// has its name, so it is flushed to the disk too.
void WriteWhole(HANDLE file, std::span<const uint8_t> bytes) {
    if (bytes.empty()) return;
    DWORD written = 0;
    // The count is also compared because the size is narrowed to 32 bits: 4 GiB + 5 bytes would
    // write 5 and be reported as an error.
    if (!WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
        written != bytes.size()) {
        throw OutputFileError("Stream write error");
    }
    if (!FlushFileBuffers(file)) throw OutputFileError("Stream write error");
}

}  // namespace

bool WriteNewFile(const std::string& path, std::span<const uint8_t> bytes) {
    ScopedHandle file(
        CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        if (IsNameTakenError(GetLastError())) return false;
        throw OutputFileError("Cannot create file " + path);
    }
    // Takes ownership only after the create succeeded, so a file that already held the name is
    // never deleted. From here an exception closes and deletes the new file, until Keep is called
    // after the flush.
    ScopedNewFile output(path, std::move(file));
    WriteWhole(output.handle(), bytes);
    output.Keep();
    return true;
}
