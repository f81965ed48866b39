/*
 * Checks on real temporary folders which name TFrmQuillmere::NextShotFileName gives next: "shot",
 * a number one above the highest that counts for the asked extension, and that extension as given.
 * A table of folder contents settles which names count; the tests after it cover folders and files
 * with attributes, path joining, a missing folder, the largest number and repeated calls. Each
 * test has a TempDir of its own, so no entry of one case is counted in another.
 */
#include "tests/support/TempDir.h"
#include "ui/FrmQuillmere.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

struct NumberingCase {
    std::vector<std::string> names;
    std::string extension;
    std::string expected;
};

class NextShotFileNameTest : public testing::TestWithParam<NumberingCase> {};

TEST_P(NextShotFileNameTest, ContinuesTheFoldersNumbering) {
    TempDir dir;
    for (const std::string& name : GetParam().names) dir.write(name, "x");
    EXPECT_EQ(TFrmQuillmere::NextShotFileName(dir.path(), GetParam().extension), dir.file(GetParam().expected));
}

// The cases carry no names, so gtest tells them by position. Digits after $ are read as hex: $A is
// 10 and gives shot11, $64 is 100 and gives shot101. 2147483648, one past the largest signed
// 32-bit number, is passed over, so numbering starts at 1.
INSTANTIATE_TEST_SUITE_P(
    Table, NextShotFileNameTest,
    testing::Values(
        NumberingCase{{}, ".jpg", "shot1.jpg"},
        NumberingCase{{"shot1.jpg", "shot2.jpg", "shot10.jpg"}, ".jpg", "shot11.jpg"},
        NumberingCase{{"shot0001.jpg", "shot0002.jpg"}, ".jpg", "shot1.jpg"},
        NumberingCase{{"shot0001.jpg", "shot7.jpg"}, ".jpg", "shot8.jpg"},
        NumberingCase{{"SHOT5.JPG"}, ".jpg", "shot6.jpg"},
        NumberingCase{{"shot.jpg", "shotgun.jpg", "shot 3.jpg", "shot+4.jpg", "shot-9.jpg", "shot0.jpg"}, ".jpg",
                      "shot1.jpg"},
        NumberingCase{{"shot12.jpg.jpg"}, ".jpg", "shot1.jpg"},
        NumberingCase{{"shot500.jpg"}, ".jpg", "shot501.jpg"},
        NumberingCase{{"shot$A.jpg"}, ".jpg", "shot11.jpg"},
        NumberingCase{{"shot$64.jpg"}, ".jpg", "shot101.jpg"},
        NumberingCase{{"shot0x64.jpg"}, ".jpg", "shot1.jpg"},
        NumberingCase{{"shot2147483648.jpg"}, ".jpg", "shot1.jpg"},
        NumberingCase{{"shot3.bmp", "shot0004.bmp"}, ".bmp", "shot4.bmp"},
        NumberingCase{{"shot9.bmp", "shot2.jpg"}, ".jpg", "shot3.jpg"},
        NumberingCase{{"shot0001.bmp", "shot0002.bmp"}, ".bmp", "shot1.bmp"},
        NumberingCase{{"shot7.jpg"}, ".JPG", "shot8.JPG"}));

// Each new entry has a higher number than the last, so an uncounted one shows: were the hidden
// shot150.jpg passed over, the answer would stay shot100.jpg.
TEST(NextShotFileName, CountsFoldersAndHiddenAndReadOnlyEntries) {
    TempDir dir;
    CreateDirectoryA(dir.file("shot99.jpg").c_str(), nullptr);
    EXPECT_EQ(TFrmQuillmere::NextShotFileName(dir.path(), ".jpg"), dir.file("shot100.jpg"));

    dir.write("shot150.jpg", "x");
    SetFileAttributesA(dir.file("shot150.jpg").c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
    EXPECT_EQ(TFrmQuillmere::NextShotFileName(dir.path(), ".jpg"), dir.file("shot151.jpg"));

    dir.write("shot200.jpg", "x");
    SetFileAttributesA(dir.file("shot200.jpg").c_str(), FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(TFrmQuillmere::NextShotFileName(dir.path(), ".jpg"), dir.file("shot201.jpg"));
}

TEST(NextShotFileName, KeepsATrailingSeparatorAndTheFileSystemTakesIt) {
    TempDir dir;
    dir.write("shot4.jpg", "x");
    std::string next = TFrmQuillmere::NextShotFileName(dir.path() + "\\", ".jpg");
    // A separator is added even after one that is there; Windows takes the doubled one as one.
    EXPECT_EQ(next, dir.path() + "\\\\shot5.jpg");
    WriteWholeFile(next, "x");
    EXPECT_TRUE(FileExists(dir.file("shot5.jpg")));
}

TEST(NextShotFileName, MissingFolderGivesNumberOne) {
    TempDir dir;
    EXPECT_EQ(TFrmQuillmere::NextShotFileName(dir.file("absent"), ".bmp"), dir.file("absent") + "\\shot1.bmp");
}

TEST(NextShotFileName, RefusesToGoPastTheLargestNumber) {
    TempDir dir;
    // This number still counts, and one more would not fit a signed 32-bit integer, so the call
    // must throw.
    dir.write("shot2147483647.jpg", "x");
    EXPECT_THROW(TFrmQuillmere::NextShotFileName(dir.path(), ".jpg"), std::runtime_error);
}

// No numbering kept between calls: a file another program wrote, or took
// away, between two calls is seen by the second.
TEST(NextShotFileName, EachCallScansAfresh) {
    TempDir dir;
    EXPECT_EQ(TFrmQuillmere::NextShotFileName(dir.path(), ".jpg"), dir.file("shot1.jpg"));
    dir.write("shot7.jpg", "x");
    EXPECT_EQ(TFrmQuillmere::NextShotFileName(dir.path(), ".jpg"), dir.file("shot8.jpg"));
    ASSERT_TRUE(DeleteFileA(dir.file("shot7.jpg").c_str()));
    EXPECT_EQ(TFrmQuillmere::NextShotFileName(dir.path(), ".jpg"), dir.file("shot1.jpg"));
}

}  // namespace
