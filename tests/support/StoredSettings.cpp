/*
 * Looks up each known key with a default text that tells a key the file lacks from one with an
 * empty value.
 */
#include "tests/support/StoredSettings.h"

#include "ui/SettingsKeys.h"

#include <windows.h>

std::map<std::string, std::string> StoredSettings(const std::string& iniPath) {
    std::map<std::string, std::string> values;
    for (const char* key : kSettingsKeys) {
        char value[256] = {};
        // A value longer than 255 characters is cut to fit the buffer.
        GetPrivateProfileStringA(kSettingsSection, key, "<missing>", value, sizeof value, iniPath.c_str());
        if (std::string(value) != "<missing>") values[key] = value;
    }
    return values;
}
