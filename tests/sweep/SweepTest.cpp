// One sweep through the sweep's entry point, as the game watch starts it but
// with no window: the request holds what the options window would, the
// hooks are recorded, and the files are real files in real folders.

#include "sweep/Sweep.h"

#include "base/ScopedWin.h"
#include "tests/support/BmpBuilder.h"
#include "tests/support/ImagingInMemory.h"
#include "tests/support/ImportPatch.h"
#include "tests/support/JpegInspection.h"
#include "tests/support/MessageTexts.h"
#include "tests/support/ScreenshotFiles.h"
#include "tests/support/TempDir.h"
#include "tests/support/Utf8Text.h"
#include "tools/shots/Shots.h"

#include <windows.h>
#include <sddl.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cwchar>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {


// "shot<first>" ... on, count of them, with the extension, sorted.
std::vector<std::string> ShotNamesFrom(int first, size_t count, const std::string& extension) {
    std::vector<std::string> names;
    for (size_t n = 0; n < count; ++n) names.push_back("shot" + std::to_string(first + n) + extension);
    std::sort(names.begin(), names.end());
    return names;
}

// An unshared handle of another program: nobody else can open the file.
ScopedHandle LockFile(const std::string& path) {
    return ScopedHandle(
        CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
}

// What the sweep asked of the tray: busy with a tip, or idle; with a note
// the test takes at that moment.
struct TrayCall {
    bool busy = false;
    std::string tip;
    std::string note;
};

// The options as the window holds them at its first start, but for the
// folders: convert in place, compression 25.
class RunSweepTest : public testing::Test {
protected:
    void SetUp() override {
        game.write("UnrealTournament.exe", "MZ");
        request.action = SweepAction::ConvertInPlace;
        request.gameFolder = game.path();
        request.targetFolder = target.path();
        request.quality = 75;
    }

    // One sweep, with what it asks of the tray recorded.
    SweepResult Sweep(const std::function<std::string()>& note = [] { return std::string(); }) {
        trayCalls.clear();
        SweepHooks hooks;
        hooks.busy = [&](const std::string& tip) { trayCalls.push_back({true, tip, note()}); };
        hooks.idle = [&] { trayCalls.push_back({false, "", note()}); };
        return RunSweep(request, hooks);
    }

    // The tray shows the watch again, as after every sweep of screenshots.
    bool EndedIdle() const { return !trayCalls.empty() && !trayCalls.back().busy; }

    TempDir game;
    TempDir target;
    SweepRequest request;
    std::vector<TrayCall> trayCalls;
};

// ---------------------------------------------------------------------------
// Names and numbers.

TEST_F(RunSweepTest, OutputNumbersContinueTheOutputFolderInSearchOrder) {
    for (const char* name : {"shot1.jpg", "shot2.jpg", "shot3.jpg"}) game.write(name, "old");
    game.write("shot0005.bmp", ScreenshotBmp(220, 20, 20));
    game.write("shot0006.bmp", ScreenshotBmp(20, 20, 220));
    std::vector<std::string> order = SearchOrder(game.path());
    ASSERT_EQ(order.size(), 2u);

    SweepResult result = Sweep();

    EXPECT_FALSE(result.message);
    EXPECT_EQ(SortedNames(game.path()), (std::vector<std::string>{"UnrealTournament.exe", "shot1.jpg", "shot2.jpg",
                                                              "shot3.jpg", "shot4.jpg", "shot5.jpg"}));
    Rgb first = order[0] == "shot0005.bmp" ? Rgb{220, 20, 20} : Rgb{20, 20, 220};
    Rgb second = order[0] == "shot0005.bmp" ? Rgb{20, 20, 220} : Rgb{220, 20, 20};
    EXPECT_TRUE(NearlyEqual(MiddleColour(game.file("shot4.jpg")), first));
    EXPECT_TRUE(NearlyEqual(MiddleColour(game.file("shot5.jpg")), second));
    EXPECT_EQ(ReadWholeFile(game.file("shot1.jpg")), "old");
}

TEST_F(RunSweepTest, UpperCaseNameIsAScreenshot) {
    game.write("SHOT0001.BMP", ScreenshotBmp(1, 2, 3));
    SweepResult result = Sweep();
    EXPECT_FALSE(result.message);
    EXPECT_EQ(SortedNames(game.path()), (std::vector<std::string>{"UnrealTournament.exe", "shot1.jpg"}));
}

// Moving unconverted into the game folder itself, or into its Screenshots
// folder, would copy every screenshot there again under a new number at
// every sweep: the target folder is not valid then, however its text is
// spelt, and the warning says why. Converting into either stays allowed.
TEST_F(RunSweepTest, MoveIntoTheGameFolderItselfIsATargetFolderWarning) {
    const std::string picture = ScreenshotBmp(1, 2, 3);
    std::string upperCase = game.path();
    for (char& c : upperCase) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::string screenshots = game.subfolder("Screenshots");
    const std::pair<std::string, const char*> targets[] = {
        {game.path(), kTargetIsGameFolderMessage},
        {upperCase + "\\", kTargetIsGameFolderMessage},
        {game.path() + "/", kTargetIsGameFolderMessage},
        {game.path() + "\\..\\" + game.path().substr(game.path().rfind('\\') + 1), kTargetIsGameFolderMessage},
        {screenshots, kTargetIsScreenshotsFolderMessage},
        {upperCase + "/Screenshots/.", kTargetIsScreenshotsFolderMessage},
    };
    for (const auto& [spelling, message] : targets) {
        SCOPED_TRACE(spelling);
        game.write("shot0000.bmp", picture);
        request.action = SweepAction::MoveUnconverted;
        request.targetFolder = spelling;
        SweepResult result = Sweep();
        ASSERT_TRUE(result.message);
        EXPECT_EQ(Utf8(result.message->text), message);
        EXPECT_EQ(result.outcome, SweepOutcome::FolderInvalid);
        EXPECT_EQ(SortedNames(game.path()),
                  (std::vector<std::string>{"Screenshots", "UnrealTournament.exe", "shot0000.bmp"}));
        EXPECT_EQ(ReadWholeFile(game.file("shot0000.bmp")), picture);
        EXPECT_TRUE(SortedNames(screenshots).empty());
    }

    request.action = SweepAction::ConvertAndMove;
    request.targetFolder = upperCase;
    SweepResult result = Sweep();
    EXPECT_FALSE(result.message);
    EXPECT_EQ(SortedNames(game.path()), (std::vector<std::string>{"Screenshots", "UnrealTournament.exe", "shot1.jpg"}));

    game.write("shot0001.bmp", picture);
    request.targetFolder = screenshots;
    result = Sweep();
    EXPECT_FALSE(result.message);
    EXPECT_EQ(SortedNames(screenshots), std::vector<std::string>{"shot1.jpg"});
}

// A 24-bit bitmap written row by row, so that the test never holds the
// picture: bands of colour that change every 64 pixels.
void WriteLargeBitmap(const std::string& path, uint32_t width, uint32_t height) {
    const uint32_t rowBytes = (width * 3 + 3) / 4 * 4;
    std::vector<uint8_t> header(54);
    auto put32 = [&](size_t at, uint64_t value) {
        for (int i = 0; i < 4; ++i) header[at + i] = static_cast<uint8_t>(value >> (8 * i));
    };
    header[0] = 'B';
    header[1] = 'M';
    put32(2, 54 + uint64_t{rowBytes} * height);
    put32(10, 54);
    put32(14, 40);
    put32(18, width);
    put32(22, height);
    header[26] = 1;
    header[28] = 24;
    ScopedHandle file(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
    ASSERT_TRUE(file);
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(file.get(), header.data(), 54, &written, nullptr));
    std::vector<uint8_t> row(rowBytes);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            row[3 * x] = static_cast<uint8_t>(x >> 6);
            row[3 * x + 1] = static_cast<uint8_t>(y >> 6);
        }
        ASSERT_TRUE(WriteFile(file.get(), row.data(), rowBytes, &written, nullptr) && written == rowBytes);
    }
}

// 16384 x 16384 is one block of 768 MiB once decoded: more than a 32-bit
// process finds in one piece unless it is large-address-aware, as the tests
// are linked like the program. Under Wine a process that Wine itself starts
// (the program from a launcher, these tests) has about 597 MiB in one block
// without the flag.
// Width and height from a JPEG file's start of frame; 0 x 0 without one.
std::pair<int, int> FrameSize(const std::string& path) {
    std::vector<JpegSegment> segments = ParseSegments(ReadBytes(path));
    auto frame = std::find_if(segments.begin(), segments.end(), [](const JpegSegment& s) { return s.marker == 0xC0; });
    if (frame == segments.end() || frame->body.size() < 5) return {0, 0};
    return {frame->body[3] << 8 | frame->body[4], frame->body[1] << 8 | frame->body[2]};
}

TEST_F(RunSweepTest, ScreenshotOfSixteenThousandPixelsSquareConverts) {
    WriteLargeBitmap(game.file("shot0000.bmp"), 16384, 16384);
    SweepResult result = Sweep();
    EXPECT_FALSE(result.message);
    EXPECT_EQ(SortedNames(game.path()), (std::vector<std::string>{"UnrealTournament.exe", "shot1.jpg"}));
    EXPECT_EQ(FrameSize(game.file("shot1.jpg")), std::make_pair(16384, 16384));
}

// Among small ones, on several workers, it is over the budget they share
// and converts alone; all convert, numbered in listing order.
TEST_F(RunSweepTest, ScreenshotOfSixteenThousandPixelsSquareConvertsAmongSmallOnesOnWorkers) {
    request.workers = 4;
    const std::vector<int> widths = {40, 48, 56, 16384, 72, 80, 88};
    std::map<std::string, std::pair<int, int>> sizeOf;
    for (size_t i = 0; i < widths.size(); ++i) {
        const std::string name = "shot000" + std::to_string(i) + ".bmp";
        if (widths[i] == 16384) {
            WriteLargeBitmap(game.file(name), 16384, 16384);
            sizeOf[name] = {16384, 16384};
        } else {
            game.write(name, shots::BmpFile(shots::MakeShot(widths[i], 30, static_cast<unsigned>(i))));
            sizeOf[name] = {widths[i], 30};
        }
    }
    const std::vector<std::string> order = SearchOrder(game.path());
    ASSERT_EQ(order.size(), widths.size());

    SweepResult result = Sweep();

    EXPECT_FALSE(result.message);
    EXPECT_EQ(result.report.done, static_cast<int>(widths.size()));
    for (size_t i = 0; i < order.size(); ++i)
        EXPECT_EQ(FrameSize(game.file("shot" + std::to_string(i + 1) + ".jpg")), sizeOf[order[i]]) << order[i];
    EXPECT_TRUE(SortedNames(game.path(), "shot*.bmp").empty());
}

TEST_F(RunSweepTest, ZeroLengthScreenshotGivesAZeroLengthJpegAndIsDeleted) {
    game.write("shot0000.bmp", "");
    SweepResult result = Sweep();
    EXPECT_FALSE(result.message);
    EXPECT_EQ(SortedNames(game.path()), (std::vector<std::string>{"UnrealTournament.exe", "shot1.jpg"}));
    EXPECT_EQ(ReadWholeFile(game.file("shot1.jpg")), "");
}

// A source that cannot be deleted (read-only, or held open by a viewer that
// shares reading only): its output is not published, the screenshot stays
// and the action's message tells of it. Run after run, it gains no output.
struct UndeletableCase {
    const char* name;
    SweepAction action;
    bool readOnly;  // else held open by a viewer
};

class UndeletableScreenshotTest : public RunSweepTest, public testing::WithParamInterface<UndeletableCase> {};

TEST_P(UndeletableScreenshotTest, GetsNoOutputAndTheMessageAtEveryRun) {
    const UndeletableCase& c = GetParam();
    request.action = c.action;
    const std::string picture = ScreenshotBmp(1, 2, 3), other = ScreenshotBmp(200, 2, 3);
    game.write("shot0000.bmp", picture);
    game.write("shot0001.bmp", other);
    ScopedHandle viewer;
    if (c.readOnly) {
        SetFileAttributesA(game.file("shot0000.bmp").c_str(), FILE_ATTRIBUTE_READONLY);
    } else {
        viewer.reset(CreateFileA(game.file("shot0000.bmp").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                 OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(viewer);
    }
    const std::string outputFolder = c.action == SweepAction::ConvertInPlace ? game.path() : target.path();
    const std::string done = c.action == SweepAction::MoveUnconverted ? "shot1.bmp" : "shot1.jpg";
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        SweepResult result = Sweep();
        ASSERT_TRUE(result.message);
        // The other screenshot is handled at the first run.
        const std::string verb = c.action == SweepAction::MoveUnconverted ? "moved" : "converted";
        EXPECT_EQ(Utf8(result.message->caption), kStayedCaption);
        EXPECT_EQ(Utf8(result.message->text), "1 screenshot could not be " + verb + " and stays where it is:\r"
                                             "shot0000.bmp (read-only or open in a viewer)" +
                                                 (run == 0 ? "\rThe other one was " + verb + "." : ""));
        EXPECT_TRUE(EndedIdle());
        EXPECT_EQ(ReadWholeFile(game.file("shot0000.bmp")), picture);
        EXPECT_FALSE(FileExists(game.file("shot0001.bmp")));
        std::vector<std::string> outputs = SortedNames(outputFolder);
        outputs.erase(std::remove_if(outputs.begin(), outputs.end(),
                                     [](const std::string& name) { return name.find(".bmp") == std::string::npos &&
                                                                          name.find(".jpg") == std::string::npos; }),
                      outputs.end());
        if (c.action == SweepAction::ConvertInPlace) {
            EXPECT_EQ(outputs, (std::vector<std::string>{"shot0000.bmp", done}));
        } else {
            EXPECT_EQ(outputs, std::vector<std::string>{done});
        }
    }
    if (c.action == SweepAction::MoveUnconverted) {
        EXPECT_EQ(ReadWholeFile(target.file(done)), other);
    }
}

INSTANTIATE_TEST_SUITE_P(Sources, UndeletableScreenshotTest,
                         testing::Values(UndeletableCase{"ReadOnlyConvertInPlace", SweepAction::ConvertInPlace, true},
                                         UndeletableCase{"ReadOnlyConvertAndMove", SweepAction::ConvertAndMove, true},
                                         UndeletableCase{"ReadOnlyMove", SweepAction::MoveUnconverted, true},
                                         UndeletableCase{"ViewerConvertInPlace", SweepAction::ConvertInPlace, false},
                                         UndeletableCase{"ViewerMove", SweepAction::MoveUnconverted, false}),
                         [](const testing::TestParamInfo<UndeletableCase>& info) { return info.param.name; });

TEST_F(RunSweepTest, FolderTextsEndingInASeparatorWork) {
    request.gameFolder = game.path() + "\\";
    request.targetFolder = target.path() + "\\";
    for (SweepAction action : {SweepAction::ConvertInPlace, SweepAction::ConvertAndMove, SweepAction::MoveUnconverted}) {
        game.write("shot0000.bmp", ScreenshotBmp(1, 2, 3));
        request.action = action;
        SweepResult result = Sweep();
        EXPECT_FALSE(result.message);
        EXPECT_FALSE(FileExists(game.file("shot0000.bmp")));
    }
    EXPECT_EQ(SortedNames(game.path()), (std::vector<std::string>{"UnrealTournament.exe", "shot1.jpg"}));
    EXPECT_EQ(SortedNames(target.path()), (std::vector<std::string>{"shot1.bmp", "shot1.jpg"}));
}

// ---------------------------------------------------------------------------
// A failure in the middle of a sweep.

std::string ActionName(const testing::TestParamInfo<SweepAction>& info) {
    switch (info.param) {
        case SweepAction::ConvertInPlace: return "ConvertInPlace";
        case SweepAction::ConvertAndMove: return "ConvertAndMove";
        default: return "Move";
    }
}

// The same run under each action that sweeps.
class SweepByActionTest : public RunSweepTest, public testing::WithParamInterface<SweepAction> {};

// The second screenshot in search order is held open for writing by another
// program: it stays as it is, the sweep goes on with the third, and the
// message comes once, after the sweep.
TEST_P(SweepByActionTest, FailingScreenshotStaysAndTheSweepGoesOn) {
    request.action = GetParam();
    const Rgb colours[] = {{200, 0, 0}, {0, 200, 0}, {0, 0, 200}};
    std::vector<std::string> pictures;
    for (int i = 0; i < 3; ++i) {
        pictures.push_back(ScreenshotBmp(colours[i][0], colours[i][1], colours[i][2]));
        game.write("shot000" + std::to_string(i) + ".bmp", pictures[i]);
    }
    std::vector<std::string> order = SearchOrder(game.path());
    ASSERT_EQ(order.size(), 3u);
    auto indexOf = [](const std::string& name) { return name[7] - '0'; };
    std::string outputFolder = GetParam() == SweepAction::ConvertInPlace ? game.path() : target.path();
    std::string extension = GetParam() == SweepAction::MoveUnconverted ? ".bmp" : ".jpg";

    SweepResult result;
    {
        ScopedHandle lock = LockFile(game.file(order[1]));
        ASSERT_TRUE(lock);
        result = Sweep();
        // The sweep went on past the one that failed.
        EXPECT_FALSE(FileExists(game.file(order[2])));
    }

    ASSERT_TRUE(result.message);
    const std::string verb = GetParam() == SweepAction::MoveUnconverted ? "moved" : "converted";
    EXPECT_EQ(Utf8(result.message->caption), kStayedCaption);
    EXPECT_EQ(Utf8(result.message->text), "1 screenshot could not be " + verb + " and stays where it is:\r" + order[1] +
                                             " (still open in another program)\rThe other 2 were " + verb + ".");
    EXPECT_TRUE(EndedIdle());
    EXPECT_EQ(result.outcome, SweepOutcome::Done);

    EXPECT_FALSE(FileExists(game.file(order[0])));
    EXPECT_EQ(ReadWholeFile(game.file(order[1])), pictures[indexOf(order[1])]);
    for (int n : {1, 2}) {
        std::string done = outputFolder + "\\shot" + std::to_string(n) + extension;
        int index = indexOf(order[n == 1 ? 0 : 2]);
        if (GetParam() == SweepAction::MoveUnconverted) {
            EXPECT_EQ(ReadWholeFile(done), pictures[index]);
        } else {
            EXPECT_TRUE(NearlyEqual(MiddleColour(done), colours[index]));
        }
    }
    EXPECT_FALSE(FileExists(outputFolder + "\\shot3" + extension));
}

INSTANTIATE_TEST_SUITE_P(Actions, SweepByActionTest,
                         testing::Values(SweepAction::ConvertInPlace, SweepAction::ConvertAndMove, SweepAction::MoveUnconverted),
                         ActionName);

TEST_F(RunSweepTest, CorruptScreenshotStaysAndIsNamedInTheMessage) {
    game.write("shot0000.bmp", "this is no bitmap");
    SweepResult result = Sweep();
    ASSERT_TRUE(result.message);
    EXPECT_EQ(Utf8(result.message->caption), kStayedCaption);
    EXPECT_EQ(Utf8(result.message->text),
              "1 screenshot could not be converted and stays where it is:\r"
              "shot0000.bmp (not a bitmap or PNG: delete it or move it away)\r" +
                  std::string(kNamedOnceOne));
    EXPECT_EQ(ReadWholeFile(game.file("shot0000.bmp")), "this is no bitmap");
}

// A screenshot stayed, then the output side failed and stopped the sweep:
// one message says both, under the action's warning.
TEST_F(RunSweepTest, OutputFailureAfterAStayedScreenshotSaysBothInOneMessage) {
    request.action = SweepAction::ConvertAndMove;
    request.targetFolder = "Z:\\proc";  // takes no new file, even from root
    game.write("shot0000.bmp", "this is no bitmap");
    const std::string picture = ScreenshotBmp(1, 2, 3);
    game.write("shot0001.bmp", picture);
    ASSERT_EQ(SearchOrder(game.path()), (std::vector<std::string>{"shot0000.bmp", "shot0001.bmp"}));

    SweepResult result = Sweep();
    ASSERT_TRUE(result.message);
    EXPECT_EQ(Utf8(result.message->caption), "Warning");
    EXPECT_EQ(Utf8(result.message->text),
              std::string(kConversionMessage) +
                  "\rBefore that, 1 screenshot could not be converted and stays where it is:\r"
                  "shot0000.bmp (not a bitmap or PNG: delete it or move it away)\r" +
                  kNamedOnceOne);
    EXPECT_EQ(ReadWholeFile(game.file("shot0000.bmp")), "this is no bitmap");
    EXPECT_EQ(ReadWholeFile(game.file("shot0001.bmp")), picture);
}

// The patched game's PNGs come after the bitmaps in the same sweep: one
// busy period of the tray for both, one number sequence in the target.
TEST_F(RunSweepTest, BitmapsAndPngsAreOneSweep) {
    request.action = SweepAction::ConvertAndMove;
    game.write("shot0000.bmp", ScreenshotBmp(200, 0, 0));
    const std::string screenshots = game.subfolder("Screenshots");
    WriteWholeFile(screenshots + "\\Shot0000.png", shots::PngFile(shots::MakeShot(32, 16, 1)));
    auto left = [&] {
        return std::to_string(SearchOrder(game.path()).size() + SortedNames(screenshots, "*.png").size());
    };
    SweepResult result = Sweep(left);
    EXPECT_FALSE(result.message);
    ASSERT_EQ(trayCalls.size(), 2u);
    EXPECT_TRUE(trayCalls[0].busy);
    EXPECT_EQ(trayCalls[0].tip, "Converting Screenshots: 0 of 2");
    EXPECT_EQ(trayCalls[0].note, "2");
    EXPECT_FALSE(trayCalls[1].busy);
    EXPECT_EQ(trayCalls[1].note, "0");
    EXPECT_EQ(SortedNames(target.path()), (std::vector<std::string>{"shot1.jpg", "shot2.jpg"}));
    EXPECT_TRUE(NearlyEqual(MiddleColour(target.file("shot1.jpg")), {200, 0, 0}));
    EXPECT_EQ(DecodeJpeg(ReadBytes(target.file("shot2.jpg"))).width, 32u);
}

// A long sweep: every hook call is timed by the test's clock. The busy tip
// says how far the sweep is, done and stayed alike, of all it listed, again
// as the count grows but never sooner than one interval after the last tip,
// and never later than the first screenshot after that. Between screenshots
// the test holds the sweep a while, so that many intervals pass whatever
// the machine's speed, with tens of screenshots in each.
TEST_F(RunSweepTest, ProgressTipFollowsTheCountAtMostOncePerInterval) {
    using Clock = std::chrono::steady_clock;
    constexpr int kShots = 300;
    constexpr auto kHold = std::chrono::milliseconds(5);
    // What passes between the sweep reading its clock and the hook reading
    // the test's: a few function calls.
    constexpr auto kSlack = std::chrono::milliseconds(2);
    const std::string picture = ScreenshotBmp(9, 9, 9);
    // One at a time: keepGoing then comes between screenshots alone, not
    // also while the sweep waits for a worker.
    request.workers = 1;
    int bad = 0;
    for (int i = 0; i < kShots; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "shot%04d.bmp", i);
        const bool noBitmap = i % 10 == 3;
        bad += noBitmap;
        game.write(name, noBitmap ? "this is no bitmap" : picture);
    }
    struct Call {
        Clock::time_point at;
        std::string tip;  // empty: keepGoing
    };
    std::vector<Call> calls;
    SweepHooks hooks;
    hooks.busy = [&](const std::string& tip) { calls.push_back({Clock::now(), tip}); };
    hooks.progress = [&](const std::string& tip) { calls.push_back({Clock::now(), tip}); };
    hooks.keepGoing = [&] {
        calls.push_back({Clock::now(), {}});
        Sleep(static_cast<DWORD>(kHold.count()));
        return true;
    };
    const Clock::time_point start = Clock::now();
    SweepResult result = RunSweep(request, hooks);
    const auto took = Clock::now() - start;

    EXPECT_EQ(result.report.done, kShots - bad);
    EXPECT_EQ(result.report.stayed.size(), static_cast<size_t>(bad));
    ASSERT_FALSE(calls.empty());
    ASSERT_EQ(calls.front().tip, "Converting Screenshots: 0 of 300");
    int tips = 0, handled = 0;
    Clock::time_point lastTip = calls.front().at;
    for (size_t i = 1; i < calls.size(); ++i) {
        const Call& call = calls[i];
        if (!call.tip.empty()) {
            // Told at the keepGoing that follows it, after `handled` screenshots.
            ++tips;
            EXPECT_EQ(call.tip, "Converting Screenshots: " + std::to_string(handled + 1) + " of 300");
            EXPECT_GE(call.at - lastTip, kProgressInterval - kSlack) << "tip " << tips << " came too soon";
            lastTip = call.at;
            continue;
        }
        ++handled;
        const bool toldNow = !calls[i - 1].tip.empty() && i > 1;
        if (!toldNow) EXPECT_LT(call.at - lastTip, kProgressInterval + kSlack) << "after screenshot " << handled;
    }
    EXPECT_EQ(handled, kShots - 1) << "keepGoing comes between screenshots";
    const auto intervals = took / kProgressInterval;
    EXPECT_GE(intervals, 4) << "the sweep was too short to show the rule";
    EXPECT_LE(tips, intervals) << "more tips than intervals";
}

// A killed copy's complete leftovers are looked for in every folder the
// program writes to, whatever the action is now: the game folder, its
// Screenshots folder and the target folder each give theirs a shot name.
TEST_F(RunSweepTest, LeftoversOfEveryFolderAreRecoveredWhateverTheAction) {
    const std::string jpeg = ToString(EncodeJpeg(MakeBitmap(8, 8, [](uint32_t, uint32_t) { return Rgb{9, 9, 9}; }), 75));
    const std::string bitmap = ScreenshotBmp(1, 2, 3);
    const std::string screenshots = game.subfolder("Screenshots");
    request.action = SweepAction::MoveUnconverted;
    game.write("~quill00000001.tmp", jpeg);
    WriteWholeFile(screenshots + "\\~quill00000002.tmp", bitmap);
    SweepResult moved = Sweep();
    EXPECT_EQ(SortedNames(game.path()), (std::vector<std::string>{"Screenshots", "UnrealTournament.exe", "shot1.jpg"}));
    EXPECT_EQ(ReadWholeFile(game.file("shot1.jpg")), jpeg);
    EXPECT_EQ(SortedNames(screenshots), std::vector<std::string>{"shot1.bmp"});
    EXPECT_EQ(ReadWholeFile(screenshots + "\\shot1.bmp"), bitmap);

    request.action = SweepAction::ConvertInPlace;
    target.write("~quill00000003.tmp", bitmap);
    SweepResult converted = Sweep();
    EXPECT_EQ(SortedNames(target.path()), std::vector<std::string>{"shot1.bmp"});
    EXPECT_EQ(ReadWholeFile(target.file("shot1.bmp")), bitmap);
    EXPECT_FALSE(moved.message);
    EXPECT_FALSE(converted.message);
}

// ---------------------------------------------------------------------------
// Several workers.

// A backlog of every kind, the good and the bad between each other, and
// outputs of the player's that the numbering continues.
void WriteMixedBacklog(const TempDir& game, const TempDir& target) {
    game.write("UnrealTournament.exe", "MZ");
    for (int i = 0; i < 8; ++i)
        game.write("shot000" + std::to_string(i) + ".bmp",
                   shots::BmpFile(shots::MakeShot(120 + 16 * i, 90 + i, static_cast<unsigned>(i))));
    game.write("shot0010.bmp", shots::BmpFile(shots::MakeShot(641, 481, 10)));
    game.write("shot0011.bmp", "");
    game.write("shot0012.bmp", "this is no bitmap");
    game.write("shot0013.bmp", ToString(BuildBmp24(MakeBitmap(65501, 1, [](uint32_t, uint32_t) { return Rgb{}; }))));
    game.write("shot0014.bmp", shots::BmpFile(shots::MakeShot(33, 17, 14)));
    const std::string screenshots = game.subfolder("Screenshots");
    const std::vector<std::string> pngs = {
        shots::PngFile(shots::MakeShot(200, 100, 20)), "not a PNG", shots::PngFile(shots::MakeShot(64, 48, 21)), "",
        shots::PngFile(shots::MakeShot(300, 300, 22)), shots::PngFile(shots::MakeShot(1, 1, 23))};
    for (size_t i = 0; i < pngs.size(); ++i)
        WriteWholeFile(screenshots + "\\Shot000" + std::to_string(i) + ".png", pngs[i]);
    WriteWholeFile(screenshots + "\\shot2.jpg", "the player's");
    game.write("shot5.jpg", "the player's");
    target.write("shot7.jpg", "the player's");
}

// Every name in the folder and below, with its bytes.
std::map<std::string, std::string> FilesIn(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const std::string& name : SortedNames(folder)) {
        const std::string path = folder + "\\" + name;
        if (GetFileAttributesA(path.c_str()) & FILE_ATTRIBUTE_DIRECTORY) {
            for (const auto& [inner, bytes] : FilesIn(path)) files[name + "\\" + inner] = bytes;
        } else {
            files[name] = ReadWholeFile(path);
        }
    }
    return files;
}

struct SweptBacklog {
    SweepResult result;
    std::map<std::string, std::string> game, target;
};

SweptBacklog SweepMixedBacklog(SweepAction action, unsigned workers) {
    TempDir game, target;
    WriteMixedBacklog(game, target);
    SweepRequest request;
    request.action = action;
    request.gameFolder = game.path();
    request.targetFolder = target.path();
    request.workers = workers;
    SweptBacklog swept;
    swept.result = RunSweep(request, {});
    swept.game = FilesIn(game.path());
    swept.target = FilesIn(target.path());
    return swept;
}

class SeveralWorkersTest : public testing::TestWithParam<SweepAction> {};

// The workers change nothing a player sees: the same outputs under the same
// names, byte for byte, the same screenshots left, the same message.
TEST_P(SeveralWorkersTest, GiveTheOneWorkerSweepsFilesAndMessage) {
    const SweptBacklog one = SweepMixedBacklog(GetParam(), 1);
    ASSERT_TRUE(one.result.message);
    EXPECT_EQ(one.result.report.done, 15);
    for (unsigned workers : {2u, 8u}) {
        SCOPED_TRACE(std::to_string(workers) + " workers");
        const SweptBacklog several = SweepMixedBacklog(GetParam(), workers);
        EXPECT_EQ(several.game, one.game);
        EXPECT_EQ(several.target, one.target);
        ASSERT_TRUE(several.result.message);
        EXPECT_EQ(several.result.message->caption, one.result.message->caption);
        EXPECT_EQ(several.result.message->text, one.result.message->text);
    }
}

INSTANTIATE_TEST_SUITE_P(Actions, SeveralWorkersTest,
                         testing::Values(SweepAction::ConvertInPlace, SweepAction::ConvertAndMove), ActionName);

// The threads of this process that run below normal priority, as only the
// workers do.
int ThreadsBelowNormalPriority() {
    int count = 0;
    ScopedHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot.get(), &entry); more; more = Thread32Next(snapshot.get(), &entry)) {
        if (entry.th32OwnerProcessID != GetCurrentProcessId()) continue;
        ScopedHandle thread(OpenThread(THREAD_QUERY_INFORMATION, FALSE, entry.th32ThreadID));
        if (thread && GetThreadPriority(thread.get()) == THREAD_PRIORITY_BELOW_NORMAL) ++count;
    }
    return count;
}

// The reads of the workers, the threads other than the sweep's.
DWORD sweepThread;
std::atomic<int> workerReads, workerReadsAfterTheSweep;
std::atomic<bool> sweepReturned;
decltype(&ReadFile) realReadFile;

BOOL WINAPI CountedReadFile(HANDLE file, LPVOID buffer, DWORD bytes, LPDWORD read, LPOVERLAPPED overlapped) {
    if (GetCurrentThreadId() != sweepThread) {
        ++workerReads;
        if (sweepReturned) ++workerReadsAfterTheSweep;
    }
    return realReadFile(file, buffer, bytes, read, overlapped);
}

// However the sweep ends (done, told to stop, or its output side failed)
// with work ahead, its workers have ended by the time it returns: none runs,
// and none reads on.
TEST_F(RunSweepTest, LeavesNoWorkerRunningHoweverItEnds) {
    request.workers = 4;
    ImportPatch patch("kernel32.dll", "ReadFile", reinterpret_cast<const void*>(&CountedReadFile));
    ASSERT_TRUE(patch.Applied());
    realReadFile = reinterpret_cast<decltype(&ReadFile)>(patch.Original());
    sweepThread = GetCurrentThreadId();
    enum class End { Done, Stopped, OutputFailed };
    for (End end : {End::Done, End::Stopped, End::OutputFailed}) {
        SCOPED_TRACE(static_cast<int>(end));
        constexpr int kShots = 40;
        for (int i = 0; i < kShots; ++i)
            game.write("shot00" + std::to_string(10 + i) + ".bmp", shots::BmpFile(shots::MakeShot(640, 480, i)));
        request.action = end == End::OutputFailed ? SweepAction::ConvertAndMove : SweepAction::ConvertInPlace;
        request.targetFolder = "Z:\\proc";  // takes no new file, even from root
        // Stopped after the first output.
        const size_t outputsBefore = SortedNames(game.path(), "shot*.jpg").size();
        SweepHooks hooks;
        hooks.keepGoing = [&] {
            return end != End::Stopped || SortedNames(game.path(), "shot*.jpg").size() == outputsBefore;
        };
        workerReads = 0;
        workerReadsAfterTheSweep = 0;
        sweepReturned = false;

        SweepResult result = RunSweep(request, hooks);
        sweepReturned = true;

        EXPECT_EQ(ThreadsBelowNormalPriority(), 0);
        EXPECT_EQ(workerReadsAfterTheSweep, 0);
        EXPECT_GT(workerReads, 0);
        EXPECT_EQ(result.report.stoppedEarly, end == End::Stopped);
        EXPECT_EQ(result.report.done, end == End::Done ? kShots : end == End::Stopped ? 1 : 0);
        for (const std::string& name : SortedNames(game.path(), "shot*.bmp")) DeleteFileA(game.file(name).c_str());
    }
}

// ---------------------------------------------------------------------------
// The edges of a real desktop.

// The search for shot*.bmp also matches through 8.3 short names
// (shot0005.bmp_old is SHOT00~1.BMP): only long names that start with "shot"
// and end with ".bmp", in any case, are screenshots.
TEST_P(SweepByActionTest, OnlyLongShotNamesAreScreenshots) {
    request.action = GetParam();
    const std::vector<std::string> screenshots = {"shot0001.BMP", "SHOT0002.bmp", "shot0003.bmp.bmp", "shotgun.bmp",
                                                  "shot 7.bmp"};
    const std::vector<std::string> others = {"shot0004.bmpx", "shot0005.bmp_old", "shot0006.bmp~", "shots.bmp1"};
    for (const std::string& name : screenshots) game.write(name, ScreenshotBmp(10, 20, 30));
    for (const std::string& name : others) game.write(name, "the player's own " + name);
    ASSERT_GT(SearchOrder(game.path()).size(), screenshots.size()) << "the search no longer matches short names";

    SweepResult result = Sweep();

    EXPECT_FALSE(result.message);
    for (const std::string& name : others) EXPECT_EQ(ReadWholeFile(game.file(name)), "the player's own " + name);
    for (const std::string& name : screenshots) EXPECT_FALSE(FileExists(game.file(name))) << name;
    const bool moving = GetParam() == SweepAction::MoveUnconverted;
    std::vector<std::string> outputs = ShotNamesFrom(1, screenshots.size(), moving ? ".bmp" : ".jpg");
    if (GetParam() == SweepAction::ConvertInPlace) {
        outputs.insert(outputs.end(), others.begin(), others.end());
        outputs.push_back("UnrealTournament.exe");
        std::sort(outputs.begin(), outputs.end());
        EXPECT_EQ(SortedNames(game.path()), outputs);
    } else {
        EXPECT_EQ(SortedNames(target.path()), outputs);
    }
}

// Entries that fail on their own source, listed before and between good
// screenshots: a folder of a shot name, a file that is no bitmap, and a
// bitmap too wide for JPEG (which the move copies like any file). Each stays
// as it is, every good one is handled, the message comes once, and a later
// run adds no file for them.
TEST_P(SweepByActionTest, BadEntriesStayAndTheGoodOnesAreHandled) {
    request.action = GetParam();
    const bool moving = GetParam() == SweepAction::MoveUnconverted;
    game.subfolder("shot0000.bmp");
    const std::string notABitmap = "this is no bitmap";
    const std::string tooWide = ToString(BuildBmp24(MakeBitmap(65501, 1, [](uint32_t, uint32_t) { return Rgb{}; })));
    game.write("shot0001.bmp", notABitmap);
    game.write("shot0003.bmp", tooWide);
    for (const char* name : {"shot0002.bmp", "shot0004.bmp", "shot0005.bmp"}) game.write(name, ScreenshotBmp(9, 9, 9));
    const std::string outputFolder = GetParam() == SweepAction::ConvertInPlace ? game.path() : target.path();
    const int good = moving ? 5 : 3;
    // Named in the order the sweep met them, each with its cause; the move
    // copies the two files as they are.
    std::string stayedMessage = moving ? "1 screenshot could not be moved and stays where it is:"
                                       : "3 screenshots could not be converted and stay where they are:";
    for (const std::string& name : SearchOrder(game.path())) {
        if (name == "shot0000.bmp") stayedMessage += "\rshot0000.bmp (cannot be read)";
        if (name == "shot0001.bmp" && !moving)
            stayedMessage += "\rshot0001.bmp (not a bitmap or PNG: delete it or move it away)";
        if (name == "shot0003.bmp" && !moving)
            stayedMessage += "\rshot0003.bmp (too large for JPEG: delete it or move it away)";
    }
    const std::string othersHandled =
        "\rThe other " + std::to_string(good) + (moving ? " were moved." : " were converted.");
    // Without the form's memory, every run names them all.
    const std::string namedOnce = moving ? "" : std::string("\r") + kNamedOnceSeveral;

    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        SweepResult result = Sweep();
        ASSERT_TRUE(result.message);
        EXPECT_EQ(Utf8(result.message->caption), kStayedCaption);
        // The good ones are handled at the first run.
        EXPECT_EQ(Utf8(result.message->text), stayedMessage + (run == 0 ? othersHandled : "") + namedOnce);
        EXPECT_TRUE(EndedIdle());
        EXPECT_EQ(result.outcome, SweepOutcome::Done);

        EXPECT_EQ(GetFileAttributesA(game.file("shot0000.bmp").c_str()) & FILE_ATTRIBUTE_DIRECTORY,
                  static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
        std::vector<std::string> expected = {"UnrealTournament.exe", "shot0000.bmp"};
        if (!moving) {
            EXPECT_EQ(ReadWholeFile(game.file("shot0001.bmp")), notABitmap);
            EXPECT_EQ(ReadWholeFile(game.file("shot0003.bmp")), tooWide);
            expected.insert(expected.end(), {"shot0001.bmp", "shot0003.bmp"});
        }
        std::vector<std::string> outputs = ShotNamesFrom(1, good, moving ? ".bmp" : ".jpg");
        if (GetParam() == SweepAction::ConvertInPlace) {
            expected.insert(expected.end(), outputs.begin(), outputs.end());
        } else {
            EXPECT_EQ(SortedNames(target.path()), outputs);
        }
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(SortedNames(game.path()), expected);
        for (const std::string& name : outputs) EXPECT_GT(ReadWholeFile(outputFolder + "\\" + name).size(), 0u);
    }
}

// What a copy killed mid-sweep left: temporaries of the program's own
// pattern in the output folder go when the next sweep starts, also when it
// finds no screenshot; names that only look alike stay.
TEST_P(SweepByActionTest, TemporariesOfAKilledCopyGoAtTheNextSweep) {
    request.action = GetParam();
    TempDir& outputFolder = GetParam() == SweepAction::ConvertInPlace ? game : target;
    const std::vector<std::string> leftOvers = {"~quill00000000.tmp", "~quill0000002A.tmp"};
    const std::vector<std::string> lookAlikes = {"~quill0000002b.tmp", "~QUILL00000001.TMP", "~quill000000000.tmp", "~quill0000000.tmp",
                                                 "~quillABCDEFGH.tmp", "x~quill00000000.tmp", "~quill00000000.tmp~"};
    for (const std::string& name : leftOvers) outputFolder.write(name, "cut short");
    SetFileAttributesA(outputFolder.file(leftOvers[1]).c_str(), FILE_ATTRIBUTE_READONLY);
    for (const std::string& name : lookAlikes) outputFolder.write(name, "the player's " + name);
    outputFolder.subfolder("~quill0000000B.tmp");

    SweepResult result = Sweep();

    EXPECT_FALSE(result.message);
    for (const std::string& name : leftOvers) EXPECT_FALSE(FileExists(outputFolder.file(name))) << name;
    for (const std::string& name : lookAlikes) EXPECT_EQ(ReadWholeFile(outputFolder.file(name)), "the player's " + name);
    EXPECT_TRUE(GetFileAttributesA(outputFolder.file("~quill0000000B.tmp").c_str()) & FILE_ATTRIBUTE_DIRECTORY);
}

// The copy succeeds past MAX_PATH but the calls that flush, rename and delete
// refuse such paths: an output folder with no room for the longest shot name
// (shot2147483647.jpg) within 259 characters is not valid, with its folder's
// warning before anything is written.
struct LongFolderCase {
    const char* name;
    SweepAction action;
    bool longGameFolder;
    size_t length;
    const char* message;  // null: the sweep runs
};

class LongFolderTest : public RunSweepTest, public testing::WithParamInterface<LongFolderCase> {};

TEST_P(LongFolderTest, HasRoomForTheLongestShotNameOrIsNotValid) {
    const LongFolderCase& c = GetParam();
    request.action = c.action;
    TempDir base;
    const std::string folder = FolderOfLength(base, c.length);
    ASSERT_EQ(folder.size(), c.length);
    ASSERT_EQ(GetFileAttributesA(folder.c_str()) & FILE_ATTRIBUTE_DIRECTORY, static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
    std::string gameFolder = game.path();
    if (c.longGameFolder) {
        gameFolder = folder;
        WriteWholeFile(gameFolder + "\\UnrealTournament.exe", "MZ");
        request.gameFolder = gameFolder;
    } else {
        request.targetFolder = folder;
    }
    const std::string picture = ScreenshotBmp(1, 2, 3);
    WriteWholeFile(gameFolder + "\\shot0000.bmp", picture);

    SweepResult result = Sweep();

    if (c.message) {
        ASSERT_TRUE(result.message);
        EXPECT_EQ(Utf8(result.message->text), c.message);
        EXPECT_EQ(ReadWholeFile(gameFolder + "\\shot0000.bmp"), picture);
        EXPECT_EQ(SortedNames(folder), c.longGameFolder ? (std::vector<std::string>{"UnrealTournament.exe", "shot0000.bmp"})
                                                    : std::vector<std::string>{});
    } else {
        EXPECT_FALSE(result.message);
        EXPECT_FALSE(FileExists(gameFolder + "\\shot0000.bmp"));
    }
}

// MAX_PATH less the terminator, less "\shot2147483647.jpg".
constexpr size_t kLongestFolder = 259 - 19;

INSTANTIATE_TEST_SUITE_P(
    Folders, LongFolderTest,
    testing::Values(
        LongFolderCase{"MoveTargetJustFits", SweepAction::MoveUnconverted, false, kLongestFolder, nullptr},
        LongFolderCase{"MoveTargetTooLong", SweepAction::MoveUnconverted, false, kLongestFolder + 1,
                       kTargetFolderTooLongMessage},
        LongFolderCase{"ConvertAndMoveTargetTooLong", SweepAction::ConvertAndMove, false, kLongestFolder + 1,
                       kTargetFolderTooLongMessage},
        // The game's own check file, "\\UnrealTournament.exe", is longer
        // than the longest shot name: its check ends a game folder sooner
        // (Wine's FindFirstFileA takes 260 characters, one more than the rest).
        LongFolderCase{"ConvertInPlaceGameFolderJustFits", SweepAction::ConvertInPlace, true, kLongestFolder - 1,
                       nullptr},
        LongFolderCase{"ConvertInPlaceGameFolderTooLong", SweepAction::ConvertInPlace, true, kLongestFolder,
                       kGameFolderTooLongMessage},
        LongFolderCase{"MoveFromTheLongestGameFolder", SweepAction::MoveUnconverted, true, kLongestFolder - 1,
                       nullptr}),
    [](const testing::TestParamInfo<LongFolderCase>& info) { return info.param.name; });

// ---------------------------------------------------------------------------
// Paths too long for the system's calls.

// A file the test puts past MAX_PATH and takes away again, in the \\?\ form
// that Windows' wide calls need there; the ANSI calls of the temporary
// folders' clean-up cannot reach it.
class FileAtLongPath {
public:
    FileAtLongPath(std::string path, const std::string& bytes) : path_(std::move(path)) { Write(bytes); }
    ~FileAtLongPath() {
        SetFileAttributesW(Wide().c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(Wide().c_str());
    }
    FileAtLongPath(const FileAtLongPath&) = delete;
    FileAtLongPath& operator=(const FileAtLongPath&) = delete;

    const std::string& path() const { return path_; }
    void Write(const std::string& bytes) const {
        ScopedHandle file(CreateFileW(Wide().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
        DWORD written = 0;
        ASSERT_TRUE(file && WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                    written == bytes.size())
            << path_;
    }
    // Empty when it is gone.
    std::optional<std::string> Read() const {
        ScopedHandle file(CreateFileW(Wide().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
        if (!file) return std::nullopt;
        std::string bytes(GetFileSize(file.get(), nullptr), '\0');
        DWORD got = 0;
        if (!ReadFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr)) return std::nullopt;
        return bytes.substr(0, got);
    }

private:
    std::wstring Wide() const { return L"\\\\?\\" + std::wstring(path_.begin(), path_.end()); }

    std::string path_;
};

// Windows' rule for its wide calls, which Wine's do not keep (they take any
// length): a path of MAX_PATH characters or more that is not in the \\?\
// form is refused before any file system is asked, as too long or as not
// found. Given to the two calls that reach a screenshot first, opening it and
// reading its attributes, while the patch lives.
class WindowsPathLimit {
public:
    explicit WindowsPathLimit(DWORD error) {
        error_ = error;
        realCreateFile_ = reinterpret_cast<decltype(&CreateFileW)>(createFile_.Original());
        realGetFileAttributes_ = reinterpret_cast<decltype(&GetFileAttributesW)>(getFileAttributes_.Original());
    }
    bool Applied() const { return createFile_.Applied() && getFileAttributes_.Applied(); }

private:
    static bool Refused(LPCWSTR path) {
        if (std::wcslen(path) < MAX_PATH || std::wcsncmp(path, L"\\\\?\\", 4) == 0) return false;
        SetLastError(error_);
        return true;
    }
    static HANDLE WINAPI CreateFile(LPCWSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                                    DWORD disposition, DWORD flags, HANDLE copyFrom) {
        if (Refused(path)) return INVALID_HANDLE_VALUE;
        return realCreateFile_(path, access, share, security, disposition, flags, copyFrom);
    }
    static DWORD WINAPI GetFileAttributes(LPCWSTR path) {
        if (Refused(path)) return INVALID_FILE_ATTRIBUTES;
        return realGetFileAttributes_(path);
    }

    static inline DWORD error_ = 0;
    static inline decltype(&CreateFileW) realCreateFile_ = nullptr;
    static inline decltype(&GetFileAttributesW) realGetFileAttributes_ = nullptr;
    ImportPatch createFile_{"kernel32.dll", "CreateFileW", reinterpret_cast<const void*>(&CreateFile)};
    ImportPatch getFileAttributes_{"kernel32.dll", "GetFileAttributesW", reinterpret_cast<const void*>(&GetFileAttributes)};
};

// The game's own name for its first PNG: "\Screenshots\Shot00000.png" adds
// 26 characters to the System folder's path.
constexpr char kGamesFirstPng[] = "Shot00000.png";

// A game folder with the game's file and a Screenshots folder, its path of
// the given length.
std::string LongGameFolder(const TempDir& base, size_t length) {
    const std::string folder = FolderOfLength(base, length);
    WriteWholeFile(folder + "\\UnrealTournament.exe", "MZ");
    CreateDirectoryA(ScreenshotsFolderOf(folder).c_str(), nullptr);
    return folder;
}

// The patch's PNG, named as the game names it, in a deep System folder. On
// Windows one whose own path is 260 characters or more cannot be opened and
// stays with "its path is too long", first of all causes: a System folder of
// 233 characters is the longest whose PNGs are read. Under Wine the wide
// calls read it at any length. Converting in place, its JPEG must also fit
// in the Screenshots folder, by the program's own rule of 240 characters for
// the folder it goes to: a System folder of 228 characters is the longest.
struct LongPngCase {
    const char* name;
    SweepAction action;
    size_t gameFolderLength;
    DWORD windowsError;  // Windows' refusal of long paths, with this error; 0: Wine's own calls
    const char* cause;   // null: handled
    bool forGood;
};

class LongPngPathTest : public RunSweepTest, public testing::WithParamInterface<LongPngCase> {};

TEST_P(LongPngPathTest, IsHandledOrStaysWithTheCauseOfItsPath) {
    const LongPngCase& c = GetParam();
    TempDir base;
    request.action = c.action;
    request.gameFolder = LongGameFolder(base, c.gameFolderLength);
    ASSERT_EQ(request.gameFolder.size(), c.gameFolderLength);
    const std::string screenshots = ScreenshotsFolderOf(request.gameFolder);
    const std::string picture = shots::PngFile(shots::MakeShot(32, 16, 1));
    FileAtLongPath png(screenshots + "\\" + kGamesFirstPng, picture);
    ASSERT_EQ(png.path().size(), c.gameFolderLength + 26);

    SweepResult result;
    {
        std::optional<WindowsPathLimit> windows;
        if (c.windowsError) ASSERT_TRUE(windows.emplace(c.windowsError).Applied());
        result = Sweep();
    }

    const std::string outputFolder = c.action == SweepAction::ConvertInPlace ? screenshots : target.path();
    const bool moving = c.action == SweepAction::MoveUnconverted;
    const std::vector<std::string> outputs = SortedNames(outputFolder, moving ? "*" : "*.jpg");
    if (!c.cause) {
        EXPECT_FALSE(result.message) << Utf8(result.message->text);
        EXPECT_FALSE(png.Read()) << "the PNG stayed";
        EXPECT_EQ(outputs, std::vector<std::string>{moving ? "shot1.png" : "shot1.jpg"});
        return;
    }
    ASSERT_TRUE(result.message);
    const std::string verb = moving ? "moved" : "converted";
    EXPECT_EQ(Utf8(result.message->text), "1 screenshot could not be " + verb + " and stays where it is:\r" +
                                              "Screenshots\\" + kGamesFirstPng + " (" + c.cause + ")" +
                                              (c.forGood ? std::string("\r") + kNamedOnceOne : ""));
    EXPECT_EQ(png.Read(), picture);
    EXPECT_TRUE(outputs.empty());
}

constexpr char kItsPathIsTooLong[] = "its path is too long: delete it or move it away";
constexpr char kOutputFolderTooLong[] = "the output folder's path is too long for it";

INSTANTIATE_TEST_SUITE_P(
    Paths, LongPngPathTest,
    testing::Values(
        LongPngCase{"OnWindowsConvertAndMoveReadsAPathOf259", SweepAction::ConvertAndMove, 233,
                    ERROR_FILENAME_EXCED_RANGE, nullptr, false},
        LongPngCase{"OnWindowsConvertAndMoveRefusedAPathOf260", SweepAction::ConvertAndMove, 234,
                    ERROR_FILENAME_EXCED_RANGE, kItsPathIsTooLong, true},
        LongPngCase{"OnWindowsMoveReadsAPathOf259", SweepAction::MoveUnconverted, 233, ERROR_PATH_NOT_FOUND, nullptr,
                    false},
        LongPngCase{"OnWindowsMoveRefusedAPathOf260AsNotFound", SweepAction::MoveUnconverted, 234, ERROR_PATH_NOT_FOUND,
                    kItsPathIsTooLong, true},
        // Its own path comes first: the output folder's is too long as well.
        LongPngCase{"OnWindowsConvertInPlaceRefusedAPathOf260", SweepAction::ConvertInPlace, 234, ERROR_PATH_NOT_FOUND,
                    kItsPathIsTooLong, true},
        LongPngCase{"UnderWineConvertAndMoveReadsAPathOf261", SweepAction::ConvertAndMove, 235, 0, nullptr, false},
        LongPngCase{"UnderWineMoveReadsAPathOf261", SweepAction::MoveUnconverted, 235, 0, nullptr, false},
        LongPngCase{"ConvertInPlaceJpegJustFits", SweepAction::ConvertInPlace, 228, 0, nullptr, false},
        LongPngCase{"ConvertInPlaceJpegOneOver", SweepAction::ConvertInPlace, 229, 0, kOutputFolderTooLong, false},
        LongPngCase{"UnderWineConvertInPlaceReadsAPathOf261", SweepAction::ConvertInPlace, 235, 0,
                    kOutputFolderTooLong, false}),
    [](const testing::TestParamInfo<LongPngCase>& info) { return info.param.name; });

// ---------------------------------------------------------------------------
// What the player is told again.

// One cause of a screenshot that stays, and how the player may change the
// file without curing it.
enum class StayingFile { NotAPicture, TooLargeForJpeg, PathTooLong, ReadOnly, FolderOfAShotName, OutputFolderTooLong };

struct NamedAgainCase {
    const char* name;
    StayingFile file;
    const char* line;  // its line in the message
    bool forGood;      // named once while the program runs, and again once it changes
};

// The form keeps one memory for as long as the program runs: a screenshot
// that no game can change is named at the first sweep it stays in, then
// only once it has changed (its size, or its last-write time alone), and
// again after the next start; every other cause is named at every sweep.
class NamedAgainTest : public RunSweepTest, public testing::WithParamInterface<NamedAgainCase> {};

TEST_P(NamedAgainTest, OnceWhileTheProgramRunsOrAtEverySweep) {
    const NamedAgainCase& c = GetParam();
    TempDir base;
    NamedOnce memory;
    request.namedOnce = &memory;
    std::unique_ptr<FileAtLongPath> longPng;
    std::optional<WindowsPathLimit> windows;  // the one cause that only Windows gives
    std::string path = game.file("shot0000.bmp");
    switch (c.file) {
        case StayingFile::NotAPicture: game.write("shot0000.bmp", "this is no bitmap"); break;
        case StayingFile::TooLargeForJpeg:
            game.write("shot0000.bmp",
                       ToString(BuildBmp24(MakeBitmap(65501, 1, [](uint32_t, uint32_t) { return Rgb{}; }))));
            break;
        case StayingFile::ReadOnly:
            game.write("shot0000.bmp", ScreenshotBmp(1, 2, 3));
            SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY);
            break;
        case StayingFile::FolderOfAShotName: game.subfolder("shot0000.bmp"); break;
        case StayingFile::PathTooLong:
            windows.emplace(ERROR_FILENAME_EXCED_RANGE);
            ASSERT_TRUE(windows->Applied());
            [[fallthrough]];
        case StayingFile::OutputFolderTooLong:
            request.gameFolder = LongGameFolder(base, c.file == StayingFile::PathTooLong ? 234 : 229);
            path = ScreenshotsFolderOf(request.gameFolder) + "\\" + kGamesFirstPng;
            longPng = std::make_unique<FileAtLongPath>(path, "this is no PNG");
            break;
    }
    const std::string named = "1 screenshot could not be converted and stays where it is:\r" + std::string(c.line) +
                              (c.forGood ? std::string("\r") + kNamedOnceOne : "");
    auto expectNamed = [&](bool namedNow, const char* when) {
        SCOPED_TRACE(when);
        SweepResult result = Sweep();
        EXPECT_EQ(result.outcome, SweepOutcome::Done);
        EXPECT_EQ(result.report.stayed.size(), 1u) << "it stays whether or not it is named";
        if (!namedNow) {
            EXPECT_FALSE(result.message) << Utf8(result.message->text);
            return;
        }
        ASSERT_TRUE(result.message);
        EXPECT_EQ(Utf8(result.message->caption), kStayedCaption);
        EXPECT_EQ(Utf8(result.message->text), named);
    };

    expectNamed(true, "the first sweep it stays in");
    expectNamed(!c.forGood, "the next sweep");
    expectNamed(!c.forGood, "the one after");
    if (c.forGood) {
        // Another size: rewritten as no picture again.
        if (longPng) {
            longPng->Write("this is no PNG either");
        } else if (c.file == StayingFile::NotAPicture) {
            game.write("shot0000.bmp", "this is no bitmap either");
        } else {
            // The same bytes, later.
            ScopedHandle file(CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                                          OPEN_EXISTING, 0, nullptr));
            FILETIME written{};
            ASSERT_TRUE(file && GetFileTime(file.get(), nullptr, nullptr, &written));
            ULARGE_INTEGER later{{written.dwLowDateTime, written.dwHighDateTime}};
            later.QuadPart += 3600ull * 10000000;  // an hour
            written = {later.LowPart, later.HighPart};
            ASSERT_TRUE(SetFileTime(file.get(), nullptr, nullptr, &written));
        }
        expectNamed(true, "the first sweep after it changed");
        expectNamed(false, "the next sweep after it changed");
    }
    NamedOnce nextStart;
    request.namedOnce = &nextStart;
    expectNamed(true, "the first sweep after the next start");
}

INSTANTIATE_TEST_SUITE_P(
    Causes, NamedAgainTest,
    testing::Values(
        NamedAgainCase{"NotAPicture", StayingFile::NotAPicture,
                       "shot0000.bmp (not a bitmap or PNG: delete it or move it away)", true},
        NamedAgainCase{"TooLargeForJpeg", StayingFile::TooLargeForJpeg,
                       "shot0000.bmp (too large for JPEG: delete it or move it away)", true},
        NamedAgainCase{"PathTooLong", StayingFile::PathTooLong,
                       "Screenshots\\Shot00000.png (its path is too long: delete it or move it away)", true},
        NamedAgainCase{"ReadOnly", StayingFile::ReadOnly, "shot0000.bmp (read-only or open in a viewer)", false},
        NamedAgainCase{"FolderOfAShotName", StayingFile::FolderOfAShotName, "shot0000.bmp (cannot be read)", false},
        NamedAgainCase{"OutputFolderTooLong", StayingFile::OutputFolderTooLong,
                       "Screenshots\\Shot00000.png (the output folder's path is too long for it)", false}),
    [](const testing::TestParamInfo<NamedAgainCase>& info) { return info.param.name; });

// A screenshot named before stays unnamed beside a new one that stays: the
// message names the new one alone, and the handled ones are not "the other".
TEST_F(RunSweepTest, AScreenshotNamedBeforeIsLeftOutBesideANewOne) {
    NamedOnce memory;
    request.namedOnce = &memory;
    game.write("shot0000.bmp", "this is no bitmap");
    SweepResult first = Sweep();
    ASSERT_TRUE(first.message);

    game.write("shot0001.bmp", "nor is this");
    game.write("shot0002.bmp", ScreenshotBmp(1, 2, 3));
    SweepResult second = Sweep();
    ASSERT_TRUE(second.message);
    EXPECT_EQ(Utf8(second.message->text), "1 screenshot could not be converted and stays where it is:\r"
                                    "shot0001.bmp (not a bitmap or PNG: delete it or move it away)\r"
                                    "1 other was converted.\r" +
                                        std::string(kNamedOnceOne));
    EXPECT_EQ(second.report.stayed.size(), 2u);
    EXPECT_EQ(ReadWholeFile(game.file("shot0000.bmp")), "this is no bitmap");
    EXPECT_EQ(ReadWholeFile(game.file("shot0001.bmp")), "nor is this");
}

// The lock's name is taken by an object this copy may not open (a copy of
// another user, or an elevated one): this copy counts it as held and does
// not sweep until it can take the lock.
TEST_F(RunSweepTest, LockThatCannotBeOpenedCountsAsHeldByAnotherCopy) {
    const std::string picture = ScreenshotBmp(1, 2, 3);
    game.write("shot0000.bmp", picture);
    {
        PSECURITY_DESCRIPTOR denyEveryone = nullptr;
        ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorA("D:(D;;GA;;;WD)", SDDL_REVISION_1,
                                                                         &denyEveryone, nullptr));
        SECURITY_ATTRIBUTES attributes{sizeof attributes, denyEveryone, FALSE};
        ScopedHandle otherUsersLock(CreateMutexA(&attributes, TRUE, "Local\\Quillmere.Sweep"));
        LocalFree(denyEveryone);
        ASSERT_TRUE(otherUsersLock);
        ASSERT_EQ(CreateMutexA(nullptr, FALSE, "Local\\Quillmere.Sweep"), nullptr);
        ASSERT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));

        SweepResult result = Sweep();
        EXPECT_FALSE(result.message);
        EXPECT_EQ(result.outcome, SweepOutcome::AnotherCopySweeps) << "the sweep is still owed";
        EXPECT_EQ(SortedNames(game.path()), (std::vector<std::string>{"UnrealTournament.exe", "shot0000.bmp"}));
        EXPECT_TRUE(trayCalls.empty());
    }
    SweepResult result = Sweep();
    EXPECT_EQ(result.outcome, SweepOutcome::Done);
    EXPECT_EQ(SortedNames(game.path()), (std::vector<std::string>{"UnrealTournament.exe", "shot1.jpg"}));
}

}  // namespace
