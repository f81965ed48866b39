// Two copies of Quillmere running at once, as when one starts from the
// Startup folder and the user starts another by hand. Both watch the same
// game; when it closes, both poll within a few milliseconds of each other.
// Every screenshot must end exactly once, with no message and nothing
// replaced.

#include "tests/support/Files.h"
#include "tests/support/SettingsFile.h"
#include "tests/support/Driver.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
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
    static void StartWatching(Program& copy, const std::string& gameFolder, const std::string& targetFolder,
                              Action action, HWND* shown = nullptr) {
        Settings settings;
        settings.gameFolder = gameFolder;
        settings.targetFolder = targetFolder;
        settings.timerMs = static_cast<int>(kPollMs);
        settings.action = action;
        copy.WriteIni(settings.Text());
        copy.Start();
        HWND form = WaitForTopLevelWindow(copy.process().id(), kFormClass);
        ASSERT_NE(form, nullptr);
        ASSERT_TRUE(WaitVisible(form));
        RequestClose(form);
        ASSERT_TRUE(WaitVisible(form, false));
        if (shown) *shown = form;
    }

    void StartInTheTray(Program& copy, const std::string& gameFolder, Action action) {
        HWND form = nullptr;
        ASSERT_NO_FATAL_FAILURE(StartWatching(copy, gameFolder, target.path(), action, &form));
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

// A copy ended mid-sweep (killed from the task manager, a crash, a log-off
// that ends it): whenever the kill lands, every shot file in the output
// folder is a complete output of one screenshot, and every screenshot is
// still a source or has exactly one output; only the screenshot in hand
// while converting may be both. A move on one volume is a rename, which
// leaves none both. The next copy to sweep removes what the killed one left and
// handles the rest. Some rounds run a second copy beside the killed one,
// which takes the lock it leaves and sweeps on.
class KilledMidSweep : public TwoCopies {
protected:
    static constexpr int kShots = 8;
    static constexpr int kRounds = 4;

    struct Screenshot {
        std::string name;
        std::string bytes;
        shots::Picture picture;
    };

    static void PlayOnce(const std::string& gameFolder) {
        StandInGame game(gameFolder, {});
        Sleep(kPollMs * 10);
        ASSERT_TRUE(game.Stop());
    }

    // How many outputs each screenshot has in the output folder; fails the
    // test for a shot file that is empty, cut short, or no screenshot's.
    std::vector<int> OutputsPerScreenshot(const std::string& folder, const std::vector<Screenshot>& screenshots,
                                          bool moving) {
        std::vector<int> outputs(screenshots.size(), 0);
        for (const std::string& name : SortedNames(folder)) {
            std::string lower = name;
            for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (!lower.starts_with("shot") || !lower.ends_with(moving ? ".bmp" : ".jpg")) continue;
            const std::string bytes = ReadWholeFile(folder + "\\" + name);
            EXPECT_FALSE(bytes.empty()) << "an empty " << name;
            bool matched = false;
            for (size_t i = 0; i < screenshots.size() && !matched; ++i) {
                if (moving) {
                    matched = bytes == screenshots[i].bytes;
                } else {
                    try {
                        matched = JpegSize(bytes) == std::make_pair(screenshots[i].picture.width,
                                                                    screenshots[i].picture.height) &&
                                  MeanColourError(folder + "\\" + name, screenshots[i].picture) < 8;
                    } catch (const std::runtime_error&) {
                        break;
                    }
                }
                if (matched) ++outputs[i];
            }
            EXPECT_TRUE(matched) << name << " is no complete output of a screenshot";
        }
        return outputs;
    }

    // Every screenshot a source or one output; at most one both.
    void ExpectEachScreenshotOnce(const std::string& outputFolder, const std::vector<Screenshot>& screenshots,
                                  bool moving, int allowedTwice) {
        std::vector<int> outputs = OutputsPerScreenshot(outputFolder, screenshots, moving);
        int twice = 0;
        for (size_t i = 0; i < screenshots.size(); ++i) {
            const std::string source = gameFolder + "\\" + screenshots[i].name;
            int copies = outputs[i];
            if (FileExists(source)) {
                EXPECT_EQ(ReadWholeFile(source), screenshots[i].bytes) << screenshots[i].name << " changed";
                ++copies;
            }
            EXPECT_GE(copies, 1) << screenshots[i].name << " is lost";
            EXPECT_LE(copies, 2) << screenshots[i].name;
            if (copies == 2) ++twice;
        }
        EXPECT_LE(twice, allowedTwice);
    }

    static std::vector<std::string> Temporaries(const std::string& folder) {
        std::vector<std::string> found;
        for (const std::string& name : SortedNames(folder))
            if (name.starts_with("~quill")) found.push_back(name);
        return found;
    }

    void RunRounds(Action action) {
        const bool moving = action == Action::Move;
        int killedMidSweep = 0;
        for (int round = 0; round < kRounds; ++round) {
            SCOPED_TRACE("round " + std::to_string(round));
            TempDir game, output;
            gameFolder = game.path();
            const std::string outputFolder = action == Action::Convert ? game.path() : output.path();
            game.write("UnrealTournament.exe", "");
            std::vector<Screenshot> screenshots;
            for (int i = 0; i < kShots; ++i) {
                char name[16];
                std::snprintf(name, sizeof name, "shot%04d.bmp", i);
                shots::Picture picture = shots::MakeShot(1600 + 8 * i, 900 + 4 * i, static_cast<unsigned>(i));
                screenshots.push_back({name, shots::BmpFile(picture), std::move(picture)});
                game.write(name, screenshots.back().bytes);
            }
            const bool twoCopies = round % 2 == 1;
            Program killed{QuillmereExe()}, beside{QuillmereExe()};
            ASSERT_NO_FATAL_FAILURE(StartWatching(killed, game.path(), output.path(), action));
            if (twoCopies) {
                ASSERT_NO_FATAL_FAILURE(StartWatching(beside, game.path(), output.path(), action));
            }

            ASSERT_NO_FATAL_FAILURE(PlayOnce(game.path()));
            // Kill points spread over the sweep: as the first or the fourth
            // output appears, or once some screenshots are done. Should the
            // sweep outrun the watch, the kill lands after it, and all must
            // hold just the same. Watched closely: a copy takes milliseconds.
            const std::vector<std::string> before = SortedNames(outputFolder);
            auto newEntries = [&] {
                size_t count = 0;
                for (const std::string& name : SortedNames(outputFolder))
                    count += std::find(before.begin(), before.end(), name) == before.end();
                return count;
            };
            for (ULONGLONG deadline = GetTickCount64() + 20000; GetTickCount64() < deadline; Sleep(1)) {
                const size_t left = ScreenshotNames(game.path()).size();
                bool now = false;
                switch (round % 4) {
                    case 0: now = newEntries() >= 1; break;
                    case 1: now = left <= kShots - 2; break;
                    case 2: now = newEntries() >= 4; break;
                    default: now = left <= 2; break;
                }
                if (now) break;
            }
            killed.process().Kill();
            ASSERT_TRUE(killed.process().WaitForExit());
            const size_t left = ScreenshotNames(game.path()).size();
            if ((left > 0 && left < kShots) || !Temporaries(outputFolder).empty()) ++killedMidSweep;
            std::printf("round %d: killed with %zu of %d screenshots left, temporaries %zu\n", round, left, kShots,
                        Temporaries(outputFolder).size());

            if (twoCopies) {
                // The copy beside takes the lock the killed one left, and
                // sweeps what is left at its next poll.
                EXPECT_TRUE(WaitUntil([&] { return ScreenshotNames(game.path()).empty(); }, 30000));
                DWORD_PTR ignored = 0;
                EXPECT_TRUE(SendMessageTimeoutA(WaitForTopLevelWindow(beside.process().id(), kFormClass), WM_NULL, 0,
                                                0, SMTO_NORMAL, 30000, &ignored));
                EXPECT_TRUE(MessageBoxes(beside.process().id()).empty());
                beside.process().Kill();
                ASSERT_TRUE(beside.process().WaitForExit());
            } else {
                ExpectEachScreenshotOnce(outputFolder, screenshots, moving, moving ? 0 : 1);
                // A fresh copy's first sweep cleans up and handles the rest.
                Program fresh{QuillmereExe()};
                ASSERT_NO_FATAL_FAILURE(StartWatching(fresh, game.path(), output.path(), action));
                ASSERT_NO_FATAL_FAILURE(PlayOnce(game.path()));
                EXPECT_TRUE(WaitUntil([&] { return ScreenshotNames(game.path()).empty(); }, 30000));
                DWORD_PTR ignored = 0;
                EXPECT_TRUE(SendMessageTimeoutA(WaitForTopLevelWindow(fresh.process().id(), kFormClass), WM_NULL, 0, 0,
                                                SMTO_NORMAL, 30000, &ignored));
                EXPECT_TRUE(MessageBoxes(fresh.process().id()).empty());
                fresh.process().Kill();
                ASSERT_TRUE(fresh.process().WaitForExit());
            }
            EXPECT_TRUE(ScreenshotNames(game.path()).empty());
            EXPECT_EQ(Temporaries(outputFolder), std::vector<std::string>{});
            // Converting, the one in hand at the kill may now have two outputs.
            ExpectEachScreenshotOnce(outputFolder, screenshots, moving, moving ? 0 : 1);
        }
        std::printf("rounds killed mid-sweep: %d of %d\n", killedMidSweep, kRounds);
    }

    std::string gameFolder;
};

TEST_F(KilledMidSweep, ConvertingInPlace) { RunRounds(Action::Convert); }
TEST_F(KilledMidSweep, ConvertingIntoTheTargetFolder) { RunRounds(Action::ConvertMove); }
TEST_F(KilledMidSweep, Moving) { RunRounds(Action::Move); }

}  // namespace
}  // namespace acceptance
