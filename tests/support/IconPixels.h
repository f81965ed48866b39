#pragma once
// An icon as it is drawn: 32x32, on black and on white, so the mask counts
// as well as the colours. Icons loaded separately have different handles;
// their pixels tell whether they are the same picture.

#include <windows.h>

#include <cstdint>
#include <vector>

struct IconPixels {
    std::vector<uint32_t> onBlack;  // top-down 0x00RRGGBB rows
    std::vector<uint32_t> onWhite;
    bool operator==(const IconPixels&) const = default;
};

// Throws when the icon cannot be drawn.
IconPixels DrawIcon32(HICON icon);
