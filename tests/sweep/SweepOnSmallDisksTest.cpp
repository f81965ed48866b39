// Run by run-on-small-disks.sh, which mounts small file systems of its own
// and names them in QUILLMERE_FULL_DISK, QUILLMERE_OTHER_DISK and
// QUILLMERE_READ_ONLY_DISK.
#include "sweep/SweepFiles.h"

#include "base/ScopedWin.h"
#include "imaging/PictureFiles.h"
#include "tests/support/BmpBuilder.h"
#include "tests/support/ImportPatch.h"
#include "tests/support/PngBuilder.h"
#include "tests/support/TempDir.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <ostream>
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

// The times of a file that the sweep carries over.
struct StoredTimes {
    FILETIME creation;
    FILETIME lastWrite;
};

bool operator==(const StoredTimes& a, const StoredTimes& b) {
    return CompareFileTime(&a.creation, &b.creation) == 0 && CompareFileTime(&a.lastWrite, &b.lastWrite) == 0;
}

std::string Written(const FILETIME& time) {
    SYSTEMTIME at{};
    FileTimeToSystemTime(&time, &at);
    char text[32];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u.%03u", at.wYear, at.wMonth, at.wDay, at.wHour,
                  at.wMinute, at.wSecond, at.wMilliseconds);
    return text;
}

void PrintTo(const StoredTimes& times, std::ostream* out) {
    *out << "created " << Written(times.creation) << ", last written " << Written(times.lastWrite);
}

// Zero times when the file cannot be opened for its attributes.
StoredTimes StoredTimesOf(const std::string& path) {
    StoredTimes times{};
    ScopedHandle file(Opened(path, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE));
    if (file) GetFileTime(file.get(), &times.creation, nullptr, &times.lastWrite);
    return times;
}

FILETIME Noon2001(int day) {
    SYSTEMTIME first{2001, 1, 1, 1, 12, 0, 0, 0};
    FILETIME time;
    SystemTimeToFileTime(&first, &time);
    ULARGE_INTEGER ticks{{time.dwLowDateTime, time.dwHighDateTime}};
    ticks.QuadPart += static_cast<ULONGLONG>(day - 1) * 24 * 3600 * 10000000;
    return {ticks.LowPart, ticks.HighPart};
}

// Dates a screenshot as taken long ago, so that no output written today has
// its times by chance: created on that day of 2001 at noon, last written a
// year later. Returns the times as the file system keeps them.
StoredTimes DateLongAgo(const std::string& path, int dayOf2001) {
    const FILETIME creation = Noon2001(dayOf2001), lastWrite = Noon2001(dayOf2001 + 365);
    ScopedHandle file(Opened(path, FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ));
    if (file) SetFileTime(file.get(), &creation, nullptr, &lastWrite);
    return StoredTimesOf(path);
}

// Where the outputs of one case go.
enum class Destination { InPlace, SameVolume, OtherVolume };

struct TimesCase {
    const char* name;
    bool moving;
    Destination destination;
    const char* bitmapOutput;
    const char* pngOutput;
};

// Neither kind of screenshot records when it was taken, so each output has
// its screenshot's last-write and creation times, whatever the action and
// however it got there: written as a JPEG, renamed on its own volume, copied
// onto another. Wine 8 keeps no creation time on ext4 or tmpfs: it gives the
// last-write time for it and ignores one that is set, so there the creation
// time follows the last-write time; Windows keeps both.
TEST(SweepOnSmallDisks, EachOutputHasItsScreenshotsTimes) {
    const std::string other = Disk("QUILLMERE_OTHER_DISK");
    ASSERT_FALSE(other.empty());
    const TimesCase cases[] = {
        {"ConvertInPlace", false, Destination::InPlace, "shot1.jpg", "shot1.jpg"},
        {"ConvertAndMove", false, Destination::SameVolume, "shot1.jpg", "shot2.jpg"},
        {"ConvertOntoAnotherVolume", false, Destination::OtherVolume, "shot1.jpg", "shot2.jpg"},
        {"MoveOnOneVolume", true, Destination::SameVolume, "shot1.bmp", "shot1.png"},
        {"MoveOntoAnotherVolume", true, Destination::OtherVolume, "shot1.bmp", "shot1.png"},
    };
    for (const TimesCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir game, sameVolume;
        const std::string shots = game.subfolder("Screenshots");
        game.write("shot0000.bmp", Small(40));
        WriteWholeFile(shots + "\\Shot00000.png",
                       ToString(BuildPng(MakeBitmap(8, 8, [](uint32_t, uint32_t) { return Rgb{90, 1, 2}; }))));
        // Two dates apart, so that neither output can pass with the other's.
        const StoredTimes bitmapTaken = DateLongAgo(game.file("shot0000.bmp"), 40);
        const StoredTimes pngTaken = DateLongAgo(shots + "\\Shot00000.png", 200);
        std::optional<std::string> target;
        if (c.destination == Destination::SameVolume) target = sameVolume.path();
        if (c.destination == Destination::OtherVolume) {
            target = other + "\\" + c.name;
            ASSERT_TRUE(CreateDirectoryA(target->c_str(), nullptr));
        }
        SweepRun run;

        if (c.moving) {
            MoveScreenshots(ListScreenshots(game.path()), *target, run);
        } else {
            ConvertScreenshots(ListScreenshots(game.path()), target, 75, run);
        }

        EXPECT_EQ(run.report.done, 2);
        const std::string bitmapOutput = (target ? *target : game.path()) + "\\" + c.bitmapOutput;
        const std::string pngOutput = (target ? *target : shots) + "\\" + c.pngOutput;
        ASSERT_TRUE(FileExists(bitmapOutput) && FileExists(pngOutput));
        EXPECT_EQ(StoredTimesOf(bitmapOutput), bitmapTaken);
        EXPECT_EQ(StoredTimesOf(pngOutput), pngTaken);
        if (c.destination == Destination::OtherVolume) RemoveTree(*target);
    }
}

// What the sweep asked to set, the last time it asked.
std::optional<StoredTimes> timesRefused;

BOOL WINAPI RefusedTimes(HANDLE, const FILETIME* creation, const FILETIME*, const FILETIME* lastWrite) {
    timesRefused = StoredTimes{creation ? *creation : FILETIME{}, lastWrite ? *lastWrite : FILETIME{}};
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
}

// A drive that refuses to take a time costs the output its screenshot's
// times, never the screenshot: it is converted or moved all the same. What
// the sweep asked for shows the creation time that Wine does not keep.
TEST(SweepOnSmallDisks, TimeThatCannotBeSetLosesNoScreenshot) {
    const std::string other = Disk("QUILLMERE_OTHER_DISK");
    ASSERT_FALSE(other.empty());
    for (bool moving : {false, true}) {
        SCOPED_TRACE(moving ? "move" : "convert");
        TempDir game;
        const std::string picture = Small(60);
        game.write("shot0000.bmp", picture);
        const StoredTimes taken = DateLongAgo(game.file("shot0000.bmp"), 100);
        const std::string target = other + (moving ? "\\refused-move" : "\\refused-convert");
        ASSERT_TRUE(CreateDirectoryA(target.c_str(), nullptr));
        timesRefused.reset();
        ImportPatch refused("kernel32.dll", "SetFileTime", reinterpret_cast<const void*>(&RefusedTimes));
        ASSERT_TRUE(refused.Applied());
        SweepRun run;

        if (moving) {
            EXPECT_NO_THROW(MoveScreenshots(ListScreenshots(game.path()), target, run));
        } else {
            EXPECT_NO_THROW(ConvertScreenshots(ListScreenshots(game.path()), target, 75, run));
        }

        EXPECT_EQ(timesRefused, taken);
        EXPECT_EQ(run.report.done, 1);
        EXPECT_TRUE(run.report.stayed.empty());
        EXPECT_TRUE(SortedNames(game.path()).empty());
        EXPECT_EQ(SortedNames(target), std::vector<std::string>{moving ? "shot1.bmp" : "shot1.jpg"});
        if (moving) {
            EXPECT_EQ(ReadWholeFile(target + "\\shot1.bmp"), picture);
        }
        RemoveTree(target);
    }
}

}  // namespace
