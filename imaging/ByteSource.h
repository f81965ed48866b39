#pragma once

#include <cstddef>
#include <cstdint>

// Where the bitmap decoder takes a file's bytes from, a piece at a time, so
// that a file is never held whole in memory beside its picture.
class ByteSource {
public:
    virtual ~ByteSource() = default;

    // Copies up to count bytes to buffer and returns how many it copied;
    // fewer than count only at the end of the data.
    virtual size_t Read(uint8_t* buffer, size_t count) = 0;

    // The number of bytes not read yet.
    virtual uint64_t Remaining() const = 0;
};
