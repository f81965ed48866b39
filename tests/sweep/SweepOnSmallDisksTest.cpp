// Run by run-on-small-disks.sh, which mounts small file systems of its own
// and names them in QUILLMERE_FULL_DISK, QUILLMERE_OTHER_DISK and
// QUILLMERE_READ_ONLY_DISK.
#include "sweep/SweepFiles.h"

#include "base/ScopedWin.h"
#include "imaging/PictureFiles.h"
#include "tests/support/BmpBuilder.h"
#include "tests/support/TempDir.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

std::string Disk(const char* variable) {
    const char* folder = std::getenv(variable);
    return folder ? folder : "";
}

std::string Small(uint8_t red) {
    return ToString(BuildBmp24(MakeBitmap(8, 8, [&](uint32_t, uint32_t) { return Rgb{red, 1, 2}; })));
}

// Noise does not compress: its JPEG and its copy are each larger than the
// full disk.
std::string Noise() {
    uint32_t state = 12345;
    return ToString(BuildBmp24(MakeBitmap(512, 512, [&](uint32_t, uint32_t) {
        state = state * 1103515245 + 12345;
        return Rgb{uint8_t(state >> 24), uint8_t(state >> 16), uint8_t(state >> 8)};
    })));
}

// The disk fills up at the second screenshot while the later ones would
// still fit: the output side's failure ends the sweep there, the
// screenshots from the failing one on stay as they are, and what workers
// converted ahead of it is dropped, not written.
TEST(SweepOnSmallDisks, FullDiskEndsTheSweepThoughALaterOutputWouldFit) {
    const std::string full = Disk("QUILLMERE_FULL_DISK");
    ASSERT_FALSE(full.empty());
    struct Case {
        bool moving;
        unsigned workers;
    };
    for (const Case c : {Case{false, 1}, Case{false, 4}, Case{true, 1}}) {
        SCOPED_TRACE(std::string(c.moving ? "move" : "convert") + ", " + std::to_string(c.workers) + " at once");
        TempDir game;
        const std::string noise = Noise();
        game.write("shot0000.bmp", Small(1));
        game.write("shot0001.bmp", noise);
        std::vector<Screenshot> screenshots = {{game.path(), L"shot0000.bmp"}, {game.path(), L"shot0001.bmp"}};
        std::vector<std::string> later;
        for (int i = 2; i < 8; ++i) {
            const std::string name = "shot000" + std::to_string(i) + ".bmp";
            later.push_back(Small(static_cast<uint8_t>(i)));
            screenshots.push_back({game.path(), std::wstring(name.begin(), name.end())});
            game.write(name, later.back());
        }
        SweepRun run;
        run.workers = c.workers;

        if (c.moving) {
            EXPECT_THROW(MoveScreenshots(screenshots, full, run), OutputFileError);
        } else {
            EXPECT_THROW(ConvertScreenshots(screenshots, full, 100, run), OutputFileError);
        }

        EXPECT_EQ(run.report.done, 1);
        EXPECT_TRUE(run.report.stayed.empty());
        const std::string output = c.moving ? "shot1.bmp" : "shot1.jpg";
        EXPECT_EQ(SortedNames(full), std::vector<std::string>{output});
        EXPECT_EQ(ReadWholeFile(game.file("shot0001.bmp")), noise);
        for (size_t i = 0; i < later.size(); ++i)
            EXPECT_EQ(ReadWholeFile(game.file("shot000" + std::to_string(i + 2) + ".bmp")), later[i]) << i + 2;
        DeleteFileA((full + "\\" + output).c_str());
    }
}

// On a read-only mount Wine reports a delete done or set and the file
// stays: such a source is undeletable, and its output is taken back, so a
// later sweep adds no second copy.
TEST(SweepOnSmallDisks, SourceThatADeleteReportedGoneButStayedKeepsNoOutput) {
    const std::string readOnly = Disk("QUILLMERE_READ_ONLY_DISK");
    ASSERT_FALSE(readOnly.empty());
    const std::string before = ReadWholeFile(readOnly + "\\shot0000.bmp");
    for (bool moving : {false, true}) {
        TempDir target;
        for (int sweep = 0; sweep < 2; ++sweep) {
            SweepRun run;
            std::vector<Screenshot> screenshots = ListScreenshots(readOnly);
            ASSERT_EQ(screenshots.size(), 2u);
            if (moving) {
                MoveScreenshots(screenshots, target.path(), run);
            } else {
                ConvertScreenshots(screenshots, target.path(), 75, run);
            }
            EXPECT_EQ(run.report.done, 0) << moving;
            ASSERT_EQ(run.report.stayed.size(), 2u) << moving;
            for (const StayedScreenshot& stayed : run.report.stayed) EXPECT_EQ(stayed.cause, StayCause::Undeletable);
            EXPECT_TRUE(SortedNames(target.path()).empty()) << moving;
        }
    }
    EXPECT_EQ(ReadWholeFile(readOnly + "\\shot0000.bmp"), before);
}

struct AcrossVolumesCase {
    const char* name;
    // What another program does to the first screenshot; may hand back a
    // handle that it keeps open.
    std::function<ScopedHandle(const std::string& path)> make;
    bool moved;  // else it stays as undeletable
};

ScopedHandle Opened(const std::string& path, DWORD access, DWORD share) {
    return ScopedHandle(CreateFileA(path.c_str(), access, share, nullptr, OPEN_EXISTING, 0, nullptr));
}

// Onto another volume a move is a copy, flushed, and a delete, numbered on
// after the target's own shots with no number lost to the rename that the
// other volume refuses. A viewer that shares deleting, which a rename on one
// volume takes along, keeps the screenshot here: it ends once, also after
// the viewer has closed.
TEST(SweepOnSmallDisks, MoveOntoAnotherVolumeCopiesAndDeletes) {
    const std::string other = Disk("QUILLMERE_OTHER_DISK");
    ASSERT_FALSE(other.empty());
    const AcrossVolumesCase cases[] = {
        {"Alone", [](const std::string&) { return ScopedHandle(); }, true},
        {"ViewerSharingDelete",
         [](const std::string& path) { return Opened(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE); },
         false},
        {"AttributesOnly",
         [](const std::string& path) {
             return Opened(path, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
         },
         true},
        {"ReadOnly",
         [](const std::string& path) {
             SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY);
             return ScopedHandle();
         },
         false},
    };
    for (const AcrossVolumesCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir game;
        const std::string target = other + "\\" + c.name;
        ASSERT_TRUE(CreateDirectoryA(target.c_str(), nullptr));
        WriteWholeFile(target + "\\shot1.bmp", "the player's");
        const std::string first = Small(10), second = Small(20);
        game.write("shot0000.bmp", first);
        game.write("shot0001.bmp", second);
        ScopedHandle holder = c.make(game.file("shot0000.bmp"));
        const std::vector<Screenshot> screenshots = {{game.path(), L"shot0000.bmp"}, {game.path(), L"shot0001.bmp"}};
        SweepRun run;

        MoveScreenshots(screenshots, target, run);
        holder.reset();

        EXPECT_EQ(run.report.done, c.moved ? 2 : 1);
        ASSERT_EQ(run.report.stayed.size(), c.moved ? 0u : 1u);
        if (!c.moved) {
            EXPECT_EQ(run.report.stayed[0].cause, StayCause::Undeletable);
        }
        EXPECT_EQ(SortedNames(game.path()),
                  c.moved ? std::vector<std::string>{} : std::vector<std::string>{"shot0000.bmp"});
        if (!c.moved) {
            EXPECT_EQ(ReadWholeFile(game.file("shot0000.bmp")), first);
        }
        const std::vector<std::string> outputs =
            c.moved ? std::vector<std::string>{"shot1.bmp", "shot2.bmp", "shot3.bmp"}
                    : std::vector<std::string>{"shot1.bmp", "shot2.bmp"};
        EXPECT_EQ(SortedNames(target), outputs);
        EXPECT_EQ(ReadWholeFile(target + "\\shot1.bmp"), "the player's");
        EXPECT_EQ(ReadWholeFile(target + "\\" + outputs.back()), second);
        if (c.moved) {
            EXPECT_EQ(ReadWholeFile(target + "\\shot2.bmp"), first);
        }
        SetFileAttributesA(game.file("shot0000.bmp").c_str(), FILE_ATTRIBUTE_NORMAL);
        RemoveTree(target);
    }
}

}  // namespace
