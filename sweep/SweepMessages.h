#pragma once
// The message a sweep ends with, worded for the player: a folder's warning,
// or what its report tells.

#include "sweep/FolderChecks.h"
#include "sweep/SweepAction.h"
#include "sweep/SweepFiles.h"

#include <optional>
#include <string>

// Wide, so that it names a screenshot whose name lies outside the code page
// as it is.
struct SweepMessage {
    std::wstring text;  // a line break is a single carriage return
    std::wstring caption;
};

// outputFailed: the output side failed (the disk, a held output) and ended
// the sweep. None when nothing failed, and none when the session's end
// stopped the sweep: nobody would read it.
std::optional<SweepMessage> SweepEndMessage(SweepAction action, const SweepReport& report, bool outputFailed);

// Why the sweep could not start on that folder, and what the player does.
SweepMessage FolderWarning(InvalidFolder invalid);
