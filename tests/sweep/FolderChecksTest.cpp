#include "sweep/FolderChecks.h"
#include "tests/support/TempDir.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(GameFolderCheck, NeedsTheGamesExecutableAsAFile) {
    TempDir dir;
    EXPECT_FALSE(IsValidGameFolder(dir.path()));
    EXPECT_FALSE(IsValidGameFolder(""));

    dir.subfolder("UnrealTournament.exe");
    EXPECT_FALSE(IsValidGameFolder(dir.path())) << "a folder of that name is not the game";

    TempDir game;
    game.write("unrealtournament.EXE", "");
    EXPECT_TRUE(IsValidGameFolder(game.path()));
    EXPECT_TRUE(IsValidGameFolder(game.path() + "\\")) << "a trailing separator still names the folder";
    EXPECT_FALSE(IsValidGameFolder(game.file("absent")));
}

TEST(TargetFolderCheck, NeedsAnExistingFolder) {
    TempDir dir;
    dir.write("file.txt", "x");
    EXPECT_TRUE(IsValidTargetFolder(dir.path()));
    EXPECT_FALSE(IsValidTargetFolder(dir.file("file.txt")));
    EXPECT_FALSE(IsValidTargetFolder(dir.file("absent")));
    EXPECT_FALSE(IsValidTargetFolder(""));
}

// The rule the sweep, the close request and the exit share. Folders are made
// for real; the checked folders are as each caller passes them.
TEST(FindInvalidFolder, TellsWhichFolderTheActionCannotUse) {
    TempDir game, target, deep;
    game.write("UnrealTournament.exe", "MZ");
    std::string upperCase = game.path();
    for (char& c : upperCase) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // A target folder with room for "\\shot2147483647.bmp" within 259
    // characters, and one a character longer.
    const std::string fits = FolderOfLength(deep, 240), tooLong = FolderOfLength(deep, 241);
    ASSERT_EQ(fits.size(), 240u);
    ASSERT_EQ(tooLong.size(), 241u);

    const FolderNeeds both{.gameFolder = true, .targetFolder = true}, gameOnly{.gameFolder = true};
    struct Case {
        SweepAction action;
        FolderNeeds checked;
        std::string gameFolder, targetFolder;
        InvalidFolder expected;
    };
    const Case cases[] = {
        {SweepAction::MoveUnconverted, both, game.path(), target.path(), InvalidFolder::None},
        {SweepAction::MoveUnconverted, both, game.path(), game.path(), InvalidFolder::TargetFolder},
        {SweepAction::MoveUnconverted, both, game.path(), upperCase + "\\", InvalidFolder::TargetFolder},
        {SweepAction::MoveUnconverted, both, game.path() + "\\", game.path() + "/", InvalidFolder::TargetFolder},
        {SweepAction::ConvertAndMove, both, game.path(), upperCase, InvalidFolder::None},
        {SweepAction::ConvertInPlace, gameOnly, game.path(), game.path(), InvalidFolder::None},
        {SweepAction::MoveUnconverted, both, game.path(), fits, InvalidFolder::None},
        {SweepAction::MoveUnconverted, both, game.path(), tooLong, InvalidFolder::TargetFolder},
        {SweepAction::ConvertAndMove, both, game.path(), tooLong, InvalidFolder::TargetFolder},
        // Convert in place writes nothing there, and does not look at it.
        {SweepAction::ConvertInPlace, gameOnly, game.path(), tooLong, InvalidFolder::None},
        {SweepAction::ConvertInPlace, gameOnly, target.path(), tooLong, InvalidFolder::GameFolder},
        {SweepAction::MoveUnconverted, both, target.path(), target.file("absent"), InvalidFolder::GameFolder},
        {SweepAction::MoveUnconverted, both, game.path(), target.file("absent"), InvalidFolder::TargetFolder},
        // The close request asks for the game folder whatever the action.
        {SweepAction::NoneChosen, gameOnly, target.path(), target.path(), InvalidFolder::GameFolder},
        {SweepAction::NoneChosen, {}, target.path(), target.path(), InvalidFolder::None},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(FindInvalidFolder(c.action, c.checked, c.gameFolder, c.targetFolder), c.expected) << "case " << i;
    }
}

}  // namespace
