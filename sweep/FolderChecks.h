#pragma once

#include <string>

// The action chosen in the options window. NoneChosen: after a settings file
// whose action keys all read false, no button is checked.
enum class SweepAction { ConvertInPlace, ConvertAndMove, MoveUnconverted, DoNothing, NoneChosen };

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
