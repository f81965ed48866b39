#pragma once
// The settings the program saved, as the profile functions read them back.

#include <map>
#include <string>

// Each of the program's keys found in the file's [Settings] section, by name;
// a key the file lacks is not in the map.
std::map<std::string, std::string> StoredSettings(const std::string& iniPath);
