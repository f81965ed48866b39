/*
 * Words the outcome of a sweep as one message for the player, or decides that there is nothing to
 * say. SweepEndMessage joins its text from helpers that each return a piece beginning with its own
 * carriage return, or an empty string when it has nothing to add, so the pieces can be appended in
 * any case. NamedOnce thins out the list of stayed screenshots from one sweep to the next, and its
 * memory is the only state kept here. Which causes count as lasting is decided in one function,
 * which both the wording and that memory follow.
 */
#include "sweep/SweepMessages.h"

#include <algorithm>
#include <map>
#include <utility>

namespace {

constexpr wchar_t kWarningCaption[] = L"Warning";
constexpr wchar_t kStayedCaption[] = L"Quillmere";
constexpr wchar_t kGameFolderMessage[] =
    L"The UT System folder isn't valid anymore!\rPlease respecify a valid UT System directory!";
// The limit is spelled out in the text, here and in the target folder's message, so a changed
// limit has to be changed in the words too.
constexpr wchar_t kGameFolderTooLongMessage[] =
    L"The UT System folder's path is longer than 238 characters!\rPlease respecify a valid UT System directory!";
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
    // Reached for None, which has no words: FolderWarning would then give a box with a caption and
    // no text.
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
        case StayCause::PathTooLong: return L"its path is too long";
    }
    return L"";
}

// What no later game can change: the player has to act on the file itself.
// The rest may pass by the next game (a program lets go of it, the read-only
// box is cleared, memory is free again), or by a change of the options.
bool StaysForGood(StayCause cause) {
    // A cause not listed here counts as passing: it gets no advice to delete the file, and it is
    // named again at every sweep.
    return cause == StayCause::NotAPicture || cause == StayCause::TooLargeForJpeg || cause == StayCause::PathTooLong;
}

// Begins with a colon because it follows the cause inside the parentheses: "shot0003.bmp (not a
// bitmap or PNG: delete it or move it away)".
constexpr wchar_t kWhatToDo[] = L": delete it or move it away";

// "2 screenshots could not be converted and stay where they are:", then a
// line for each of the first names with its cause.
std::wstring StayedLines(const std::vector<StayedScreenshot>& stayed, const wchar_t* verb) {
    std::wstring text = std::to_wstring(stayed.size());
    text += stayed.size() == 1 ? L" screenshot could not be " : L" screenshots could not be ";
    text += verb;
    text += stayed.size() == 1 ? L" and stays where it is:" : L" and stay where they are:";
    // With 12 stayed, 10 get a line and the text ends in "and 2 more"; with 10 or fewer that last
    // line is left out.
    size_t shown = std::min(stayed.size(), kNamesShown);
    for (size_t i = 0; i < shown; ++i) {
        const StayCause cause = stayed[i].cause;
        text += L"\r" + stayed[i].name + L" (" + CauseWords(cause) + (StaysForGood(cause) ? kWhatToDo : L"") + L")";
    }
    if (stayed.size() > shown) text += L"\rand " + std::to_wstring(stayed.size() - shown) + L" more";
    return text;
}

// Why such a screenshot is not named at every game from now on.
std::wstring NamedOnceLine(const std::vector<StayedScreenshot>& stayed) {
    size_t forGood = 0;
    // Each true adds 1. The whole list is counted, so the line may also speak of screenshots
    // hidden behind "and 2 more".
    for (const StayedScreenshot& screenshot : stayed) forGood += StaysForGood(screenshot.cause);
    if (forGood == 0) return L"";
    return forGood == 1 ? L"\rNo game can change the one to delete or move away: Quillmere names it once while it "
                          L"runs, and again if it changes."
                        : L"\rNo game can change those to delete or move away: Quillmere names them once while it "
                          L"runs, and again if they change.";
}

// The others of the sweep; "the other" only when every screenshot that
// stayed is named.
std::wstring OthersLine(int done, size_t namedBefore, const wchar_t* verb) {
    if (done == 0) return L"";
    // With 3 done, 2 named before gives "3 others were converted.", since those 2 are others as
    // well; none named before gives "The other 3 were converted."
    if (namedBefore > 0)
        return L"\r" + std::to_wstring(done) + (done == 1 ? L" other was " : L" others were ") + verb + L".";
    if (done == 1) return std::wstring(L"\rThe other one was ") + verb + L".";
    return L"\rThe other " + std::to_wstring(done) + L" were " + verb + L".";
}

}  // namespace

std::optional<SweepMessage> SweepEndMessage(SweepAction action, const SweepReport& report, bool outputFailed,
                                            size_t namedBefore) {
    // Tested first, so a stopped sweep stays silent even when its output failed as well.
    if (report.stoppedEarly) return std::nullopt;
    const bool moving = action == SweepAction::MoveUnconverted;
    const wchar_t* verb = moving ? L"moved" : L"converted";
    if (outputFailed) {
        std::wstring text = moving ? kMoveMessage : kConversionMessage;
        // Without this test an empty list would be worded as "0 screenshots could not be
        // converted".
        if (!report.stayed.empty())
            text += L"\rBefore that, " + StayedLines(report.stayed, verb) + NamedOnceLine(report.stayed);
        return SweepMessage{text, kWarningCaption};
    }
    // Also silent when screenshots stayed but were all named before: namedBefore alone brings up
    // no message.
    if (report.stayed.empty()) return std::nullopt;
    std::wstring text = StayedLines(report.stayed, verb) + OthersLine(report.done, namedBefore, verb) +
                        NamedOnceLine(report.stayed);
    return SweepMessage{text, kStayedCaption};
}

std::vector<StayedScreenshot> NamedOnce::ToName(const std::string& gameFolder,
                                                const std::vector<StayedScreenshot>& stayed, bool reachedEvery) {
    // After a full sweep the memory is rebuilt from nothing, which drops files that are gone, and
    // also the entries of any other game folder. After a partial one it starts from the old
    // entries, since a screenshot missing from the list may just not have been reached.
    std::map<Key, FileStamp> named = reachedEvery ? std::map<Key, FileStamp>() : named_;
    std::vector<StayedScreenshot> toName;
    for (const StayedScreenshot& screenshot : stayed) {
        if (!StaysForGood(screenshot.cause)) {
            toName.push_back(screenshot);
            continue;
        }
        const Key key{gameFolder, screenshot.name};
        auto before = named_.find(key);
        // Compared with the memory from before this call. A file of 0 bytes is named at the first
        // sweep, passed over at the second, and named again once its size or last-write time
        // differs.
        if (before == named_.end() || before->second != screenshot.stamp) toName.push_back(screenshot);
        // Recorded even when it is not named now; otherwise the rebuilt memory would lose it and
        // the sweep after would name it again.
        named[key] = screenshot.stamp;
    }
    // Replaced only after the loop, whose lookups need the old memory.
    named_ = std::move(named);
    return toName;
}

SweepMessage FolderWarning(InvalidFolder invalid) { return {FolderWords(invalid), kWarningCaption}; }
