// Faults during a sweep, against the real Quillmere.exe driven from outside.
//
// Each case starts the program minimized to the tray, lets the stand-in game
// write a few screenshots, makes one thing go wrong before the game closes,
// and checks what the sweep leaves behind: the program still running, the
// right message or none, the watching picture back in the tray, and every
// screenshot either handled (its output complete, its source gone) or still
// in the game folder as the game wrote it. Then the fault is taken away where
// it can be, and a second run of the game shows that the watch goes on and
// that what was left is handled then.

#include "imaging/BitmapDecoder.h"
#include "sweep/FolderChecks.h"
#include "tests/support/Driver.h"
#include "tests/reliability/SmallDisks.h"
#include "tests/support/ImagingInMemory.h"
#include "tests/support/MessageBoxCheck.h"
#include "tests/support/MessageTexts.h"
#include "tests/support/TempDir.h"
#include "tools/shots/Shots.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace driver;

constexpr char kFormClass[] = "TFrmQuillmere";
constexpr int kCompression = 25;
constexpr DWORD kPageSize = 4096;  // what a tmpfs file takes its room in
constexpr char kHeldLeftover[] = "~quill00000000.tmp";

std::string HeldLeftoverBytes() { return shots::BmpFile(shots::MakeShot(40, 30, 3)); }

enum class Fault {
    TargetReadOnly,
    TargetRemovedDuringSweep,
    ScreenshotHeldForWriting,
    OutputNameHeldOpen,
    LeftoverHeldForReading,
    TruncatedInFileHeader,
    TruncatedInInfoHeader,
    TruncatedInPixels,
    BadSignature,
    ImpossibleSize,
    TooWideForJpeg,
    DiskFull,
    SourceReadOnly,
    SourceOpenInAViewer,
};

struct Message {
    const char* caption;
    const char* text;  // null: no message
};

constexpr Message kNone{nullptr, nullptr};
constexpr Message kConversionFailed{"Warning", kConversionMessage};
constexpr Message kMoveFailed{"Warning", kMoveMessage};
constexpr Message Stayed(const char* text) { return {kStayedCaption, text}; }

struct FaultCase {
    const char* name;
    SweepAction action;
    Fault fault;
    Message first;   // after the run with the fault
    Message second;  // after the next run
};

void PrintTo(const FaultCase& row, std::ostream* out) { *out << row.name; }

std::map<std::string, std::string> FilesIn(const std::string& folder, const std::string& pattern) {
    std::map<std::string, std::string> files;
    for (const std::string& name : SortedNames(folder, pattern)) files[name] = ReadWholeFile(folder + "\\" + name);
    return files;
}

// Names and sizes only: cheap enough to poll while a sweep runs.
std::map<std::string, uint64_t> SizesIn(const std::string& folder) {
    std::map<std::string, uint64_t> sizes;
    WIN32_FIND_DATAA found;
    ScopedFindHandle search(FindFirstFileA((folder + "\\*").c_str(), &found));
    if (!search) return sizes;
    do {
        sizes[found.cFileName] = uint64_t{found.nFileSizeHigh} << 32 | found.nFileSizeLow;
    } while (FindNextFileA(search.get(), &found));
    return sizes;
}

std::string Bytes(const std::vector<uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// What a sweep must write for a screenshot, made by the same code in this
// process; none when the screenshot cannot be converted.
std::optional<std::string> ExpectedJpeg(const std::string& bitmapFile) {
    try {
        MemoryByteSource source(std::span(reinterpret_cast<const uint8_t*>(bitmapFile.data()), bitmapFile.size()));
        return Bytes(EncodeJpeg(DecodeBitmap(source), 100 - kCompression));
    } catch (const ImagingError&) {
        return std::nullopt;
    }
}

uint64_t Pages(uint64_t bytes) { return (bytes + kPageSize - 1) / kPageSize; }

// A screenshot the game (or the test) put into the game folder.
struct Screenshot {
    std::string name;
    std::string bytes;
    std::optional<std::string> output;  // what handling it writes; none: it cannot be converted
    int outputs = 0;                    // found at the last check
};

// Moves the target folder away as soon as the sweep has begun to write into
// it, as when the user renames or removes it: moved rather than removed, so
// that what the sweep wrote there can still be counted.
class TargetSnatcher {
public:
    TargetSnatcher(std::string target, std::string away)
        : target_(std::move(target)), away_(std::move(away)), thread_([this] { Run(); }) {}
    ~TargetSnatcher() {
        stop_ = true;
        thread_.join();
    }
    bool moved() const { return moved_; }

private:
    void Run() {
        while (!stop_) {
            if (!SortedNames(target_, "shot*").empty() && MoveFileA(target_.c_str(), away_.c_str())) {
                moved_ = true;
                return;
            }
            Sleep(1);
        }
    }

    std::string target_;
    std::string away_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> moved_{false};
    std::thread thread_;  // last: starts once the rest is in place
};

class FaultMatrix : public testing::TestWithParam<FaultCase> {
protected:
    void SetUp() override {
        ASSERT_EQ(TrayIconCount(), 0) << "an icon is left in the tray";
        gameFolder_ = scratch_.subfolder("System");
        targetFolder_ = scratch_.subfolder("Shots");
        awayFolder_ = scratch_.file("Shots moved away");
        if (row().fault == Fault::TargetReadOnly || row().fault == Fault::DiskFull) {
            SmallDisks disks = ReadSmallDisks();
            if (!disks.skipped.empty()) GTEST_SKIP() << "no small file system: " << disks.skipped;
            if (row().fault == Fault::TargetReadOnly) {
                targetFolder_ = disks.readOnly;
            } else {
                fullDisk_ = disks.full;
                std::string onDisk = fullDisk_ + "\\" + row().name;
                RemoveTree(onDisk);  // left by a run that was ended
                DeleteFileA(FillerPath().c_str());
                ASSERT_TRUE(CreateDirectoryA(onDisk.c_str(), nullptr));
                (row().action == SweepAction::ConvertInPlace ? gameFolder_ : targetFolder_) = onDisk;
            }
        }
    }

    void TearDown() override {
        snatcher_.reset();
        holder_.reset();
        if (!fullDisk_.empty()) {
            DeleteFileA(FillerPath().c_str());
            RemoveTree(fullDisk_ + "\\" + GetParam().name);
        }
    }

    const FaultCase& row() const { return GetParam(); }
    DWORD pid() { return program_.process().id(); }
    std::string FillerPath() const { return fullDisk_ + "\\filler"; }

    void StartProgram() {
        auto flag = [&](SweepAction action) { return row().action == action ? "1" : "0"; };
        std::string ini = "[Settings]\r\nUT System Folder=" + gameFolder_ + "\r\nScreenshot Folder=" + targetFolder_ +
                          "\r\nCompression=" + std::to_string(kCompression) + "\r\nMinimized=1\r\nConvert=" +
                          flag(SweepAction::ConvertInPlace) + "\r\nConvertmove=" + flag(SweepAction::ConvertAndMove) +
                          "\r\nmove=" + flag(SweepAction::MoveUnconverted) + "\r\n";
        program_.WriteIni(ini + "disable=0\r\nfirstrun=0\r\n");
        program_.Start();
        form_ = WaitForTopLevelWindow(pid(), kFormClass);
        ASSERT_NE(form_, nullptr);
        ASSERT_TRUE(WaitForTrayIconCount(1));
        ASSERT_TRUE(WaitForTrayPicture(TrayPicture::Enabled));
    }

    std::vector<std::pair<int, int>> FirstShots() const {
        switch (row().fault) {
        // Large enough that the sweep is still writing when the folder goes.
        case Fault::TargetRemovedDuringSweep: return {{1600, 1200}, {1601, 1201}, {1602, 1202}, {1603, 1203}};
        // The game's files fit on the small disk, with room to fill.
        case Fault::DiskFull: return {{240, 160}, {241, 161}, {242, 162}};
        default: return {{64, 48}, {65, 49}, {66, 50}};
        }
    }

    std::string OutputFolder() const {
        return row().action == SweepAction::ConvertInPlace ? gameFolder_ : targetFolder_;
    }
    std::string OutputPattern() const {
        return row().action == SweepAction::MoveUnconverted ? "shot*.bmp" : "shot*.jpg";
    }
    // libjpeg's error leaves the empty output it was to fill; an output that
    // failed while it was written or flushed (a full disk) is deleted.
    bool CanLeaveEmptyOutput() const { return row().fault == Fault::TooWideForJpeg; }
    // A source whose copy was written but which could not be deleted is
    // handled again by the next sweep.
    bool CanRepeat() const {
        return row().fault == Fault::TargetRemovedDuringSweep && row().action == SweepAction::MoveUnconverted;
    }

    std::map<std::string, uint64_t> FolderState() {
        std::map<std::string, uint64_t> state;
        for (const std::string& folder : {gameFolder_, OutputFolder(), awayFolder_}) {
            for (const auto& [name, size] : SizesIn(folder)) state[folder + "\\" + name] = size;
        }
        return state;
    }

    // Takes every screenshot in the game folder not seen yet into the count.
    void RecordScreenshots() {
        for (const auto& [name, bytes] : FilesIn(gameFolder_, "shot*.bmp")) {
            bool seen = std::any_of(originals_.begin(), originals_.end(),
                                    [&](const Screenshot& shot) { return shot.name == name && shot.bytes == bytes; });
            if (seen) continue;
            originals_.push_back(
                {name, bytes, row().action == SweepAction::MoveUnconverted ? std::optional(bytes) : ExpectedJpeg(bytes)});
        }
    }

    // The fault's damaged screenshot, written beside the game's own.
    void WriteDamagedScreenshot() {
        std::string good = shots::BmpFile(shots::MakeShot(64, 48, 7));
        std::string damaged;
        switch (row().fault) {
        case Fault::TruncatedInFileHeader: damaged = good.substr(0, 10); break;
        case Fault::TruncatedInInfoHeader: damaged = good.substr(0, 30); break;
        case Fault::TruncatedInPixels: damaged = good.substr(0, 54 + (good.size() - 54) / 2); break;
        case Fault::BadSignature: damaged = "XY" + good.substr(2); break;
        case Fault::ImpossibleSize:
            // 60000 x 60000 pixels claimed by a file of a few kilobytes.
            damaged = good;
            damaged.replace(18, 4, std::string("\x60\xEA\x00\x00", 4));
            damaged.replace(22, 4, std::string("\x60\xEA\x00\x00", 4));
            break;
        case Fault::TooWideForJpeg: damaged = shots::BmpFile(shots::MakeShot(65501, 1, 7)); break;
        default: return;
        }
        WriteWholeFile(gameFolder_ + "\\shot0100.bmp", damaged);
    }

    // Another program opens the file; returns once it holds it.
    void HoldOpen(const std::string& path, const std::string& access, const std::string& share) {
        std::string eventName = "qm-holder-" + std::to_string(GetCurrentProcessId());
        ScopedHandle ready(CreateEventA(nullptr, TRUE, FALSE, eventName.c_str()));
        ASSERT_TRUE(ready);
        holder_ = std::make_unique<Process>(FILE_HOLDER_EXE, access + " --share " + share + " " + eventName + " \"" +
                                                                 path + "\"",
                                            std::string());
        ASSERT_EQ(WaitForSingleObject(ready.get(), kWaitLimitMs), WAIT_OBJECT_0)
            << "the holder did not open " << path;
    }

    // Leaves room for whole pages only: tmpfs gives files their room by pages.
    void FillDiskLeaving(uint64_t pages) {
        ULARGE_INTEGER available{}, total{}, free{};
        ASSERT_TRUE(GetDiskFreeSpaceExA((fullDisk_ + "\\").c_str(), &available, &total, &free));
        ASSERT_GE(available.QuadPart, pages * kPageSize);
        uint64_t left = available.QuadPart - pages * kPageSize;
        ScopedHandle filler(CreateFileA(FillerPath().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
        ASSERT_TRUE(filler);
        std::vector<char> zeros(64 * 1024);
        while (left > 0) {
            DWORD chunk = static_cast<DWORD>(std::min<uint64_t>(left, zeros.size()));
            DWORD written = 0;
            ASSERT_TRUE(WriteFile(filler.get(), zeros.data(), chunk, &written, nullptr) && written == chunk);
            left -= chunk;
        }
        filler.reset();
        ASSERT_TRUE(GetDiskFreeSpaceExA((fullDisk_ + "\\").c_str(), &available, &total, &free));
        ASSERT_EQ(available.QuadPart, pages * kPageSize);
    }

    // The fault, made while the game still runs: after its files are written,
    // before the sweep that its closing starts.
    void MakeFaultWhileTheGameRuns() {
        switch (row().fault) {
        case Fault::TargetRemovedDuringSweep:
            snatcher_ = std::make_unique<TargetSnatcher>(targetFolder_, awayFolder_);
            break;
        case Fault::ScreenshotHeldForWriting:
            // The game still writing it lets others read, not write.
            ASSERT_NO_FATAL_FAILURE(HoldOpen(gameFolder_ + "\\shot0001.bmp", "--write", "read"));
            break;
        case Fault::OutputNameHeldOpen:
            ASSERT_NO_FATAL_FAILURE(HoldOpen(targetFolder_ + "\\shot3.jpg", "--write", "none"));
            break;
        case Fault::LeftoverHeldForReading:
            // What a killed copy left, read by a scanner that shares reading.
            WriteWholeFile(targetFolder_ + "\\" + kHeldLeftover, HeldLeftoverBytes());
            ASSERT_NO_FATAL_FAILURE(HoldOpen(targetFolder_ + "\\" + kHeldLeftover, "--read", "read"));
            break;
        case Fault::DiskFull: {
            std::vector<uint64_t> pages;
            for (const Screenshot& shot : originals_) pages.push_back(Pages(shot.output->size()));
            uint64_t smallest = *std::min_element(pages.begin(), pages.end());
            uint64_t largest = *std::max_element(pages.begin(), pages.end());
            ASSERT_GT(smallest * 3, largest * 2) << "the outputs differ too much in size";
            // In place, each source deleted would make room for the next
            // output, so not even the first fits; elsewhere the first fits
            // and the second does not.
            uint64_t room = row().action == SweepAction::ConvertInPlace ? smallest / 2 : largest + smallest / 2;
            ASSERT_NO_FATAL_FAILURE(FillDiskLeaving(room));
            break;
        }
        case Fault::SourceReadOnly:
            ASSERT_TRUE(SetFileAttributesA((gameFolder_ + "\\shot0001.bmp").c_str(), FILE_ATTRIBUTE_READONLY));
            break;
        case Fault::SourceOpenInAViewer:
            // A viewer that lets others delete what it shows: a delete
            // would only be pending until it closes.
            ASSERT_NO_FATAL_FAILURE(HoldOpen(gameFolder_ + "\\shot0001.bmp", "--read", "read+delete"));
            break;
        default: break;
        }
    }

    // What the user does about the fault before the game's next run, where
    // anything can be done.
    void RemoveTheFault() {
        switch (row().fault) {
        case Fault::TargetRemovedDuringSweep:
            ASSERT_TRUE(snatcher_->moved()) << "the sweep wrote nothing into the target folder";
            snatcher_.reset();
            ASSERT_TRUE(MoveFileA(awayFolder_.c_str(), targetFolder_.c_str()));
            break;
        case Fault::ScreenshotHeldForWriting:
        case Fault::OutputNameHeldOpen:
        case Fault::LeftoverHeldForReading:
        case Fault::SourceOpenInAViewer: holder_.reset(); break;
        case Fault::DiskFull: ASSERT_TRUE(DeleteFileA(FillerPath().c_str())); break;
        default: ASSERT_NO_FATAL_FAILURE(TakeOutWhatCannotBeConverted()); break;
        }
    }

    // The user deletes the screenshots that cannot be converted: they must
    // have stayed as they were until then.
    void TakeOutWhatCannotBeConverted() {
        for (auto shot = originals_.begin(); shot != originals_.end();) {
            if (shot->output) {
                ++shot;
                continue;
            }
            std::string path = gameFolder_ + "\\" + shot->name;
            ASSERT_TRUE(FileExists(path)) << shot->name << " was taken";
            EXPECT_EQ(ReadWholeFile(path), shot->bytes) << shot->name << " was changed";
            ASSERT_TRUE(DeleteFileA(path.c_str()));
            shot = originals_.erase(shot);
        }
    }

    // Lets the game close and waits until the sweep that follows is over:
    // until it has changed the folders or opened a message box, and then
    // until the program handles messages again. A sweep runs inside one timer
    // tick and handles no messages, except while its last tray call waits for
    // the tray's process, which may be just before its message box opens.
    MessageBoxInfo CloseTheGameAndWaitForTheSweep(StandInGame& game, bool messageExpected) {
        std::map<std::string, uint64_t> before = FolderState();
        EXPECT_TRUE(game.Stop());
        EXPECT_TRUE(WaitUntil([&] { return !MessageBoxes(pid()).empty() || FolderState() != before; }))
            << "no sweep after the game closed";
        DWORD_PTR ignored = 0;
        EXPECT_TRUE(SendMessageTimeoutA(form_, WM_NULL, 0, 0, SMTO_NORMAL, 60000, &ignored))
            << "the program does not handle messages";
        return WaitForMessageBox(pid(), messageExpected ? kWaitLimitMs : 1000);
    }

    // A poll sees the game only while its window is there: the program
    // polls every 500 ms, and a busy machine may delay a tick.
    static void LetAPollSeeTheGame(ULONGLONG started) {
        ULONGLONG seen = started + 1500;
        ULONGLONG now = GetTickCount64();
        if (now < seen) Sleep(static_cast<DWORD>(seen - now));
    }

    // Every screenshot is still in the game folder as it was, with no
    // output, or has its output; nothing else was written. Returns how many
    // are still there.
    int CheckNothingLost() {
        for (Screenshot& shot : originals_) shot.outputs = 0;
        for (const std::string& folder : {OutputFolder(), awayFolder_}) {
            for (const std::string& name : SortedNames(folder, OutputPattern())) {
                // One of them may be held open, unreadable.
                if (folder == targetFolder_ && foreign_.count(name)) continue;
                std::string bytes = ReadWholeFile(folder + "\\" + name);
                auto source = std::find_if(originals_.begin(), originals_.end(),
                                           [&](const Screenshot& shot) { return shot.output == bytes; });
                if (source != originals_.end()) {
                    ++source->outputs;
                    continue;
                }
                EXPECT_TRUE(bytes.empty() && CanLeaveEmptyOutput())
                    << folder << "\\" << name << " (" << bytes.size() << " bytes) is no screenshot's output";
            }
        }
        std::map<std::string, std::string> sources = FilesIn(gameFolder_, "shot*.bmp");
        int kept = 0;
        for (const Screenshot& shot : originals_) {
            bool stays = sources.count(shot.name) && sources[shot.name] == shot.bytes;
            if (shot.outputs == 0) {
                EXPECT_TRUE(stays) << shot.name << " is lost";
                ++kept;
                continue;
            }
            if (!CanRepeat()) {
                EXPECT_FALSE(stays) << shot.name << " was handled and is still in the game folder";
                EXPECT_EQ(shot.outputs, 1) << shot.name << " was handled more than once";
            }
        }
        return kept;
    }

    // After each sweep: the program runs and shows the message or none, the
    // tray shows the watching picture, and no screenshot is lost.
    void ExpectSweepOutcome(const MessageBoxInfo& box, const Message& message) {
        if (message.text) {
            EXPECT_NE(box.window, nullptr) << "no message";
            if (box.window) {
                EXPECT_TRUE(IsMessageBox(box, message.caption, message.text, MB_ICONINFORMATION, {IDOK}));
                EXPECT_TRUE(AnswerMessageBox(box.window, IDOK));
            }
        } else {
            EXPECT_EQ(box.window, nullptr) << "unexpected message: " << box.text;
            if (box.window) AnswerMessageBox(box.window, IDOK);
        }
        EXPECT_TRUE(MessageBoxes(pid()).empty()) << "another message box is open";
        ASSERT_TRUE(program_.process().Running()) << "the program has ended";
        EXPECT_TRUE(WaitForTrayPicture(TrayPicture::Enabled)) << "the tray does not show the watching picture";
        int kept = CheckNothingLost();
        if (message.text) {
            EXPECT_GE(kept, 1) << "a failed sweep handled everything";
        } else {
            EXPECT_EQ(kept, 0) << "a sweep without a message left screenshots";
        }
    }

    TempDir scratch_;
    Program program_{QuillmereExe()};
    HWND form_ = nullptr;
    std::string gameFolder_;
    std::string targetFolder_;
    std::string awayFolder_;
    std::string fullDisk_;
    std::map<std::string, std::string> foreign_;  // output-folder files the test put there
    std::vector<Screenshot> originals_;
    std::unique_ptr<Process> holder_;
    std::unique_ptr<TargetSnatcher> snatcher_;
};

TEST_P(FaultMatrix, KeepsRunningTellsTheUserAndLosesNoScreenshot) {
    if (row().fault == Fault::OutputNameHeldOpen) {
        // Earlier shots in the target folder; a viewer shows the last one.
        for (int number = 1; number <= 3; ++number) {
            std::string name = "shot" + std::to_string(number) + ".jpg";
            foreign_[name] = "an earlier shot " + std::to_string(number);
            WriteWholeFile(targetFolder_ + "\\" + name, foreign_[name]);
        }
    }
    ASSERT_NO_FATAL_FAILURE(StartProgram());

    {
        StandInGame game(gameFolder_, {.makeExe = true, .shots = FirstShots()});
        ULONGLONG started = GetTickCount64();
        WriteDamagedScreenshot();
        RecordScreenshots();
        ASSERT_NO_FATAL_FAILURE(MakeFaultWhileTheGameRuns());
        LetAPollSeeTheGame(started);
        MessageBoxInfo box = CloseTheGameAndWaitForTheSweep(game, row().first.text != nullptr);
        ASSERT_NO_FATAL_FAILURE(ExpectSweepOutcome(box, row().first));
    }
    if (row().fault == Fault::OutputNameHeldOpen) {
        EXPECT_EQ(SortedNames(targetFolder_, "shot*.jpg"),
                  (std::vector<std::string>{"shot1.jpg", "shot2.jpg", "shot3.jpg", "shot4.jpg", "shot5.jpg",
                                            "shot6.jpg"}))
            << "the numbers go on after the held shot";
    }
    if (row().fault == Fault::LeftoverHeldForReading) {
        EXPECT_EQ(SortedNames(targetFolder_), std::vector<std::string>{kHeldLeftover}) << "the held leftover was touched";
    }

    ASSERT_NO_FATAL_FAILURE(RemoveTheFault());
    {
        StandInGame game(gameFolder_, {.makeExe = true, .shots = {{50, 40}}});
        ULONGLONG started = GetTickCount64();
        RecordScreenshots();
        LetAPollSeeTheGame(started);
        MessageBoxInfo box = CloseTheGameAndWaitForTheSweep(game, row().second.text != nullptr);
        ASSERT_NO_FATAL_FAILURE(ExpectSweepOutcome(box, row().second));
    }

    if (row().fault == Fault::LeftoverHeldForReading) {
        EXPECT_EQ(SortedNames(targetFolder_), std::vector<std::string>{"shot1.bmp"}) << "the leftover got no shot name";
        EXPECT_EQ(ReadWholeFile(targetFolder_ + "\\shot1.bmp"), HeldLeftoverBytes());
    }
    for (const auto& [name, bytes] : foreign_) {
        EXPECT_EQ(ReadWholeFile(targetFolder_ + "\\" + name), bytes) << name << " was changed";
    }
    if (row().fault == Fault::SourceReadOnly) {
        auto readOnly = std::find_if(originals_.begin(), originals_.end(),
                                     [](const Screenshot& shot) { return shot.name == "shot0001.bmp"; });
        ASSERT_NE(readOnly, originals_.end());
        EXPECT_TRUE(FileExists(gameFolder_ + "\\shot0001.bmp"));
        EXPECT_EQ(readOnly->bytes, ReadWholeFile(gameFolder_ + "\\shot0001.bmp"));
        EXPECT_EQ(readOnly->outputs, 0) << "a source that cannot be deleted keeps no output";
    }
}

// A damaged screenshot that no game can change, beside three good ones.
constexpr char kNotAPictureStayed[] =
    "1 screenshot could not be converted and stays where it is:\r"
    "shot0100.bmp (not a bitmap or PNG: delete it or move it away)\rThe other 3 were converted.\r"
    "No game can change the one to delete or move away: Quillmere names it once while it runs, and again if it "
    "changes.";
constexpr char kTooLargeStayed[] =
    "1 screenshot could not be converted and stays where it is:\r"
    "shot0100.bmp (too large for JPEG: delete it or move it away)\rThe other 3 were converted.\r"
    "No game can change the one to delete or move away: Quillmere names it once while it runs, and again if it "
    "changes.";

// The output side's failures stop the sweep with the action's warning; a
// screenshot that fails on its own stays, named with its cause.
const FaultCase kFaults[] = {
    {"TargetReadOnlyConvertAndMove", SweepAction::ConvertAndMove, Fault::TargetReadOnly, kConversionFailed,
     kConversionFailed},
    {"TargetReadOnlyMove", SweepAction::MoveUnconverted, Fault::TargetReadOnly, kMoveFailed, kMoveFailed},
    {"TargetRemovedDuringConvertAndMove", SweepAction::ConvertAndMove, Fault::TargetRemovedDuringSweep,
     kConversionFailed, kNone},
    {"TargetRemovedDuringMove", SweepAction::MoveUnconverted, Fault::TargetRemovedDuringSweep, kMoveFailed, kNone},
    {"ScreenshotHeldForWritingConvertInPlace", SweepAction::ConvertInPlace, Fault::ScreenshotHeldForWriting,
     Stayed("1 screenshot could not be converted and stays where it is:\r"
            "shot0001.bmp (still open in another program)\rThe other 2 were converted."),
     kNone},
    {"ScreenshotHeldForWritingMove", SweepAction::MoveUnconverted, Fault::ScreenshotHeldForWriting,
     Stayed("1 screenshot could not be moved and stays where it is:\r"
            "shot0001.bmp (still open in another program)\rThe other 2 were moved."),
     kNone},
    {"OutputNameHeldOpenConvertAndMove", SweepAction::ConvertAndMove, Fault::OutputNameHeldOpen, kNone, kNone},
    // In the target folder, which converting in place does not use.
    {"LeftoverHeldForReadingConvertInPlace", SweepAction::ConvertInPlace, Fault::LeftoverHeldForReading, kNone,
     kNone},
    {"TruncatedInFileHeader", SweepAction::ConvertInPlace, Fault::TruncatedInFileHeader,
     Stayed(kNotAPictureStayed),
     kNone},
    {"TruncatedInInfoHeader", SweepAction::ConvertInPlace, Fault::TruncatedInInfoHeader,
     Stayed(kNotAPictureStayed),
     kNone},
    {"TruncatedInPixelsIsConverted", SweepAction::ConvertInPlace, Fault::TruncatedInPixels, kNone, kNone},
    {"BadSignature", SweepAction::ConvertAndMove, Fault::BadSignature,
     Stayed(kNotAPictureStayed),
     kNone},
    {"BadSignatureIsMovedUnchanged", SweepAction::MoveUnconverted, Fault::BadSignature, kNone, kNone},
    {"ImpossibleSize", SweepAction::ConvertInPlace, Fault::ImpossibleSize,
     Stayed(kTooLargeStayed),
     kNone},
    {"TooWideForJpeg", SweepAction::ConvertInPlace, Fault::TooWideForJpeg,
     Stayed(kTooLargeStayed),
     kNone},
    {"DiskFullConvertInPlace", SweepAction::ConvertInPlace, Fault::DiskFull, kConversionFailed, kNone},
    {"DiskFullConvertAndMove", SweepAction::ConvertAndMove, Fault::DiskFull, kConversionFailed, kNone},
    {"DiskFullMove", SweepAction::MoveUnconverted, Fault::DiskFull, kMoveFailed, kNone},
    {"SourceReadOnlyConvertInPlace", SweepAction::ConvertInPlace, Fault::SourceReadOnly,
     Stayed("1 screenshot could not be converted and stays where it is:\r"
            "shot0001.bmp (read-only or open in a viewer)\rThe other 2 were converted."),
     Stayed("1 screenshot could not be converted and stays where it is:\r"
            "shot0001.bmp (read-only or open in a viewer)\rThe other one was converted.")},
    // Converted once the viewer has closed; moved at once, the viewer's
    // handle with it, since on one volume a move is a rename.
    {"SourceOpenInAViewerConvertInPlace", SweepAction::ConvertInPlace, Fault::SourceOpenInAViewer,
     Stayed("1 screenshot could not be converted and stays where it is:\r"
            "shot0001.bmp (read-only or open in a viewer)\rThe other 2 were converted."),
     kNone},
    {"SourceOpenInAViewerMove", SweepAction::MoveUnconverted, Fault::SourceOpenInAViewer, kNone, kNone},
    {"SourceReadOnlyMove", SweepAction::MoveUnconverted, Fault::SourceReadOnly,
     Stayed("1 screenshot could not be moved and stays where it is:\r"
            "shot0001.bmp (read-only or open in a viewer)\rThe other 2 were moved."),
     Stayed("1 screenshot could not be moved and stays where it is:\r"
            "shot0001.bmp (read-only or open in a viewer)\rThe other one was moved.")},
};

INSTANTIATE_TEST_SUITE_P(Faults, FaultMatrix, testing::ValuesIn(kFaults),
                         [](const testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

}  // namespace
