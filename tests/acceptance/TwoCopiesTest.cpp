// Two copies of Quillmere running at once, as when one starts from the
// Startup folder and the user starts another by hand. Both watch the same
// game; when it closes, both poll within a few milliseconds of each other.
// Every screenshot must end exactly once, with no message and nothing
// replaced.

#include "tests/acceptance/Files.h"
#include "tests/acceptance/SettingsFile.h"
#include "tests/acceptance/driver/Driver.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace acceptance {
namespace {

using namespace driver;

constexpr char kFormClass[] = "TFrmQuillmere";
// Short, so that both copies' first polls after the game closes fall inside
// the other copy's sweep.
constexpr DWORD kPollMs = 20;
constexpr int kShotsPerFolder = 30;

using ShotSizes = std::vector<std::pair<int, int>>;  // width, height

// Each screenshot a size of its own, so that an output tells whose it is.
ShotSizes Sizes(int first) {
    ShotSizes sizes;
    for (int i = 0; i < kShotsPerFolder; ++i) sizes.emplace_back(first + 4 * i, first * 3 / 4 + 3 * i);
    return sizes;
}

class TwoCopies : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(TrayIconCount(), 0) << "an icon was left in the tray";
        for (TempDir* folder : {&gameA, &gameB}) folder->write("UnrealTournament.exe", "");
    }
    void TearDown() override {
        for (Program* copy : {&first, &second}) {
            try {
                if (copy->process().Running()) copy->process().Kill();
            } catch (const std::runtime_error&) {
                // never started
            }
        }
        EXPECT_TRUE(WaitForTrayIconCount(0)) << "an icon was left in the tray";
    }

    // Starts the copy with its window open and closes it to the tray, which
    // takes the short interval from the settings.
    void StartInTheTray(Program& copy, const std::string& gameFolder, Action action) {
        Settings settings;
        settings.gameFolder = gameFolder;
        settings.targetFolder = target.path();
        settings.timerMs = static_cast<int>(kPollMs);
        settings.action = action;
        copy.WriteIni(settings.Text());
        copy.Start();
        HWND form = WaitForTopLevelWindow(copy.process().id(), kFormClass);
        ASSERT_NE(form, nullptr);
        ASSERT_TRUE(WaitVisible(form));
        RequestClose(form);
        ASSERT_TRUE(WaitVisible(form, false));
        forms.push_back(form);
    }

    // Until no screenshot is left and both copies handle messages again.
    void WaitForBothSweeps(const std::vector<const TempDir*>& gameFolders) {
        for (const TempDir* folder : gameFolders) {
            EXPECT_TRUE(WaitUntil([&] { return ScreenshotNames(folder->path()).empty(); }, 30000))
                << "screenshots are left in " << folder->path();
        }
        for (HWND form : forms) {
            DWORD_PTR ignored = 0;
            EXPECT_TRUE(SendMessageTimeoutA(form, WM_NULL, 0, 0, SMTO_NORMAL, 30000, &ignored));
        }
        // A poll or two more of each copy: a late second sweep would show.
        Sleep(kPollMs * 10);
        for (Program* copy : {&first, &second}) {
            EXPECT_TRUE(MessageBoxes(copy->process().id()).empty()) << "a message box is open";
            EXPECT_TRUE(copy->process().Running());
        }
    }

    Program first{QuillmereExe()};
    Program second{QuillmereExe()};
    std::vector<HWND> forms;
    TempDir gameA;
    TempDir gameB;
    TempDir target;
};

// The JPEG files of the folder (but those named in skip) by the size of
// their picture: each of the shots is there exactly once and nothing else is.
void ExpectEachShotConvertedOnce(const std::string& folder, const ShotSizes& shots,
                                 const std::vector<std::string>& skip = {}) {
    std::map<std::pair<int, int>, int> outputs;
    for (const std::string& name : SortedNames(folder)) {
        if (name.size() < 4 || name.substr(name.size() - 4) != ".jpg") continue;
        if (std::find(skip.begin(), skip.end(), name) != skip.end()) continue;
        ++outputs[JpegSize(ReadWholeFile(folder + "\\" + name))];
    }
    std::map<std::pair<int, int>, int> once;
    for (const auto& size : shots) once[size] = 1;
    EXPECT_EQ(outputs, once);
}

TEST_F(TwoCopies, ConvertingInPlaceTheSameFolderConvertEachScreenshotOnce) {
    ASSERT_NO_FATAL_FAILURE(StartInTheTray(first, gameA.path(), Action::Convert));
    ASSERT_NO_FATAL_FAILURE(StartInTheTray(second, gameA.path(), Action::Convert));
    ASSERT_TRUE(WaitForTrayIconCount(2));

    const ShotSizes shots = Sizes(160);
    {
        StandInGame game(gameA.path(), {.shots = shots});
        Sleep(kPollMs * 10);
        ASSERT_TRUE(game.Stop());
    }
    WaitForBothSweeps({&gameA});

    std::vector<std::string> expected = ShotNames(1, kShotsPerFolder, ".jpg");
    expected.push_back("UnrealTournament.exe");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(SortedNames(gameA.path()), expected) << "each screenshot once, under the next free numbers";
    ExpectEachShotConvertedOnce(gameA.path(), shots);
}

// Both copies number their outputs in the one folder: without care both
// could take the same name, and the later write would replace the earlier.
TEST_F(TwoCopies, ConvertingIntoOneTargetFolderLoseNoScreenshot) {
    target.write("shot1.jpg", "an earlier shot");
    ASSERT_NO_FATAL_FAILURE(StartInTheTray(first, gameA.path(), Action::ConvertMove));
    ASSERT_NO_FATAL_FAILURE(StartInTheTray(second, gameB.path(), Action::ConvertMove));
    ASSERT_TRUE(WaitForTrayIconCount(2));

    const ShotSizes shotsA = Sizes(160);
    const ShotSizes shotsB = Sizes(164 + 4 * kShotsPerFolder);
    {
        StandInGame game(gameA.path(), {.shots = shotsA});
        for (int i = 0; i < kShotsPerFolder; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "shot%04d.bmp", i);
            gameB.write(name, shots::BmpFile(shots::MakeShot(shotsB[i].first, shotsB[i].second, i)));
        }
        Sleep(kPollMs * 10);
        ASSERT_TRUE(game.Stop());
    }
    WaitForBothSweeps({&gameA, &gameB});

    EXPECT_EQ(ReadWholeFile(target.file("shot1.jpg")), "an earlier shot");
    std::vector<std::string> expected = ShotNames(2, 2 * kShotsPerFolder, ".jpg");
    expected.push_back("shot1.jpg");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(SortedNames(target.path()), expected);
    ShotSizes both = shotsA;
    both.insert(both.end(), shotsB.begin(), shotsB.end());
    ExpectEachShotConvertedOnce(target.path(), both, {"shot1.jpg"});
}

// A copy whose warning waits for the user holds up no other copy. Its
// folder check fails, which stops its timer: no tick of its own runs while
// the warning is open.
TEST_F(TwoCopies, AWarningOfOneCopyDoesNotHoldUpTheOther) {
    ASSERT_NO_FATAL_FAILURE(StartInTheTray(first, gameA.path(), Action::Convert));
    ASSERT_NO_FATAL_FAILURE(StartInTheTray(second, gameB.path(), Action::Convert));
    ASSERT_TRUE(WaitForTrayIconCount(2));
    ASSERT_TRUE(DeleteFileA(gameA.file("UnrealTournament.exe").c_str()));

    {
        StandInGame firstRun(gameB.path(), {});
        Sleep(kPollMs * 10);
        ASSERT_TRUE(firstRun.Stop());
    }
    MessageBoxInfo warning = WaitForMessageBox(first.process().id());
    ASSERT_NE(warning.window, nullptr) << "no warning";

    const ShotSizes shots = Sizes(160);
    {
        StandInGame secondRun(gameB.path(), {.shots = shots});
        Sleep(kPollMs * 10);
        ASSERT_TRUE(secondRun.Stop());
    }
    EXPECT_TRUE(WaitUntil([&] { return ScreenshotNames(gameB.path()).empty(); }))
        << "the other copy did not sweep while the warning was open";
    ExpectEachShotConvertedOnce(gameB.path(), shots);
    EXPECT_TRUE(MessageBoxes(second.process().id()).empty());
    EXPECT_TRUE(AnswerMessageBox(warning.window, IDOK));
}

}  // namespace
}  // namespace acceptance
