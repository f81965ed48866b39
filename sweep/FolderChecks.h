#pragma once

#include "sweep/SweepAction.h"

#include <string>

struct FolderNeeds {
    bool gameFolder = false;
    bool targetFolder = false;
};

// The folders an action works on, and so the ones it needs valid.
FolderNeeds FolderNeedsOf(SweepAction action);

// The game's System folder is recognised by the game's executable in it.
bool IsValidGameFolder(const std::string& folder);

// The target folder must exist as a folder.
bool IsValidTargetFolder(const std::string& folder);

enum class InvalidFolder { None, GameFolder, TargetFolder };

// The first of the checked folders (game folder first) that the action
// cannot use: the game folder must hold the game, the target folder must
// exist, the output folder must leave room for the longest shot name within
// MAX_PATH, and moving unconverted must not move into the game folder itself.
InvalidFolder FindInvalidFolder(SweepAction action, FolderNeeds checked, const std::string& gameFolder,
                                const std::string& targetFolder);
