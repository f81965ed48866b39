#include "tests/support/StoredSettings.h"

#include <windows.h>

namespace {

const char* const kKeys[] = {"UT System Folder", "Screenshot Folder", "Timer",   "Compression", "Minimized",
                             "Convert",          "Convertmove",       "move",    "disable",     "firstrun"};

}  // namespace

std::map<std::string, std::string> StoredSettings(const std::string& iniPath) {
    std::map<std::string, std::string> values;
    for (const char* key : kKeys) {
        char value[256] = {};
        GetPrivateProfileStringA("Settings", key, "<missing>", value, sizeof value, iniPath.c_str());
        if (std::string(value) != "<missing>") values[key] = value;
    }
    return values;
}
