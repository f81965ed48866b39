#include "sweep/SweepMessages.h"

#include <algorithm>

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
    }
    return "";
}

// "2 screenshots could not be converted and stay where they are:", then a
// line for each of the first names with its cause.
std::string StayedLines(const std::vector<StayedScreenshot>& stayed, const char* verb) {
    std::string text = std::to_string(stayed.size());
    text += stayed.size() == 1 ? " screenshot could not be " : " screenshots could not be ";
    text += verb;
    text += stayed.size() == 1 ? " and stays where it is:" : " and stay where they are:";
    size_t shown = std::min(stayed.size(), kNamesShown);
    for (size_t i = 0; i < shown; ++i) text += "\r" + stayed[i].name + " (" + CauseWords(stayed[i].cause) + ")";
    if (stayed.size() > shown) text += "\rand " + std::to_string(stayed.size() - shown) + " more";
    return text;
}

}  // namespace

std::optional<SweepMessage> SweepEndMessage(SweepAction action, const SweepReport& report, bool outputFailed) {
    if (report.stoppedEarly) return std::nullopt;
    const bool moving = action == SweepAction::MoveUnconverted;
    const char* verb = moving ? "moved" : "converted";
    if (outputFailed) {
        std::string text = moving ? kMoveMessage : kConversionMessage;
        if (!report.stayed.empty()) text += "\rBefore that, " + StayedLines(report.stayed, verb);
        return SweepMessage{text, kWarningCaption};
    }
    if (report.stayed.empty()) return std::nullopt;
    std::string text = StayedLines(report.stayed, verb);
    if (report.done == 1) text += std::string("\rThe other one was ") + verb + ".";
    if (report.done > 1) text += "\rThe other " + std::to_string(report.done) + " were " + verb + ".";
    return SweepMessage{text, kStayedCaption};
}

SweepMessage FolderWarning(InvalidFolder invalid) { return {FolderWords(invalid), kWarningCaption}; }
