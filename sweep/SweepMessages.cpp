#include "sweep/SweepMessages.h"

#include <algorithm>

namespace {

constexpr wchar_t kWarningCaption[] = L"Warning";
constexpr wchar_t kStayedCaption[] = L"Quillmere";
constexpr wchar_t kGameFolderMessage[] =
    L"The UT System folder isn't valid anymore!\rPlease respecify a valid UT System directory!";
constexpr wchar_t kGameFolderTooLongMessage[] =
    L"The UT System folder's path is too long!\rPlease respecify a valid UT System directory!";
constexpr wchar_t kTargetFolderMessage[] =
    L"The Copy Screenshots to folder isn't valid anymore!\rPlease respecify a valid Copy To Screenshot directory!";
constexpr wchar_t kTargetFolderTooLongMessage[] =
    L"The Copy Screenshots to folder's path is longer than 240 characters!\r"
    L"Please respecify a valid Copy To Screenshot directory!";
constexpr wchar_t kTargetIsGameFolderMessage[] =
    L"The Copy Screenshots to folder is the UT System folder itself!\r"
    L"Screenshots moved there unconverted would be moved again after every game.\r"
    L"Please respecify a valid Copy To Screenshot directory!";
constexpr wchar_t kTargetIsScreenshotsFolderMessage[] =
    L"The Copy Screenshots to folder is the UT System folder's Screenshots folder!\r"
    L"Screenshots moved there unconverted would be moved again after every game.\r"
    L"Please respecify a valid Copy To Screenshot directory!";
constexpr wchar_t kConversionMessage[] =
    L"An error occured while Converting,\rconverting has stopped, please check if there's enough Disk Space or "
    L"that file isn't in use!";
constexpr wchar_t kMoveMessage[] =
    L"An error occured while trying to move the file!\rConverting has stopped, Please check for diskspace and see "
    L"if file isn't in use!";

// More names would make a box taller than the screen.
constexpr size_t kNamesShown = 10;

const wchar_t* FolderWords(InvalidFolder invalid) {
    switch (invalid) {
        case InvalidFolder::GameFolder: return kGameFolderMessage;
        case InvalidFolder::GameFolderTooLong: return kGameFolderTooLongMessage;
        case InvalidFolder::TargetFolder: return kTargetFolderMessage;
        case InvalidFolder::TargetFolderTooLong: return kTargetFolderTooLongMessage;
        case InvalidFolder::TargetIsGameFolder: return kTargetIsGameFolderMessage;
        case InvalidFolder::TargetIsScreenshotsFolder: return kTargetIsScreenshotsFolderMessage;
        case InvalidFolder::None: break;
    }
    return L"";
}

const wchar_t* CauseWords(StayCause cause) {
    switch (cause) {
        case StayCause::NotAPicture: return L"not a bitmap or PNG";
        case StayCause::TooLargeForJpeg: return L"too large for JPEG";
        case StayCause::StillBeingWritten: return L"still open in another program";
        case StayCause::Undeletable: return L"read-only or open in a viewer";
        case StayCause::Unreadable: return L"cannot be read";
        case StayCause::OutputPathTooLong: return L"the output folder's path is too long for it";
        case StayCause::OutOfMemory: return L"not enough memory for it now";
    }
    return L"";
}

// "2 screenshots could not be converted and stay where they are:", then a
// line for each of the first names with its cause.
std::wstring StayedLines(const std::vector<StayedScreenshot>& stayed, const wchar_t* verb) {
    std::wstring text = std::to_wstring(stayed.size());
    text += stayed.size() == 1 ? L" screenshot could not be " : L" screenshots could not be ";
    text += verb;
    text += stayed.size() == 1 ? L" and stays where it is:" : L" and stay where they are:";
    size_t shown = std::min(stayed.size(), kNamesShown);
    for (size_t i = 0; i < shown; ++i) text += L"\r" + stayed[i].name + L" (" + CauseWords(stayed[i].cause) + L")";
    if (stayed.size() > shown) text += L"\rand " + std::to_wstring(stayed.size() - shown) + L" more";
    return text;
}

}  // namespace

std::optional<SweepMessage> SweepEndMessage(SweepAction action, const SweepReport& report, bool outputFailed) {
    if (report.stoppedEarly) return std::nullopt;
    const bool moving = action == SweepAction::MoveUnconverted;
    const wchar_t* verb = moving ? L"moved" : L"converted";
    if (outputFailed) {
        std::wstring text = moving ? kMoveMessage : kConversionMessage;
        if (!report.stayed.empty()) text += L"\rBefore that, " + StayedLines(report.stayed, verb);
        return SweepMessage{text, kWarningCaption};
    }
    if (report.stayed.empty()) return std::nullopt;
    std::wstring text = StayedLines(report.stayed, verb);
    if (report.done == 1) text += std::wstring(L"\rThe other one was ") + verb + L".";
    if (report.done > 1) text += L"\rThe other " + std::to_wstring(report.done) + L" were " + verb + L".";
    return SweepMessage{text, kStayedCaption};
}

SweepMessage FolderWarning(InvalidFolder invalid) { return {FolderWords(invalid), kWarningCaption}; }
