// Writes the fuzzers' seed corpora: one bitmap file per format the bitmap
// decoder reads into the folder named by the first argument, one PNG file
// of each kind into the folder named by the second.
#include "tests/support/BitmapFixtures.h"
#include "tests/support/PngFixtures.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s BITMAP_FOLDER PNG_FOLDER\n", argv[0]);
        return 2;
    }
    for (const BitmapFixture& fixture : AllBitmapFixtures()) {
        if (!WriteFile(std::string(argv[1]) + "/" + fixture.name + ".bmp", fixture.bytes)) return 1;
    }
    for (const PngFixture& fixture : AllPngFixtures()) {
        if (!WriteFile(std::string(argv[2]) + "/" + fixture.name + ".png", fixture.bytes)) return 1;
    }
    return 0;
}
