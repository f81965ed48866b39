#include "sweep/SweepMessages.h"

#include <algorithm>
#include <map>
#include <utility>

namespace {

constexpr char kWarningCaption[] = "Warning";
constexpr char kStayedCaption[] = "Quillmere";
constexpr char kGameFolderMessage[] =
    "The UT System folder isn't valid anymore!\rPlease respecify a valid UT System directory!";
constexpr char kGameFolderTooLongMessage[] =
    "The UT System folder's path is longer than 238 characters!\rPlease respecify a valid UT System directory!";
constexpr char kTargetFolderMessage[] =
    "The Copy Screenshots to folder isn't valid anymore!\rPlease respecify a valid Copy To Screenshot directory!";
constexpr char kTargetFolderTooLongMessage[] =
    "The Copy Screenshots to folder's path is longer than 240 characters!\r"
    "Please respecify a valid Copy To Screenshot directory!";
constexpr char kTargetIsGameFolderMessage[] =
    "The Copy Screenshots to folder is the UT System folder itself!\r"
    "Screenshots moved there unconverted would be moved again after every game.\r"
    "Please respecify a valid Copy To Screenshot directory!";
constexpr char kTargetIsScreenshotsFolderMessage[] =
    "The Copy Screenshots to folder is the UT System folder's Screenshots folder!\r"
    "Screenshots moved there unconverted would be moved again after every game.\r"
    "Please respecify a valid Copy To Screenshot directory!";
constexpr char kConversionMessage[] =
    "An error occured while Converting,\rconverting has stopped, please check if there's enough Disk Space or "
    "that file isn't in use!";
constexpr char kMoveMessage[] =
    "An error occured while trying to move the file!\rConverting has stopped, Please check for diskspace and see "
    "if file isn't in use!";

// More names would make a box taller than the screen.
constexpr size_t kNamesShown = 10;

const char* FolderWords(InvalidFolder invalid) {
    switch (invalid) {
        case InvalidFolder::GameFolder: return kGameFolderMessage;
        case InvalidFolder::GameFolderTooLong: return kGameFolderTooLongMessage;
        case InvalidFolder::TargetFolder: return kTargetFolderMessage;
        case InvalidFolder::TargetFolderTooLong: return kTargetFolderTooLongMessage;
        case InvalidFolder::TargetIsGameFolder: return kTargetIsGameFolderMessage;
        case InvalidFolder::TargetIsScreenshotsFolder: return kTargetIsScreenshotsFolderMessage;
        case InvalidFolder::None: break;
    }
    return "";
}

const char* CauseWords(StayCause cause) {
    switch (cause) {
        case StayCause::NotAPicture: return "not a bitmap or PNG";
        case StayCause::TooLargeForJpeg: return "too large for JPEG";
        case StayCause::StillBeingWritten: return "still open in another program";
        case StayCause::Undeletable: return "read-only or open in a viewer";
        case StayCause::Unreadable: return "cannot be read";
        case StayCause::OutputPathTooLong: return "the output folder's path is too long for it";
        case StayCause::OutOfMemory: return "not enough memory for it now";
        case StayCause::PathTooLong: return "its path is too long";
    }
    return "";
}

// What no later game can change: the player has to act on the file itself.
// The rest may pass by the next game (a program lets go of it, the read-only
// box is cleared, memory is free again), or by a change of the options.
bool StaysForGood(StayCause cause) {
    return cause == StayCause::NotAPicture || cause == StayCause::TooLargeForJpeg || cause == StayCause::PathTooLong;
}

constexpr char kWhatToDo[] = ": delete it or move it away";

// "2 screenshots could not be converted and stay where they are:", then a
// line for each of the first names with its cause.
std::string StayedLines(const std::vector<StayedScreenshot>& stayed, const char* verb) {
    std::string text = std::to_string(stayed.size());
    text += stayed.size() == 1 ? " screenshot could not be " : " screenshots could not be ";
    text += verb;
    text += stayed.size() == 1 ? " and stays where it is:" : " and stay where they are:";
    size_t shown = std::min(stayed.size(), kNamesShown);
    for (size_t i = 0; i < shown; ++i) {
        const StayCause cause = stayed[i].cause;
        text += "\r" + stayed[i].name + " (" + CauseWords(cause) + (StaysForGood(cause) ? kWhatToDo : "") + ")";
    }
    if (stayed.size() > shown) text += "\rand " + std::to_string(stayed.size() - shown) + " more";
    return text;
}

// Why such a screenshot is not named at every game from now on.
std::string NamedOnceLine(const std::vector<StayedScreenshot>& stayed) {
    size_t forGood = 0;
    for (const StayedScreenshot& screenshot : stayed) forGood += StaysForGood(screenshot.cause);
    if (forGood == 0) return "";
    return forGood == 1 ? "\rNo game can change the one to delete or move away: Quillmere names it once while it "
                          "runs, and again if it changes."
                        : "\rNo game can change those to delete or move away: Quillmere names them once while it "
                          "runs, and again if they change.";
}

// The others of the sweep; "the other" only when every screenshot that
// stayed is named.
std::string OthersLine(int done, size_t namedBefore, const char* verb) {
    if (done == 0) return "";
    if (namedBefore > 0)
        return "\r" + std::to_string(done) + (done == 1 ? " other was " : " others were ") + verb + ".";
    if (done == 1) return std::string("\rThe other one was ") + verb + ".";
    return "\rThe other " + std::to_string(done) + " were " + verb + ".";
}

}  // namespace

std::optional<SweepMessage> SweepEndMessage(SweepAction action, const SweepReport& report, bool outputFailed,
                                            size_t namedBefore) {
    if (report.stoppedEarly) return std::nullopt;
    const bool moving = action == SweepAction::MoveUnconverted;
    const char* verb = moving ? "moved" : "converted";
    if (outputFailed) {
        std::string text = moving ? kMoveMessage : kConversionMessage;
        if (!report.stayed.empty())
            text += "\rBefore that, " + StayedLines(report.stayed, verb) + NamedOnceLine(report.stayed);
        return SweepMessage{text, kWarningCaption};
    }
    if (report.stayed.empty()) return std::nullopt;
    std::string text = StayedLines(report.stayed, verb) + OthersLine(report.done, namedBefore, verb) +
                       NamedOnceLine(report.stayed);
    return SweepMessage{text, kStayedCaption};
}

std::vector<StayedScreenshot> NamedOnce::ToName(const std::string& gameFolder,
                                                const std::vector<StayedScreenshot>& stayed, bool reachedEvery) {
    std::map<std::string, FileStamp> named = reachedEvery ? std::map<std::string, FileStamp>() : named_;
    std::vector<StayedScreenshot> toName;
    for (const StayedScreenshot& screenshot : stayed) {
        if (!StaysForGood(screenshot.cause)) {
            toName.push_back(screenshot);
            continue;
        }
        const std::string path = gameFolder + "\\" + screenshot.name;
        auto before = named_.find(path);
        if (before == named_.end() || before->second != screenshot.stamp) toName.push_back(screenshot);
        named[path] = screenshot.stamp;
    }
    named_ = std::move(named);
    return toName;
}

SweepMessage FolderWarning(InvalidFolder invalid) { return {FolderWords(invalid), kWarningCaption}; }
