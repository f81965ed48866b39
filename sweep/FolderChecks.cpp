#include "sweep/FolderChecks.h"

#include "base/ScopedWin.h"

FolderNeeds FolderNeedsOf(SweepAction action) {
    switch (action) {
        case SweepAction::ConvertInPlace: return {.gameFolder = true};
        case SweepAction::ConvertAndMove:
        case SweepAction::MoveUnconverted: return {.gameFolder = true, .targetFolder = true};
        case SweepAction::DoNothing:
        case SweepAction::NoneChosen: break;
    }
    return {};
}

bool IsValidGameFolder(const std::string& folder) {
    WIN32_FIND_DATAA found;
    ScopedFindHandle search(FindFirstFileA((folder + "\\UnrealTournament.exe").c_str(), &found));
    return search && !(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsValidTargetFolder(const std::string& folder) {
    DWORD attributes = GetFileAttributesA(folder.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}
