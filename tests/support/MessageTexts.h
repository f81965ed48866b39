#pragma once
// The program's message box texts as a user reads them, written out here
// rather than taken from the program, so that a changed text fails a test.
// A line break inside a message is a single carriage return.

inline constexpr char kFirstRunMessage[] =
    "This is the first time you run the program\rPlease take the time to fill in the options!";

// Asked when the window is closed to the tray with a folder not valid.
inline constexpr char kGameFolderQuestion[] =
    "The UT System folder is not valid!\rDo you want to Specify a valid UT System directory?\r"
    "Answer Yes to respecify, answer no to quit the program";
inline constexpr char kTargetFolderQuestion[] =
    "The screenshots folder does not exist!\rDo you want to Specify a valid screenshot directory?\r"
    "Answer Yes to respecify, answer no to quit the program";
// ... and when the folder is there but another rule refuses it.
inline constexpr char kGameFolderTooLongQuestion[] =
    "The UT System folder's path is longer than 238 characters!\rDo you want to Specify a valid UT System directory?\r"
    "Answer Yes to respecify, answer no to quit the program";
inline constexpr char kTargetFolderTooLongQuestion[] =
    "The screenshots folder's path is longer than 240 characters!\rDo you want to Specify a valid screenshot "
    "directory?\rAnswer Yes to respecify, answer no to quit the program";
inline constexpr char kTargetIsGameFolderQuestion[] =
    "The screenshots folder is the UT System folder itself!\rScreenshots moved there unconverted would be moved "
    "again after every game.\rDo you want to Specify a valid screenshot directory?\rAnswer Yes to respecify, "
    "answer no to quit the program";
inline constexpr char kTargetIsScreenshotsFolderQuestion[] =
    "The screenshots folder is the UT System folder's Screenshots folder!\rScreenshots moved there unconverted "
    "would be moved again after every game.\rDo you want to Specify a valid screenshot directory?\rAnswer Yes to "
    "respecify, answer no to quit the program";

// Shown by a sweep.
inline constexpr char kGameFolderMessage[] =
    "The UT System folder isn't valid anymore!\rPlease respecify a valid UT System directory!";
inline constexpr char kTargetFolderMessage[] =
    "The Copy Screenshots to folder isn't valid anymore!\rPlease respecify a valid Copy To Screenshot directory!";
// ... and when the folder is there but another rule refuses it.
inline constexpr char kGameFolderTooLongMessage[] =
    "The UT System folder's path is longer than 238 characters!\rPlease respecify a valid UT System directory!";
inline constexpr char kTargetFolderTooLongMessage[] =
    "The Copy Screenshots to folder's path is longer than 240 characters!\rPlease respecify a valid Copy To "
    "Screenshot directory!";
inline constexpr char kTargetIsGameFolderMessage[] =
    "The Copy Screenshots to folder is the UT System folder itself!\rScreenshots moved there unconverted would be "
    "moved again after every game.\rPlease respecify a valid Copy To Screenshot directory!";
inline constexpr char kTargetIsScreenshotsFolderMessage[] =
    "The Copy Screenshots to folder is the UT System folder's Screenshots folder!\rScreenshots moved there "
    "unconverted would be moved again after every game.\rPlease respecify a valid Copy To Screenshot directory!";
inline constexpr char kConversionMessage[] =
    "An error occured while Converting,\rconverting has stopped, please check if there's enough Disk Space or "
    "that file isn't in use!";
inline constexpr char kMoveMessage[] =
    "An error occured while trying to move the file!\rConverting has stopped, Please check for diskspace and see "
    "if file isn't in use!";
// After a sweep in which screenshots stayed because of their own source, the
// message lists them with their causes under this caption; when the output
// side also failed, it follows the conversion or move message, under
// "Warning". The names and counts make each text, so tests write theirs out.
inline constexpr char kStayedCaption[] = "Quillmere";
// The last line of such a message when it names screenshots that no game
// can change ("not a bitmap or PNG: delete it or move it away"): one, or
// several.
inline constexpr char kNamedOnceOne[] =
    "No game can change the one to delete or move away: Quillmere names it once while it runs, and again if it "
    "changes.";
inline constexpr char kNamedOnceSeveral[] =
    "No game can change those to delete or move away: Quillmere names them once while it runs, and again if they "
    "change.";
