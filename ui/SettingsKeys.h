#pragma once
// The keys of quillmere.ini, all in its one section. Players' files and
// earlier versions rely on these names, odd spellings included.

constexpr char kSettingsSection[] = "Settings";

constexpr char kKeyGameFolder[] = "UT System Folder";
constexpr char kKeyTargetFolder[] = "Screenshot Folder";
constexpr char kKeyTimer[] = "Timer";
constexpr char kKeyCompression[] = "Compression";
constexpr char kKeyMinimized[] = "Minimized";
constexpr char kKeyConvert[] = "Convert";
constexpr char kKeyConvertMove[] = "Convertmove";
constexpr char kKeyMove[] = "move";
constexpr char kKeyDisable[] = "disable";
constexpr char kKeyFirstRun[] = "firstrun";

// In the order the program writes them.
constexpr const char* kSettingsKeys[] = {kKeyGameFolder, kKeyTargetFolder, kKeyTimer,   kKeyCompression,
                                         kKeyMinimized,  kKeyConvert,      kKeyConvertMove, kKeyMove,
                                         kKeyDisable,    kKeyFirstRun};
