#include "sweep/FolderChecks.h"

#include "base/ScopedWin.h"

bool IsValidGameFolder(const std::string& folder) {
    WIN32_FIND_DATAA found;
    ScopedFindHandle search(FindFirstFileA((folder + "\\UnrealTournament.exe").c_str(), &found));
    return search && !(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsValidTargetFolder(const std::string& folder) {
    DWORD attributes = GetFileAttributesA(folder.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}
