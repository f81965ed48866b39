/*
 * Checks the free function NextShotFileName against real folders: the result is the full path of
 * the shot number after the highest one that counts for the given extension. The named cases of
 * the table fill a TempDir with files and compare one result each; the plain tests change a folder
 * between calls, or pass an unusual path or number. Results are compared as whole strings, so
 * separators and letter case matter too.
 */
#include "sweep/ShotNames.h"

#include "tests/support/TempDir.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

struct NumberingCase {
    // Becomes the end of the gtest name, so it must be unique in the table and hold only letters,
    // digits or underscores.
    const char* name;
    std::vector<std::string> names;
    std::string extension;
    std::string expected;
};

class NextShotFileNameTest : public testing::TestWithParam<NumberingCase> {};

TEST_P(NextShotFileNameTest, ContinuesTheFoldersNumbering) {
    TempDir dir;
    for (const std::string& name : GetParam().names) dir.write(name, "x");
    EXPECT_EQ(NextShotFileName(dir.path(), GetParam().extension), dir.file(GetParam().expected));
}

// Leading zeros rule a name out: beside shot3.bmp, shot0004.bmp is passed over and shot4.bmp comes
// next. Letter case does not: .JPG finds shot7.jpg, and the result takes the extension as asked,
// shot8.JPG.
INSTANTIATE_TEST_SUITE_P(
    Folders, NextShotFileNameTest,
    testing::Values(
        NumberingCase{"EmptyFolderGivesOne", {}, ".jpg", "shot1.jpg"},
        NumberingCase{"OneAboveTheHighest", {"shot1.jpg", "shot2.jpg", "shot10.jpg"}, ".jpg", "shot11.jpg"},
        NumberingCase{"LeadingZerosDoNotCount", {"shot0001.jpg", "shot0002.jpg"}, ".jpg", "shot1.jpg"},
        NumberingCase{"CanonicalNumbersCountBesideOthers", {"shot0001.jpg", "shot7.jpg"}, ".jpg", "shot8.jpg"},
        NumberingCase{"AnyCaseCounts", {"SHOT5.JPG"}, ".jpg", "shot6.jpg"},
        NumberingCase{"NoNumberABlankASignOrZeroDoesNotCount",
                      {"shot.jpg", "shotgun.jpg", "shot 3.jpg", "shot+4.jpg", "shot-9.jpg", "shot0.jpg"},
                      ".jpg",
                      "shot1.jpg"},
        NumberingCase{"ADoubleExtensionDoesNotCount", {"shot12.jpg.jpg"}, ".jpg", "shot1.jpg"},
        NumberingCase{"GapsBelowStay", {"shot500.jpg"}, ".jpg", "shot501.jpg"},
        NumberingCase{"DollarHexCountsAsItsValue", {"shot$A.jpg"}, ".jpg", "shot11.jpg"},
        NumberingCase{"DollarHexDigitsAreReadInHex", {"shot$64.jpg"}, ".jpg", "shot101.jpg"},
        NumberingCase{"ZeroXHexDoesNotCount", {"shot0x64.jpg"}, ".jpg", "shot1.jpg"},
        NumberingCase{"PastTheLargestNumberDoesNotCount", {"shot2147483648.jpg"}, ".jpg", "shot1.jpg"},
        NumberingCase{"BitmapsCountForBitmaps", {"shot3.bmp", "shot0004.bmp"}, ".bmp", "shot4.bmp"},
        NumberingCase{"OtherExtensionsDoNotCount", {"shot9.bmp", "shot2.jpg"}, ".jpg", "shot3.jpg"},
        NumberingCase{"TheGamesOwnNamesDoNotCount", {"shot0001.bmp", "shot0002.bmp"}, ".bmp", "shot1.bmp"},
        NumberingCase{"TheExtensionKeepsItsCase", {"shot7.jpg"}, ".JPG", "shot8.JPG"}),
    [](const testing::TestParamInfo<NumberingCase>& info) { return info.param.name; });

// One folder grows through the test, from 99 to 150 to 200. As the numbers rise, each expected
// name can come only from the entry just added.
TEST(NextShotFileName, CountsFoldersAndHiddenAndReadOnlyEntries) {
    TempDir dir;
    CreateDirectoryA(dir.file("shot99.jpg").c_str(), nullptr);
    EXPECT_EQ(NextShotFileName(dir.path(), ".jpg"), dir.file("shot100.jpg"));

    dir.write("shot150.jpg", "x");
    SetFileAttributesA(dir.file("shot150.jpg").c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
    EXPECT_EQ(NextShotFileName(dir.path(), ".jpg"), dir.file("shot151.jpg"));

    dir.write("shot200.jpg", "x");
    SetFileAttributesA(dir.file("shot200.jpg").c_str(), FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(NextShotFileName(dir.path(), ".jpg"), dir.file("shot201.jpg"));
}

TEST(NextShotFileName, KeepsATrailingSeparatorAndTheFileSystemTakesIt) {
    TempDir dir;
    dir.write("shot4.jpg", "x");
    // The path given ends in a separator and the function adds another. Writing through the result
    // shows that the file still lands in the folder itself.
    std::string next = NextShotFileName(dir.path() + "\\", ".jpg");
    EXPECT_EQ(next, dir.path() + "\\\\shot5.jpg");
    WriteWholeFile(next, "x");
    EXPECT_TRUE(FileExists(dir.file("shot5.jpg")));
}

TEST(NextShotFileName, MissingFolderGivesNumberOne) {
    TempDir dir;
    // A folder that is not there is treated like an empty one, not as an error.
    EXPECT_EQ(NextShotFileName(dir.file("absent"), ".bmp"), dir.file("absent") + "\\shot1.bmp");
}

TEST(NextShotFileName, RefusesToGoPastTheLargestNumber) {
    TempDir dir;
    dir.write("shot2147483647.jpg", "x");
    // Unlike 2147483648, which the table shows passed over, 2147483647 counts; the number after it
    // exceeds the signed 32-bit range, so an exception comes in place of a name.
    EXPECT_THROW(NextShotFileName(dir.path(), ".jpg"), std::runtime_error);
}

// No numbering kept between calls: a file another program wrote, or took
// away, between two calls is seen by the second.
TEST(NextShotFileName, EachCallScansAfresh) {
    TempDir dir;
    EXPECT_EQ(NextShotFileName(dir.path(), ".jpg"), dir.file("shot1.jpg"));
    dir.write("shot7.jpg", "x");
    EXPECT_EQ(NextShotFileName(dir.path(), ".jpg"), dir.file("shot8.jpg"));
    // Asserted, since with the file still there the last check would fail for the wrong reason.
    ASSERT_TRUE(DeleteFileA(dir.file("shot7.jpg").c_str()));
    EXPECT_EQ(NextShotFileName(dir.path(), ".jpg"), dir.file("shot1.jpg"));
}

}  // namespace
