#include "sweep/FolderChecks.h"

#include "base/ScopedWin.h"
#include "sweep/ShotNames.h"

namespace {

std::string WithoutTrailingSeparators(std::string folder) {
    while (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
    return folder;
}

bool IsSameFolder(const std::string& a, const std::string& b) {
    std::string left = WithoutTrailingSeparators(a), right = WithoutTrailingSeparators(b);
    return CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, left.data(), static_cast<int>(left.size()),
                          right.data(), static_cast<int>(right.size())) == CSTR_EQUAL;
}

}  // namespace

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

InvalidFolder FindInvalidFolder(SweepAction action, FolderNeeds checked, const std::string& gameFolder,
                                const std::string& targetFolder) {
    // The game folder takes the outputs only when converting in place; every
    // action that needs the target folder puts its outputs there.
    bool gameIsOutput = action == SweepAction::ConvertInPlace;
    if (checked.gameFolder &&
        (!IsValidGameFolder(gameFolder) || (gameIsOutput && !LeavesRoomForEveryShotName(gameFolder))))
        return InvalidFolder::GameFolder;
    if (checked.targetFolder &&
        (!IsValidTargetFolder(targetFolder) || !LeavesRoomForEveryShotName(targetFolder) ||
         // Every shot would come back under a new number at every sweep.
         (action == SweepAction::MoveUnconverted && IsSameFolder(targetFolder, gameFolder))))
        return InvalidFolder::TargetFolder;
    return InvalidFolder::None;
}
