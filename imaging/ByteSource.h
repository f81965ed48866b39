#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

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

class MemoryByteSource final : public ByteSource {
public:
    explicit MemoryByteSource(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    size_t Read(uint8_t* buffer, size_t count) override {
        size_t copied = std::min(count, bytes_.size());
        if (copied > 0) std::memcpy(buffer, bytes_.data(), copied);
        bytes_ = bytes_.subspan(copied);
        return copied;
    }

    uint64_t Remaining() const override { return bytes_.size(); }

private:
    std::span<const uint8_t> bytes_;
};
