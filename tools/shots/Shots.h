#pragma once
// Screenshot-like pictures and the bitmap and PNG files the game writes, for
// the stand-in game, tests and benchmarks. No Win32: the same bytes on every
// system.

#include <cstdint>
#include <string>
#include <vector>

namespace shots {

// Top-down rows of width * 3 bytes in blue, green, red order, unpadded.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bgr;
};

// A game-like scene: a sky and a floor in smooth gradients, with a sun, floor
// tiles, a HUD and a little noise as fine detail. The same arguments give the
// same pixels; different seeds give different pictures.
Picture MakeShot(int width, int height, unsigned seed = 0);

// The picture as a Windows bitmap file: BITMAPFILEHEADER, BITMAPINFOHEADER,
// 24 bits per pixel, bottom-up rows padded to 4 bytes. An empty picture gives
// an empty file, as the game leaves one when it cannot write a shot.
std::string BmpFile(const Picture& picture);

// The picture as the game's patch saves it: a PNG of 8-bit RGBA, alpha 255,
// rows unfiltered, compressed at zlib's default level, no time chunk. An
// empty picture gives an empty file.
std::string PngFile(const Picture& picture);

}  // namespace shots
