/*
 * Judges whether a JPEG, PNG or bitmap file reaches the end its own structure announces, without
 * decoding any pixels. The JPEG and PNG checks hop from one length field to the next, and only
 * JPEG scan data is searched byte by byte, through a block buffer. The bitmap check lets the
 * decoder's own header parsing work out the length and compares that with the file's size. Failed
 * reads and malformed structure come out as false.
 */
#include "imaging/FileCompleteness.h"

#include "imaging/BitmapDecoder.h"
#include "imaging/ByteOrder.h"

#include <algorithm>
#include <array>
#include <vector>

namespace {

// The byte at any offset, through a block buffer: the JPEG walk reads its
// entropy-coded data a byte at a time.
class BufferedBytes {
public:
    explicit BufferedBytes(RandomAccessSource& file) : file_(file), block_(64 * 1024) {}

    // -1 past the end.
    int ByteAt(uint64_t offset) {
        // A miss loads a block that starts exactly at offset, so a forward walk reloads once per
        // 64 KiB, while a step back before the block reloads at once.
        if (offset < blockStart_ || offset >= blockStart_ + blockSize_) {
            const uint64_t size = file_.Size();
            blockSize_ = static_cast<size_t>(std::min<uint64_t>(block_.size(), size - std::min(offset, size)));
            blockStart_ = offset;
            if (blockSize_ == 0 || !file_.ReadAt(offset, block_.data(), blockSize_)) {
                // An empty block makes the next call read again instead of serving bytes from a
                // failed read.
                blockSize_ = 0;
                return -1;
            }
        }
        return block_[offset - blockStart_];
    }

private:
    RandomAccessSource& file_;
    std::vector<uint8_t> block_;
    uint64_t blockStart_ = 0;
    size_t blockSize_ = 0;
};

// The bitmap decoder's view of a file: its bytes in order from the start.
class BytesInOrder final : public ByteSource {
public:
    explicit BytesInOrder(RandomAccessSource& file) : file_(file) {}

    size_t Read(uint8_t* buffer, size_t count) override {
        // ReadAt fails unless every byte is there, so the request is cut to what remains; a short
        // count then means the end, as ByteSource requires.
        const auto piece = static_cast<size_t>(std::min<uint64_t>(count, Remaining()));
        if (!file_.ReadAt(position_, buffer, piece)) throw ImagingError("Stream read error");
        position_ += piece;
        return piece;
    }

    uint64_t Remaining() const override { return file_.Size() - position_; }

private:
    RandomAccessSource& file_;
    uint64_t position_ = 0;
};

constexpr std::array<uint8_t, 8> kPngSignature{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

}  // namespace

bool IsCompleteJpeg(RandomAccessSource& file) {
    BufferedBytes bytes(file);
    if (bytes.ByteAt(0) != 0xFF || bytes.ByteAt(1) != 0xD8) return false;
    uint64_t offset = 2;  // after SOI
    for (;;) {
        if (bytes.ByteAt(offset) != 0xFF) return false;
        // Extra 0xFF bytes may pad a marker; offset stops at the last of them, so the length is at
        // offset + 2.
        int marker = bytes.ByteAt(offset + 1);
        while (marker == 0xFF) marker = bytes.ByteAt(++offset + 1);
        if (marker < 0) return false;
        if (marker == 0xD9) return true;  // EOI
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            offset += 2;
            continue;
        }
        uint8_t length[2];
        if (!file.ReadAt(offset + 2, length, sizeof length)) return false;
        // The length counts its own two bytes but not the marker: a segment at 2 with length 16
        // leads to 20.
        offset += 2 + ReadBigEndian16(length);
        if (marker != 0xDA) continue;  // not SOS
        for (;; ++offset) {
            int byte = bytes.ByteAt(offset);
            if (byte < 0) return false;
            if (byte != 0xFF) continue;
            int next = bytes.ByteAt(offset + 1);
            // Breaking leaves offset on the 0xFF, where the outer loop expects a marker. At the
            // end of the file next is -1, which also breaks, and the outer loop then returns
            // false.
            if (next != 0x00 && !(next >= 0xD0 && next <= 0xD7)) break;
            ++offset;
        }
    }
}

bool IsCompletePng(RandomAccessSource& file) {
    std::array<uint8_t, kPngSignature.size()> signature;
    if (!file.ReadAt(0, signature.data(), signature.size()) || signature != kPngSignature) return false;
    constexpr uint64_t kChunkFrame = 12;  // length, type, CRC
    uint64_t offset = kPngSignature.size();
    std::array<uint8_t, 8> chunk;
    while (file.ReadAt(offset, chunk.data(), chunk.size())) {
        // In 64 bits the largest length cannot wrap. An IEND of length 0 at offset 33 ends at 45,
        // so a file of 44 bytes fails before its type is looked at.
        uint64_t end = offset + kChunkFrame + ReadBigEndian32(chunk.data());
        if (end > file.Size()) return false;
        if (std::equal(chunk.begin() + 4, chunk.end(), "IEND")) return true;
        offset = end;
    }
    return false;
}

bool IsCompleteBitmap(RandomAccessSource& file) {
    std::array<uint8_t, 2> type;
    // An empty file stops here; otherwise its needed length of 0 would count as complete.
    if (!file.ReadAt(0, type.data(), type.size()) || type[0] != 'B' || type[1] != 'M') return false;
    BytesInOrder bytes(file);
    try {
        return file.Size() >= BitmapFileLengthNeeded(bytes);
    } catch (const ImagingError&) {
        // Cut short inside its headers, or no bitmap the decoder reads.
        return false;
    }
}
