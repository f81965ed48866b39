#pragma once
// The message a sweep ends with, worded for the player: a folder's warning,
// or what its report tells.

#include "sweep/FolderChecks.h"
#include "sweep/SweepAction.h"
#include "sweep/SweepFiles.h"

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Wide, so that it names a screenshot whose name lies outside the code page
// as it is.
struct SweepMessage {
    std::wstring text;  // a line break is a single carriage return
    std::wstring caption;
};

// report.stayed: the screenshots the message names. outputFailed: the output
// side failed (the disk, a held output) and ended the sweep. namedBefore: how
// many more stayed that an earlier message named (NamedOnce). None when
// nothing failed and nothing is to be named, and none when the session's end
// stopped the sweep: nobody would read it.
std::optional<SweepMessage> SweepEndMessage(SweepAction action, const SweepReport& report, bool outputFailed,
                                            size_t namedBefore = 0);

// The screenshots a message named with a cause that no game can change (not
// a bitmap or PNG, too large for JPEG, its path too long), each with its
// stamp then. Kept by the form while the program runs, so that such a
// screenshot is named once, and again only once it has changed; every other
// cause is named at each sweep the screenshot stays in.
class NamedOnce {
public:
    // Of the screenshots that stayed in gameFolder, those to name now, and
    // remembered as named. After a sweep that reached every screenshot only
    // those that stay are remembered, so the memory holds no more names than
    // the folders hold such screenshots.
    std::vector<StayedScreenshot> ToName(const std::string& gameFolder, const std::vector<StayedScreenshot>& stayed,
                                         bool reachedEvery);

private:
    // The game folder, and the screenshot's name as the message gives it.
    using Key = std::pair<std::string, std::wstring>;
    std::map<Key, FileStamp> named_;
};

// Why the sweep could not start on that folder, and what the player does.
SweepMessage FolderWarning(InvalidFolder invalid);
