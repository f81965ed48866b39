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

// Which folder the action cannot use, and why, so that the message can say so.
enum class InvalidFolder {
    None,
    GameFolder,                 // it holds no UnrealTournament.exe (or is not there)
    GameFolderTooLong,          // it is there, but the game's file would not fit within MAX_PATH
    TargetFolder,               // it does not exist as a folder
    TargetFolderTooLong,        // it is there, but the longest shot name would not fit within MAX_PATH
    TargetIsGameFolder,         // moving unconverted into the game folder itself
    TargetIsScreenshotsFolder,  // moving unconverted into the game folder's Screenshots folder
};

// The first of the checked folders (game folder first) that the action
// cannot use. Moving unconverted into a folder the game saves screenshots in
// is refused, whichever way the folder is spelt: every screenshot would come
// back under a new number at every sweep.
InvalidFolder FindInvalidFolder(SweepAction action, FolderNeeds checked, const std::string& gameFolder,
                                const std::string& targetFolder);
