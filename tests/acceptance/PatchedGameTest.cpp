// Playing the game with its patch 469, which saves PNGs in System\Screenshots
// and may still be writing the last one when its window has gone.

#include "tests/support/Files.h"
#include "tests/support/MessageTexts.h"
#include "tests/support/QuillmereUser.h"

#include <algorithm>
#include <map>
#include <memory>

namespace acceptance {
namespace {

using namespace driver;

// At quality 75 a JPEG stays within about 5 levels of its picture on average;
// another picture, or one cut short, is off by 10 or more.
constexpr double kMaxColourError = 7.0;

// The stand-in game's seeds: its bitmaps first, then its PNGs.
const ShotSizes kBitmaps = {{320, 240}};
const ShotSizes kPngs = {{640, 480}, {200, 150}};

std::string PngOf(int index) {
    const auto& [width, height] = kPngs[index];
    return shots::PngFile(shots::MakeShot(width, height, static_cast<unsigned>(kBitmaps.size() + index)));
}

// Which of the stand-in game's shots (its seed) each JPEG in the folder is.
std::map<std::string, unsigned> JpegsBySeed(const std::string& folder) {
    std::map<std::pair<int, int>, unsigned> seeds;
    for (unsigned seed = 0; seed < kBitmaps.size(); ++seed) seeds[kBitmaps[seed]] = seed;
    for (unsigned index = 0; index < kPngs.size(); ++index) seeds[kPngs[index]] = kBitmaps.size() + index;
    std::map<std::string, unsigned> found;
    for (const std::string& name : SortedNames(folder, "*.jpg")) {
        const std::string path = folder + "\\" + name;
        const std::pair<int, int> size = JpegSize(ReadWholeFile(path));
        auto seed = seeds.find(size);
        if (seed == seeds.end()) {
            ADD_FAILURE() << name << " is none of the game's shots";
            continue;
        }
        EXPECT_LT(MeanColourError(path, shots::MakeShot(size.first, size.second, seed->second)), kMaxColourError)
            << name;
        found[name] = seed->second;
    }
    return found;
}

bool NoPngLeft(const std::string& folder) { return SortedNames(folder, "*.png").empty(); }

struct PatchCase {
    const char* name;
    Action action;
};

class WithThePatch : public QuillmereUser, public testing::WithParamInterface<PatchCase> {};

TEST_P(WithThePatch, TheGamesPngsAreHandledAfterItsBitmaps) {
    HWND form = Start(With(GetParam().action, true));
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(WaitForTrayPicture(TrayPicture::Enabled));
    {
        StandInGame game(system.path(), {.shots = kBitmaps, .pngs = kPngs});
        Sleep(kMinimizedPollMs * 3 / 2 + 100);
        ASSERT_TRUE(game.Stop());
    }
    const std::string screenshots = system.file("Screenshots");
    ASSERT_TRUE(WaitUntil([&] { return NoPngLeft(screenshots) && ScreenshotNames(system.path()).empty(); }))
        << "the screenshots were not handled";
    ASSERT_TRUE(WaitForTrayPicture(TrayPicture::Enabled));
    EXPECT_TRUE(MessageBoxes(pid()).empty());

    switch (GetParam().action) {
        case Action::Convert:
            EXPECT_EQ(SortedNames(system.path()),
                      (std::vector<std::string>{"Screenshots", "UnrealTournament.exe", "shot1.jpg"}));
            EXPECT_EQ(JpegsBySeed(system.path()), (std::map<std::string, unsigned>{{"shot1.jpg", 0}}));
            // Numbered in the Screenshots folder itself, in the order listed.
            EXPECT_EQ(JpegsBySeed(screenshots), (std::map<std::string, unsigned>{{"shot1.jpg", 1}, {"shot2.jpg", 2}}));
            break;
        case Action::ConvertMove:
            EXPECT_TRUE(SortedNames(screenshots).empty());
            // The bitmaps first, then the PNGs, in one number sequence.
            EXPECT_EQ(JpegsBySeed(target.path()),
                      (std::map<std::string, unsigned>{{"shot1.jpg", 0}, {"shot2.jpg", 1}, {"shot3.jpg", 2}}));
            break;
        default:
            EXPECT_TRUE(SortedNames(screenshots).empty());
            EXPECT_EQ(SortedNames(target.path()), (std::vector<std::string>{"shot1.bmp", "shot1.png", "shot2.png"}));
            EXPECT_EQ(ReadWholeFile(target.file("shot1.bmp")), shots::BmpFile(shots::MakeShot(320, 240, 0)));
            EXPECT_EQ(ReadWholeFile(target.file("shot1.png")), PngOf(0));
            EXPECT_EQ(ReadWholeFile(target.file("shot2.png")), PngOf(1));
            break;
    }
}

INSTANTIATE_TEST_SUITE_P(Actions, WithThePatch,
                         testing::Values(PatchCase{"ConvertInPlace", Action::Convert},
                                         PatchCase{"ConvertAndMove", Action::ConvertMove},
                                         PatchCase{"MoveUnconverted", Action::Move}),
                         [](const testing::TestParamInfo<PatchCase>& info) { return std::string(info.param.name); });

// The game's last PNG is still being written when its window goes. A writer
// that finishes within the sweep's wait gives a whole JPEG; one that does not
// leaves its PNG where it is, with the message, for the next game's sweep.
class WithThePatchStillWriting : public QuillmereUser {
protected:
    void PlayUntilTheWindowCloses(int holdMs) {
        Start(With(Action::Convert, true));
        ASSERT_TRUE(WaitForTrayPicture(TrayPicture::Enabled));
        game = std::make_unique<StandInGame>(system.path(),
                                             StandInGame::Options{.shots = kBitmaps, .pngs = {kPngs[0]}, .holdLastMs = holdMs});
        Sleep(kMinimizedPollMs * 3 / 2 + 100);
        ASSERT_TRUE(game->CloseWindow());
    }

    const std::string screenshots = system.file("Screenshots");
    std::unique_ptr<StandInGame> game;
};

TEST_F(WithThePatchStillWriting, APngFinishedDuringTheWaitIsConverted) {
    ASSERT_NO_FATAL_FAILURE(PlayUntilTheWindowCloses(1000));
    ASSERT_TRUE(WaitUntil([&] { return NoPngLeft(screenshots); })) << "the PNG was not handled";
    ASSERT_TRUE(WaitForTrayPicture(TrayPicture::Enabled));
    EXPECT_TRUE(MessageBoxes(pid()).empty());
    EXPECT_EQ(JpegsBySeed(screenshots), (std::map<std::string, unsigned>{{"shot1.jpg", 1}}));
    EXPECT_EQ(JpegsBySeed(system.path()), (std::map<std::string, unsigned>{{"shot1.jpg", 0}}));
    EXPECT_TRUE(game->process().WaitForExit());
}

TEST_F(WithThePatchStillWriting, APngStillOpenAfterTheWaitStaysWithTheMessage) {
    ASSERT_NO_FATAL_FAILURE(PlayUntilTheWindowCloses(20000));
    MessageBoxInfo box = WaitForMessageBox(pid(), 15000);
    ASSERT_NE(box.window, nullptr) << "no message";
    EXPECT_EQ(box.caption, kStayedCaption);
    EXPECT_EQ(box.text,
              "1 screenshot could not be converted and stays where it is:\r"
              "Screenshots\\Shot00000.png (still open in another program)\r"
              "The other one was converted.");
    EXPECT_TRUE(game->process().Running()) << "the game finished writing before the message";
    ASSERT_TRUE(AnswerMessageBox(box.window, IDOK));
    EXPECT_EQ(SortedNames(screenshots), std::vector<std::string>{"Shot00000.png"});
    EXPECT_EQ(JpegsBySeed(system.path()), (std::map<std::string, unsigned>{{"shot1.jpg", 0}}));

    // Once the game has finished it, the next game's sweep converts it whole.
    ASSERT_TRUE(game->process().WaitForExit(30000));
    EXPECT_EQ(ReadWholeFile(screenshots + "\\Shot00000.png"), PngOf(0));
    PlayGame(system.path(), {}, kMinimizedPollMs);
    ASSERT_TRUE(WaitUntil([&] { return NoPngLeft(screenshots); })) << "the PNG was not handled";
    EXPECT_TRUE(WaitForTrayPicture(TrayPicture::Enabled));
    EXPECT_TRUE(MessageBoxes(pid()).empty());
    EXPECT_EQ(JpegsBySeed(screenshots), (std::map<std::string, unsigned>{{"shot1.jpg", 1}}));
}

}  // namespace
}  // namespace acceptance
