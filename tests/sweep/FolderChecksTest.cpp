#include "base/ScopedWin.h"
#include "sweep/FolderChecks.h"
#include "tests/support/TempDir.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

// A failure names the cause found.
void PrintTo(InvalidFolder invalid, std::ostream* out) {
    constexpr const char* kNames[] = {"None", "GameFolder", "GameFolderTooLong", "TargetFolder",
                                      "TargetFolderTooLong", "TargetIsGameFolder", "TargetIsScreenshotsFolder"};
    *out << kNames[static_cast<int>(invalid)];
}

namespace {

// The drive letter that mapped-drive.sh maps onto C:\users before this suite
// (a ctest fixture), and C:\ as a path through Wine's Z:.
struct MappedDrive {
    std::string letter;    // "M:\\"
    std::string mapsOnto;  // "C:\\users\\"
    std::string cDrive;    // "Z:\\...\\drive_c\\"
    std::string skipped;
};

std::string IniValue(const char* ini, const char* section, const char* key) {
    char text[MAX_PATH] = "";
    GetPrivateProfileStringA(section, key, "", text, sizeof text, ini);
    return text;
}

MappedDrive ReadMappedDrive() {
    if (GetFileAttributesA(QUILLMERE_MAPPED_DRIVE_INI) == INVALID_FILE_ATTRIBUTES) {
        MappedDrive none;
        none.skipped = "no drive is mapped: run the suite through ctest";
        return none;
    }
    auto value = [](const char* key) { return IniValue(QUILLMERE_MAPPED_DRIVE_INI, "Drive", key); };
    return {value("Letter"), value("MapsOnto"), value("CDrive"), value("Skipped")};
}

// The folder under which disks-without-serial.sh mounts Games, Shots and
// games before this suite (a ctest fixture), or why it did not.
struct DisksWithoutSerial {
    std::string folder;
    std::string skipped;
};

DisksWithoutSerial ReadDisksWithoutSerial() {
    if (GetFileAttributesA(QUILLMERE_DISKS_WITHOUT_SERIAL_INI) == INVALID_FILE_ATTRIBUTES)
        return {"", "no disks are mounted: run the suite through ctest"};
    auto value = [](const char* key) { return IniValue(QUILLMERE_DISKS_WITHOUT_SERIAL_INI, "Disks", key); };
    return {value("Folder"), value("Skipped")};
}

struct VolumeAndIndex {
    DWORD volume;
    ULONGLONG index;

    bool operator==(const VolumeAndIndex&) const = default;
};

void PrintTo(const VolumeAndIndex& identity, std::ostream* out) {
    *out << "volume " << identity.volume << ", index " << identity.index;
}

ScopedHandle OpenFolder(const std::string& folder) {
    return ScopedHandle(CreateFileA(folder.c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

// What GetFileInformationByHandle tells of a folder: on these disks, not
// enough to know it by.
VolumeAndIndex VolumeAndIndexOf(const std::string& folder) {
    ScopedHandle handle = OpenFolder(folder);
    BY_HANDLE_FILE_INFORMATION information{};
    if (!handle || !GetFileInformationByHandle(handle.get(), &information))
        ADD_FAILURE() << folder << " cannot be opened";
    return {information.dwVolumeSerialNumber,
            (ULONGLONG{information.nFileIndexHigh} << 32) | information.nFileIndexLow};
}

std::string UpperCase(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string ShortPath(const std::string& path) {
    char shortPath[MAX_PATH] = "";
    DWORD length = GetShortPathNameA(path.c_str(), shortPath, MAX_PATH);
    return length && length < MAX_PATH ? std::string(shortPath, length) : std::string();
}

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
    const std::string absentTooLong = fits + "\\absent", pastMaxPath = absentTooLong + std::string(20, 'x');
    ASSERT_EQ(pastMaxPath.size(), 267u);
    // The game's own file, 21 characters with its separator, does not fit
    // within 259 characters after it.
    TempDir longBase;
    const std::string longGame = FolderOfLength(longBase, 240);
    WriteWholeFile(longGame + "\\UnrealTournament.exe", "MZ");
    const std::string screenshots = game.subfolder("Screenshots");

    const FolderNeeds both{.gameFolder = true, .targetFolder = true}, gameOnly{.gameFolder = true};
    struct Case {
        SweepAction action;
        FolderNeeds checked;
        std::string gameFolder, targetFolder;
        InvalidFolder expected;
    };
    const Case cases[] = {
        {SweepAction::MoveUnconverted, both, game.path(), target.path(), InvalidFolder::None},
        {SweepAction::MoveUnconverted, both, game.path(), game.path(), InvalidFolder::TargetIsGameFolder},
        {SweepAction::MoveUnconverted, both, game.path(), upperCase + "\\", InvalidFolder::TargetIsGameFolder},
        {SweepAction::MoveUnconverted, both, game.path() + "\\", game.path() + "/", InvalidFolder::TargetIsGameFolder},
        {SweepAction::ConvertAndMove, both, game.path(), upperCase, InvalidFolder::None},
        {SweepAction::ConvertInPlace, gameOnly, game.path(), game.path(), InvalidFolder::None},
        {SweepAction::MoveUnconverted, both, game.path(), screenshots, InvalidFolder::TargetIsScreenshotsFolder},
        {SweepAction::ConvertAndMove, both, game.path(), screenshots, InvalidFolder::None},
        {SweepAction::MoveUnconverted, both, game.path(), fits, InvalidFolder::None},
        {SweepAction::MoveUnconverted, both, game.path(), tooLong, InvalidFolder::TargetFolderTooLong},
        {SweepAction::ConvertAndMove, both, game.path(), tooLong, InvalidFolder::TargetFolderTooLong},
        // Not there: the folder's own message, however long; past MAX_PATH
        // nothing can look, and the length alone is what is certain.
        {SweepAction::MoveUnconverted, both, game.path(), absentTooLong, InvalidFolder::TargetFolder},
        {SweepAction::MoveUnconverted, both, game.path(), pastMaxPath, InvalidFolder::TargetFolderTooLong},
        {SweepAction::ConvertInPlace, gameOnly, longGame, target.path(), InvalidFolder::GameFolderTooLong},
        {SweepAction::ConvertInPlace, gameOnly, absentTooLong, target.path(), InvalidFolder::GameFolder},
        {SweepAction::MoveUnconverted, both, pastMaxPath, target.path(), InvalidFolder::GameFolderTooLong},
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

// Every path that leads to the game folder is the game folder: moving
// unconverted into it, or into its Screenshots folder, is refused, also with
// the game folder itself spelt another way; converting into either is not.
TEST(FindInvalidFolder, KnowsTheGameFolderHoweverItIsSpelt) {
    const MappedDrive drive = ReadMappedDrive();
    if (!drive.skipped.empty()) GTEST_SKIP() << drive.skipped;
    TempDir base;
    // A long name, so that the path has an 8.3 short form of its own.
    const std::string game = base.subfolder("Unreal Tournament") + "\\System";
    CreateDirectoryA(game.c_str(), nullptr);
    WriteWholeFile(game + "\\UnrealTournament.exe", "MZ");
    CreateDirectoryA((game + "\\Screenshots").c_str(), nullptr);
    ASSERT_EQ(UpperCase(game.substr(0, drive.mapsOnto.size())), UpperCase(drive.mapsOnto));
    std::string forwardSlashes = game;
    std::replace(forwardSlashes.begin(), forwardSlashes.end(), '\\', '/');
    const std::vector<std::string> spellings = {
        game,
        UpperCase(game) + "\\",
        forwardSlashes,
        game + "\\.",
        game + "\\..\\System",
        ShortPath(game),
        drive.letter + game.substr(drive.mapsOnto.size()),
        drive.cDrive + game.substr(3),
    };
    ASSERT_NE(UpperCase(ShortPath(game)), UpperCase(game));

    const FolderNeeds both{.gameFolder = true, .targetFolder = true};
    for (const std::string& spelling : spellings) {
        SCOPED_TRACE(spelling);
        ASSERT_TRUE(IsValidTargetFolder(spelling));
        ASSERT_TRUE(IsValidGameFolder(spelling));
        const std::string screenshots = spelling + "\\Screenshots";
        EXPECT_EQ(FindInvalidFolder(SweepAction::MoveUnconverted, both, game, spelling),
                  InvalidFolder::TargetIsGameFolder);
        EXPECT_EQ(FindInvalidFolder(SweepAction::MoveUnconverted, both, spelling, game),
                  InvalidFolder::TargetIsGameFolder);
        EXPECT_EQ(FindInvalidFolder(SweepAction::MoveUnconverted, both, game, screenshots),
                  InvalidFolder::TargetIsScreenshotsFolder);
        EXPECT_EQ(FindInvalidFolder(SweepAction::MoveUnconverted, both, spelling, game + "\\Screenshots"),
                  InvalidFolder::TargetIsScreenshotsFolder);
        EXPECT_EQ(FindInvalidFolder(SweepAction::ConvertAndMove, both, game, spelling), InvalidFolder::None);
        EXPECT_EQ(FindInvalidFolder(SweepAction::ConvertAndMove, both, game, screenshots), InvalidFolder::None);
    }
}

// Names that a language's rules take for one another are different folders
// to the file system: a target beside the game folder, or inside another
// folder of such a name, is valid for moving unconverted.
TEST(FindInvalidFolder, TellsApartFoldersWhoseNamesOnlyALanguageTakesForOne) {
    struct Pair {
        const char* game;
        const char* target;
    };
    // In the ANSI code page of the tests' Wine prefix, Windows-1252.
    ASSERT_EQ(GetACP(), 1252u);
    const Pair pairs[] = {{"Stra\xDF" "e", "Strasse"}, {"\xC6ther", "AEther"}, {"Soft\xADHyphen", "SoftHyphen"}};
    const FolderNeeds both{.gameFolder = true, .targetFolder = true};
    for (const Pair& pair : pairs) {
        SCOPED_TRACE(pair.target);
        TempDir base;
        const std::string game = base.subfolder(pair.game), target = base.subfolder(pair.target);
        WriteWholeFile(game + "\\UnrealTournament.exe", "MZ");
        const std::string otherScreenshots = base.subfolder(std::string(pair.target) + "\\Screenshots");
        ASSERT_EQ(SortedNames(base.path()).size(), 2u) << "the file system took the names for one";
        EXPECT_EQ(FindInvalidFolder(SweepAction::MoveUnconverted, both, game, target), InvalidFolder::None);
        // With no Screenshots folder of its own, the game folder's is
        // compared by its path, and it is not created.
        EXPECT_EQ(FindInvalidFolder(SweepAction::MoveUnconverted, both, game, otherScreenshots), InvalidFolder::None);
        EXPECT_FALSE(FileExists(game + "\\Screenshots"));
    }
}

// Under Wine, a folder on a file system that is not a drive letter's root has
// volume serial 0 and its inode number as its index, so folders on two such
// disks can agree in both. They are still two folders: moving unconverted
// from one to the other is valid, also between disks whose names differ in
// case alone. The game's own folders, reached any way, are still refused.
TEST(FindInvalidFolder, TellsApartFoldersOnDisksWithoutASerial) {
    const DisksWithoutSerial disks = ReadDisksWithoutSerial();
    if (!disks.skipped.empty()) GTEST_SKIP() << disks.skipped;
    const std::string game = disks.folder + "\\Games\\System", screenshots = game + "\\Screenshots";
    ASSERT_TRUE(IsValidGameFolder(game));
    for (const char* folder : {"\\System", "\\System\\Screenshots"}) {
        SCOPED_TRACE(folder);
        const VolumeAndIndex gameDisks = VolumeAndIndexOf(disks.folder + "\\Games" + folder);
        ASSERT_EQ(gameDisks.volume, 0u);
        ASSERT_EQ(VolumeAndIndexOf(disks.folder + "\\Shots" + folder), gameDisks);
        ASSERT_EQ(VolumeAndIndexOf(disks.folder + "\\games" + folder), gameDisks);
    }
    std::string forwardSlashes = screenshots;
    std::replace(forwardSlashes.begin(), forwardSlashes.end(), '\\', '/');

    struct Case {
        std::string targetFolder;
        InvalidFolder expected;
    };
    const Case cases[] = {
        {disks.folder + "\\Shots\\System", InvalidFolder::None},
        {disks.folder + "\\Shots\\System\\Screenshots", InvalidFolder::None},
        {disks.folder + "\\games\\System", InvalidFolder::None},
        {disks.folder + "\\games\\System\\Screenshots", InvalidFolder::None},
        {game, InvalidFolder::TargetIsGameFolder},
        {disks.folder + "\\Games\\SYSTEM\\", InvalidFolder::TargetIsGameFolder},
        {game + "\\..\\System\\.", InvalidFolder::TargetIsGameFolder},
        {disks.folder + "\\alias\\System", InvalidFolder::TargetIsGameFolder},
        {screenshots, InvalidFolder::TargetIsScreenshotsFolder},
        {forwardSlashes, InvalidFolder::TargetIsScreenshotsFolder},
        {disks.folder + "\\alias\\System\\screenshots", InvalidFolder::TargetIsScreenshotsFolder},
    };
    const FolderNeeds both{.gameFolder = true, .targetFolder = true};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.targetFolder);
        EXPECT_EQ(FindInvalidFolder(SweepAction::MoveUnconverted, both, game, c.targetFolder), c.expected);
    }
    EXPECT_EQ(FindInvalidFolder(SweepAction::MoveUnconverted, both, disks.folder + "\\alias\\System", game),
              InvalidFolder::TargetIsGameFolder);
    EXPECT_EQ(FindInvalidFolder(SweepAction::MoveUnconverted, both, disks.folder + "\\alias\\System",
                                disks.folder + "\\Shots\\System"),
              InvalidFolder::None);
}

// A folder that cannot be opened is compared by its name, and names are
// looked up without regard to case. Run by sweep.FolderChecksWithoutRootPowers
// (run-without-root-powers.sh), which makes the folders: root opens any.
TEST(FindInvalidFolder, ComparesFoldersItCannotOpenByTheirNames) {
    const char* refused = std::getenv("QUILLMERE_REFUSED_FOLDERS");
    if (!refused) GTEST_SKIP() << "no folders that cannot be opened: run by sweep.FolderChecksWithoutRootPowers";
    const std::string game = std::string(refused) + "\\Game";
    ASSERT_TRUE(IsValidGameFolder(game));
    ASSERT_TRUE(OpenFolder(game));
    for (const char* name : {"\\Screenshots", "\\SCREENSHOTS", "\\Shots"}) {
        ASSERT_TRUE(IsValidTargetFolder(game + name)) << name;
        ASSERT_FALSE(OpenFolder(game + name)) << name << " opens: this process may open any folder";
    }

    const FolderNeeds both{.gameFolder = true, .targetFolder = true};
    EXPECT_EQ(FindInvalidFolder(SweepAction::MoveUnconverted, both, game, game + "\\Screenshots\\"),
              InvalidFolder::TargetIsScreenshotsFolder);
    EXPECT_EQ(FindInvalidFolder(SweepAction::MoveUnconverted, both, game, game + "\\SCREENSHOTS"),
              InvalidFolder::TargetIsScreenshotsFolder);
    EXPECT_EQ(FindInvalidFolder(SweepAction::MoveUnconverted, both, game, game + "\\Shots"), InvalidFolder::None);
}

}  // namespace
