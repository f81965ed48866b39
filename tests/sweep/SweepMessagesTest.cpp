// The message a sweep ends with, for each way a sweep can end.

#include "sweep/SweepMessages.h"
#include "tests/support/MessageTexts.h"
#include "tests/support/Utf8Text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Makes a list of count entries that share one cause, for rows where only the number of names or
// their common cause matters. A count of 0 gives an empty list.
std::vector<StayedScreenshot> Stayed(int count, StayCause cause) {
    std::vector<StayedScreenshot> stayed;
    // Numbering from 10 keeps four digits in the name for up to 90 entries: Stayed(12, ...) gives
    // shot0010.bmp to shot0021.bmp. The expected texts in kCases spell these names out, so a
    // change here must be repeated there.
    for (int n = 0; n < count; ++n) stayed.push_back({L"shot00" + std::to_wstring(10 + n) + L".bmp", cause});
    return stayed;
}

// The order counts, since EveryCauseInItsWords expects its lines in this same order. Names with
// and without a folder are mixed to show that a relative path is printed whole. The list must stay
// above kCases, which copies it during initialization, and with eight entries it stays under the
// ten names that a message shows.
const std::vector<StayedScreenshot> kEveryCause = {
    {L"shot0001.bmp", StayCause::NotAPicture},
    {L"shot0002.bmp", StayCause::TooLargeForJpeg},
    {L"Screenshots\\Shot0003.png", StayCause::StillBeingWritten},
    {L"shot0004.bmp", StayCause::Undeletable},
    {L"Screenshots\\Shot0005.png", StayCause::Unreadable},
    {L"Screenshots\\Shot0006.png", StayCause::OutputPathTooLong},
    {L"shot0007.bmp", StayCause::OutOfMemory},
    {L"Screenshots\\Shot0008.png", StayCause::PathTooLong},
};

// One row of the table: what goes into SweepEndMessage and what must come out. Rows fill the
// fields by position, so swapping the two neighbouring bools would still compile and quietly
// change what the rows mean.
struct MessageCase {
    // Ends up in the test's full name, so it must be unique among the rows and hold only letters,
    // digits and underscores.
    const char* name;
    SweepAction action;
    std::vector<StayedScreenshot> stayed;
    // The text words this count in three ways: 12 gives "The other 12 were converted.", 1 gives
    // "The other one was converted." and 0 leaves the sentence out.
    int done;
    // Outweighs everything else: with it set no message is expected, even if screenshots stayed or
    // the output failed.
    bool stoppedEarly;
    // Puts the output failure's own message first, under the caption "Warning". The screenshots
    // that stayed follow after "Before that,", and the done count is not mentioned.
    bool outputFailed;
    const char* caption;  // null: no message
    std::string text;  // in UTF-8
    // Screenshots that stayed but are absent from the stayed list. Above 0 it changes the closing
    // sentence: 3 done with 2 named before gives "3 others were converted." It comes last so that
    // rows without such screenshots can omit it.
    size_t namedBefore = 0;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// MessageCase. Without it a failure would show the struct's raw bytes.
void PrintTo(const MessageCase& c, std::ostream* out) { *out << c.name; }

// Lines are parted by a lone \r, with none after the last name or sentence spelled out here.
// Twelve names and ten names test both sides of the limit: twelve show ten and "and 2 more", ten
// show no such line. A kNamedOnce text closes the message where a listed cause says "delete it or
// move it away".
const MessageCase kCases[] = {
    {"NothingFailed", SweepAction::ConvertInPlace, {}, 7, false, false, nullptr, ""},
    {"StoppedByTheSessionsEnd", SweepAction::ConvertInPlace, Stayed(2, StayCause::NotAPicture), 3, true, false,
     nullptr, ""},
    {"StoppedByTheSessionsEndAfterAnOutputFailure", SweepAction::MoveUnconverted, {}, 3, true, true, nullptr, ""},
    {"OneStayedOneConverted", SweepAction::ConvertInPlace, Stayed(1, StayCause::NotAPicture), 1, false, false,
     kStayedCaption,
     "1 screenshot could not be converted and stays where it is:\r"
     "shot0010.bmp (not a bitmap or PNG: delete it or move it away)\r"
     "The other one was converted.\r" +
         std::string(kNamedOnceOne)},
    {"EveryCauseInItsWords", SweepAction::ConvertAndMove, kEveryCause, 12, false, false, kStayedCaption,
     "8 screenshots could not be converted and stay where they are:\r"
     "shot0001.bmp (not a bitmap or PNG: delete it or move it away)\r"
     "shot0002.bmp (too large for JPEG: delete it or move it away)\r"
     "Screenshots\\Shot0003.png (still open in another program)\r"
     "shot0004.bmp (read-only or open in a viewer)\r"
     "Screenshots\\Shot0005.png (cannot be read)\r"
     "Screenshots\\Shot0006.png (the output folder's path is too long for it)\r"
     "shot0007.bmp (not enough memory for it now)\r"
     "Screenshots\\Shot0008.png (its path is too long: delete it or move it away)\r"
     "The other 12 were converted.\r" +
         std::string(kNamedOnceSeveral)},
    {"NamesOutsideTheCodePageAsTheyAre", SweepAction::MoveUnconverted,
     {{L"Screenshots\\スクリーン.png", StayCause::StillBeingWritten}, {L"shot Ālpha.bmp", StayCause::Undeletable}}, 1,
     false, false, kStayedCaption,
     "2 screenshots could not be moved and stay where they are:\r"
     "Screenshots\\スクリーン.png (still open in another program)\r"
     "shot Ālpha.bmp (read-only or open in a viewer)\r"
     "The other one was moved."},
    {"NoneMoved", SweepAction::MoveUnconverted, Stayed(2, StayCause::Undeletable), 0, false, false, kStayedCaption,
     "2 screenshots could not be moved and stay where they are:\r"
     "shot0010.bmp (read-only or open in a viewer)\r"
     "shot0011.bmp (read-only or open in a viewer)"},
    {"TenNamesThenHowManyMore", SweepAction::MoveUnconverted, Stayed(12, StayCause::StillBeingWritten), 2, false,
     false, kStayedCaption,
     "12 screenshots could not be moved and stay where they are:\r"
     "shot0010.bmp (still open in another program)\rshot0011.bmp (still open in another program)\r"
     "shot0012.bmp (still open in another program)\rshot0013.bmp (still open in another program)\r"
     "shot0014.bmp (still open in another program)\rshot0015.bmp (still open in another program)\r"
     "shot0016.bmp (still open in another program)\rshot0017.bmp (still open in another program)\r"
     "shot0018.bmp (still open in another program)\rshot0019.bmp (still open in another program)\r"
     "and 2 more\r"
     "The other 2 were moved."},
    {"TenNamesAllShown", SweepAction::ConvertInPlace, Stayed(10, StayCause::Unreadable), 0, false, false,
     kStayedCaption,
     "10 screenshots could not be converted and stay where they are:\r"
     "shot0010.bmp (cannot be read)\rshot0011.bmp (cannot be read)\rshot0012.bmp (cannot be read)\r"
     "shot0013.bmp (cannot be read)\rshot0014.bmp (cannot be read)\rshot0015.bmp (cannot be read)\r"
     "shot0016.bmp (cannot be read)\rshot0017.bmp (cannot be read)\rshot0018.bmp (cannot be read)\r"
     "shot0019.bmp (cannot be read)"},
    {"ConvertOutputFailed", SweepAction::ConvertInPlace, {}, 4, false, true, "Warning", kConversionMessage},
    {"ConvertAndMoveOutputFailed", SweepAction::ConvertAndMove, {}, 0, false, true, "Warning", kConversionMessage},
    {"MoveOutputFailed", SweepAction::MoveUnconverted, {}, 4, false, true, "Warning", kMoveMessage},
    {"OutputFailedAfterOneStayed", SweepAction::ConvertAndMove, Stayed(1, StayCause::TooLargeForJpeg), 3, false,
     true, "Warning",
     std::string(kConversionMessage) +
         "\rBefore that, 1 screenshot could not be converted and stays where it is:\r"
         "shot0010.bmp (too large for JPEG: delete it or move it away)\r" +
         kNamedOnceOne},
    {"MoveOutputFailedAfterTwoStayed", SweepAction::MoveUnconverted, Stayed(2, StayCause::Undeletable), 1, false,
     true, "Warning",
     std::string(kMoveMessage) +
         "\rBefore that, 2 screenshots could not be moved and stay where they are:\r"
         "shot0010.bmp (read-only or open in a viewer)\rshot0011.bmp (read-only or open in a viewer)"},
    // Some stayed that an earlier message named: the others are not "the other".
    {"OthersWhenSomeWereNamedBefore", SweepAction::ConvertInPlace, Stayed(1, StayCause::StillBeingWritten), 3, false,
     false, kStayedCaption,
     "1 screenshot could not be converted and stays where it is:\r"
     "shot0010.bmp (still open in another program)\r"
     "3 others were converted.",
     2},
    {"OneOtherWhenOneWasNamedBefore", SweepAction::MoveUnconverted, Stayed(2, StayCause::TooLargeForJpeg), 1, false,
     false, kStayedCaption,
     "2 screenshots could not be moved and stay where they are:\r"
     "shot0010.bmp (too large for JPEG: delete it or move it away)\r"
     "shot0011.bmp (too large for JPEG: delete it or move it away)\r"
     "1 other was moved.\r" +
         std::string(kNamedOnceSeveral),
     1},
    {"NothingNewToName", SweepAction::ConvertInPlace, {}, 2, false, false, nullptr, "", 3},
    {"NothingNewToNameAfterAnOutputFailure", SweepAction::ConvertInPlace, {}, 2, false, true, "Warning",
     kConversionMessage, 1},
};

class SweepEndMessageTest : public testing::TestWithParam<MessageCase> {};

TEST_P(SweepEndMessageTest, SaysWhatHappened) {
    const MessageCase& c = GetParam();
    SweepReport report;
    report.stayed = c.stayed;
    report.done = c.done;
    report.stoppedEarly = c.stoppedEarly;
    std::optional<SweepMessage> message = SweepEndMessage(c.action, report, c.outputFailed, c.namedBefore);
    // Has to return before the checks below, which read a message that such a row must not have.
    if (!c.caption) {
        // The streamed part is evaluated only when the expectation fails, thus only when there is
        // a message to read.
        EXPECT_FALSE(message) << Utf8(message->text);
        return;
    }
    // ASSERT rather than EXPECT, because going on would dereference an empty optional.
    ASSERT_TRUE(message);
    EXPECT_EQ(Utf8(message->caption), c.caption);
    EXPECT_EQ(Utf8(message->text), c.text);
}

// Names each test after its row, as in Ends/SweepEndMessageTest.SaysWhatHappened/NoneMoved. By
// default the suffix would be the row's index, which shifts whenever a row is inserted.
INSTANTIATE_TEST_SUITE_P(Ends, SweepEndMessageTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<MessageCase>& info) { return info.param.name; });

}  // namespace
