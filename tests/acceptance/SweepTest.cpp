// 2. Convert in place after a start straight into the tray; 3. convert and
// move, and move unconverted, into a target folder; 6. nothing changes while
// disabled.

#include "tests/support/Files.h"
#include "tests/support/QuillmereUser.h"

#include <algorithm>
#include <map>

namespace acceptance {
namespace {

using namespace driver;

// At the default compression of 25 percent (quality 75) the JPEG's colours
// stay within about 5 levels of its screenshot's on average (the small ones
// are all fine detail); another screenshot's picture is off by 10 or more.
constexpr double kMaxColourError = 7.0;

bool AnyWindowVisible(DWORD processId) {
    for (HWND window : TopLevelWindows(processId))
        if (IsWindowVisible(window)) return true;
    return false;
}

// Each output JPEG is one of the screenshots the game wrote (the stand-in
// game gives its n-th shot of a run seed n): the zero-length one gives a
// zero-length file, the others their picture at their size.
void ExpectJpegsOfTheShots(const std::string& folder, const std::vector<std::string>& outputs, const ShotSizes& shots) {
    // The size is the key that tells which shot a JPEG came from, so a list passed here needs
    // distinct sizes. If two shots shared one, the later seed would replace the earlier and the
    // colour check could compare with the wrong picture.
    std::map<std::pair<int, int>, unsigned> seeds;
    for (unsigned seed = 0; seed < shots.size(); ++seed) seeds[shots[seed]] = seed;
    std::vector<std::pair<int, int>> sizesSeen;
    for (const std::string& name : outputs) {
        const std::string path = folder + "\\" + name;
        const std::pair<int, int> size = JpegSize(ReadWholeFile(path));
        sizesSeen.push_back(size);
        auto shot = seeds.find(size);
        // A zero size has no picture to compare. An unknown size is passed over here because the
        // comparison of all sizes below fails on it.
        if (size.first == 0 || shot == seeds.end()) continue;
        EXPECT_LT(MeanColourError(path, shots::MakeShot(size.first, size.second, shot->second)), kMaxColourError)
            << name;
    }
    // Both lists are sorted, so a shot may end up under any of the output numbers, but a missing,
    // extra or repeated size still fails.
    std::vector<std::pair<int, int>> sizesWritten = shots;
    std::sort(sizesSeen.begin(), sizesSeen.end());
    std::sort(sizesWritten.begin(), sizesWritten.end());
    EXPECT_EQ(sizesSeen, sizesWritten);
}

// The parameter is a copy, so the caller's list keeps its order.
std::vector<std::string> Sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
}

// Sorting goes by character code, as the expected folder listings do: "UnrealTournament.exe" comes
// before "shot1.jpg" because capitals sort before small letters.
std::vector<std::string> Joined(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return Sorted(a);
}

// ---- 2 ---------------------------------------------------------------------

struct InPlaceCase {
    const char* name;
    std::vector<std::string> present;  // JPEG files the game folder holds already
    // The number expected for the first new JPEG, one above the highest plain number present. With
    // shot4.jpg and shot2.jpg there it is 5; the gaps at 1 and 3 stay unfilled.
    int firstNumber;
};

class ConvertInPlace : public QuillmereUser, public testing::WithParamInterface<InPlaceCase> {};

TEST_P(ConvertInPlace, AfterAMinimizedStartTheGamesScreenshotsBecomeJpegsBesideThem) {
    // These files must exist before the listing below is taken, since that listing is the part of
    // the final folder that may not change.
    for (const std::string& name : GetParam().present) system.write(name, "an earlier shot");
    const std::vector<std::string> before = SortedNames(system.path());

    HWND form = Start(With(Action::Convert, true));
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(AnyWindowVisible(pid())) << "a minimized start shows no window";
    EXPECT_TRUE(MessageBoxes(pid()).empty());
    ASSERT_TRUE(WaitForTrayPicture(TrayPicture::Enabled));

    // Three distinct sizes, as ExpectJpegsOfTheShots needs; {0, 0} stands for the zero-length
    // bitmap.
    const ShotSizes shots = {{1920, 1080}, {640, 480}, {0, 0}};
    PlayGame(system.path(), shots, kMinimizedPollMs);
    ASSERT_TRUE(WaitForSweptFolder(system.path())) << "the screenshots were not converted";

    // Three shots take three numbers in a row, so in the NumberedBefore case the outputs are
    // shot5.jpg, shot6.jpg and shot7.jpg.
    const std::vector<std::string> outputs = ShotNames(GetParam().firstNumber, 3, ".jpg");
    EXPECT_EQ(SortedNames(system.path()), Joined(before, outputs));
    // The older JPEGs must keep their bytes as well as their names, which shows that no output was
    // written over them.
    for (const std::string& name : GetParam().present) EXPECT_EQ(ReadWholeFile(system.file(name)), "an earlier shot");
    ExpectJpegsOfTheShots(system.path(), outputs, shots);
    EXPECT_FALSE(IsWindowVisible(form));
    EXPECT_TRUE(MessageBoxes(pid()).empty());
}

INSTANTIATE_TEST_SUITE_P(Folders, ConvertInPlace,
                         testing::Values(InPlaceCase{"Empty", {}, 1},
                                         // Zero-padded names are the game's, not numbers.
                                         InPlaceCase{"NumberedBefore", {"shot4.jpg", "shot0009.jpg", "shot2.jpg"}, 5}),
                         [](const testing::TestParamInfo<InPlaceCase>& info) { return std::string(info.param.name); });

// ---- 3 ---------------------------------------------------------------------

struct IntoTargetCase {
    const char* name;
    Action action;
    const char* extension;
    // Numbers are counted per extension. Of the files placed in the target, shot2.jpg makes the
    // next JPEG number 3 and shot3.bmp makes the next bitmap number 4. The zero-padded
    // shot0007.bmp doesn't count.
    int firstNumber;
};

class IntoTheTargetFolder : public QuillmereUser, public testing::WithParamInterface<IntoTargetCase> {};

// One set of files in the target serves both actions, so the same folder must yield different
// first numbers for JPEGs and bitmaps.
TEST_P(IntoTheTargetFolder, OutputsTakeTheNextFreeNumbersThere) {
    const std::map<std::string, std::string> present = {
        {"shot2.jpg", "jpeg 2"}, {"shot3.bmp", "bitmap 3"}, {"shot0007.bmp", "the game's"}, {"notes.txt", "mine"}};
    for (const auto& [name, bytes] : present) target.write(name, bytes);

    // Started with the window open; closing it takes the interval from the
    // settings and goes to the tray.
    constexpr DWORD kPollMs = 50;
    HWND form = Start(With(GetParam().action, false, kPollMs));
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(IsWindowVisible(form));
    // Both folders are valid here, so the close request goes through without a question.
    RequestClose(form);
    ASSERT_TRUE(WaitVisible(form, false));
    ASSERT_TRUE(WaitForTrayPicture(TrayPicture::Enabled));

    const ShotSizes shots = {{320, 240}, {0, 0}, {64, 48}};
    PlayGame(system.path(), shots, kPollMs);
    ASSERT_TRUE(WaitForSweptFolder(system.path())) << "the screenshots were not handled";

    // Both actions empty the game folder of its bitmaps, the zero-length one included, and leave
    // no JPEG beside the game.
    EXPECT_EQ(SortedNames(system.path()), std::vector<std::string>{"UnrealTournament.exe"});
    std::vector<std::string> outputs = ShotNames(GetParam().firstNumber, 3, GetParam().extension);
    std::vector<std::string> presentNames;
    for (const auto& entry : present) presentNames.push_back(entry.first);
    // A fatal check, because the lines below open these files by name.
    ASSERT_EQ(SortedNames(target.path()), Joined(presentNames, outputs));
    for (const auto& [name, bytes] : present) EXPECT_EQ(ReadWholeFile(target.file(name)), bytes);

    // Moved bitmaps must be byte for byte what the game wrote. The contents are compared as sorted
    // lists, so which shot got which number is left open.
    if (GetParam().action == Action::Move) {
        std::vector<std::string> moved, written;
        for (const std::string& name : outputs) moved.push_back(ReadWholeFile(target.file(name)));
        for (unsigned seed = 0; seed < shots.size(); ++seed)
            written.push_back(shots::BmpFile(shots::MakeShot(shots[seed].first, shots[seed].second, seed)));
        EXPECT_EQ(Sorted(moved), Sorted(written)) << "the moved bitmaps are not their sources";
    } else {
        ExpectJpegsOfTheShots(target.path(), outputs, shots);
    }
}

INSTANTIATE_TEST_SUITE_P(Actions, IntoTheTargetFolder,
                         testing::Values(IntoTargetCase{"ConvertAndMove", Action::ConvertMove, ".jpg", 3},
                                         IntoTargetCase{"MoveUnconverted", Action::Move, ".bmp", 4}),
                         [](const testing::TestParamInfo<IntoTargetCase>& info) { return std::string(info.param.name); });

// ---- 6 ---------------------------------------------------------------------

struct IdleCase {
    const char* name;
    Action action;
    // The tray picture expected both before and after the game run.
    TrayPicture picture;
};

class WhileDisabled : public QuillmereUser, public testing::WithParamInterface<IdleCase> {};

// The test takes the files' contents while the game runs and compares them after several polls.
// Names alone would not reveal a file rewritten in place.
TEST_P(WhileDisabled, AGameRunChangesNoFile) {
    target.write("shot1.jpg", "kept");
    HWND form = Start(With(GetParam().action, true));
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(WaitForTrayPicture(GetParam().picture));
    // Read after the start has settled, so a later difference could come just from the game run.
    const std::string settings = ReadWholeFile(quillmere.IniPath());

    // Declared outside the block because it is compared after the game object is gone.
    std::map<std::string, std::string> gameFolder;
    {
        StandInGame game(system.path(), {.shots = {{320, 240}, {0, 0}}});
        gameFolder = Contents(system.path());
        // One and a half intervals plus 100 ms is longer than a full interval, so a running watch
        // gets a poll in while the game's window is still open.
        Sleep(kMinimizedPollMs * 3 / 2 + 100);
        ASSERT_TRUE(game.Stop());
    }
    // The game's executable and its two bitmaps. Without this check, contents taken too early
    // would make the comparisons below meaningless.
    ASSERT_EQ(gameFolder.size(), 3u);
    // Polls that would have swept come and go.
    Sleep(kMinimizedPollMs * 3);
    EXPECT_EQ(Contents(system.path()), gameFolder);
    EXPECT_EQ(Contents(target.path()), (std::map<std::string, std::string>{{"shot1.jpg", "kept"}}));
    EXPECT_EQ(ReadWholeFile(quillmere.IniPath()), settings);
    EXPECT_TRUE(MessageBoxes(pid()).empty());
    EXPECT_FALSE(IsWindowVisible(form));
    EXPECT_EQ(ShownTrayPicture(), GetParam().picture);
}

// The two cases differ in the tray picture: with no action selected the icon shows Enabled, and
// still no file may change.
INSTANTIATE_TEST_SUITE_P(Actions, WhileDisabled,
                         testing::Values(IdleCase{"Disabled", Action::Disabled, TrayPicture::Disabled},
                                         // A file with every action key at 0 selects none.
                                         IdleCase{"NoActionSelected", Action::None, TrayPicture::Enabled}),
                         [](const testing::TestParamInfo<IdleCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace acceptance
