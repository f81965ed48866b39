#include "tests/reliability/SmallDisks.h"

#include <windows.h>

SmallDisks ReadSmallDisks() {
    auto value = [](const char* key) {
        char text[MAX_PATH] = "";
        GetPrivateProfileStringA("Disks", key, "", text, sizeof text, QUILLMERE_SMALL_DISKS_INI);
        return std::string(text);
    };
    if (GetFileAttributesA(QUILLMERE_SMALL_DISKS_INI) == INVALID_FILE_ATTRIBUTES) {
        SmallDisks none;
        none.skipped = "the small disks are not mounted: run the suite through ctest, as root";
        return none;
    }
    return {value("ReadOnly"), value("Full"), value("Program"), value("Skipped")};
}
