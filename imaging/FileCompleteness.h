#pragma once
// Whether a file holds the whole of what its format says it holds: what a
// copy or a write cut short by a kill lacks. Each check begins with its
// format's signature, so a file passes at most one of them, and reads only
// the bytes it needs, wherever they lie, never the whole file at once.

#include <cstddef>
#include <cstdint>

// A file's bytes, read at any offset.
class RandomAccessSource {
public:
    virtual ~RandomAccessSource() = default;

    virtual uint64_t Size() const = 0;

    // Whether count bytes at offset were read into out: false when they are
    // not all there, or cannot be read.
    virtual bool ReadAt(uint64_t offset, uint8_t* out, size_t count) = 0;
};

// From its start marker to its end marker: the segments are walked by their
// lengths, and the entropy-coded data after a start of scan runs to the next
// marker that is neither a stuffed 0xFF nor a restart.
bool IsCompleteJpeg(RandomAccessSource& file);

// Through its IEND chunk: each chunk's length leads to the next.
bool IsCompletePng(RandomAccessSource& file);

// As long as the bitmap decoder reads it (BitmapFileLengthNeeded in
// BitmapDecoder.h), whatever its file header's size field says; one that the
// decoder refuses is not.
bool IsCompleteBitmap(RandomAccessSource& file);
