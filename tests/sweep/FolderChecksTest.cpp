#include "sweep/FolderChecks.h"
#include "tests/support/TempDir.h"

#include <windows.h>

#include <gtest/gtest.h>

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

}  // namespace
