// Writes one bitmap file per format the decoder reads into the folder named
// by the first argument: the fuzzers' seed corpus.
#include "tests/support/BitmapFixtures.h"

#include <cstdio>
#include <fstream>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    for (const BitmapFixture& fixture : AllBitmapFixtures()) {
        std::ofstream out(std::string(argv[1]) + "/" + fixture.name + ".bmp", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(fixture.bytes.data()), static_cast<std::streamsize>(fixture.bytes.size()));
        if (!out) return 1;
    }
    return 0;
}
