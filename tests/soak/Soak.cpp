#include "tests/soak/Soak.h"

#include "tests/support/Files.h"
#include "tests/support/FolderPicker.h"
#include "tests/support/SettingsFile.h"
#include "tests/support/TrayMenu.h"
#include "tests/support/Driver.h"
#include "tests/support/MessageTexts.h"
#include "tests/support/TempDir.h"
#include "ui/ControlIds.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <map>
#include <memory>
#include <cstdint>
#include <stdexcept>
#include <utility>

namespace soak {

namespace {

using namespace driver;
using acceptance::Action;

constexpr char kFormClass[] = "TFrmQuillmere";
// Above the numbers the game takes in one cycle, so it never takes this one.
constexpr char kFailingName[] = "shot0050.bmp";
// Both game folders get an empty file of this name; deleting it is how cycle 5 provokes the folder
// failure.
constexpr char kExeName[] = "UnrealTournament.exe";
// The tray menu's items, top to bottom: Show Options, Visit Velbrook, Exit.
constexpr int kShowOptionsItem = 0;
constexpr int kExitItem = 2;

// Indexed like the switch in Session::Cycle, so the two must stay in step: a failure at index 23
// is reported with entry 3.
const std::array<const char*, kCyclesPerPeriod> kCycleNames = {
    "convert in place, several screenshots of mixed sizes",
    "tray menu opened and closed, convert in place, no screenshot",
    "convert in place, a failing screenshot",
    "left click on the icon, convert in place with the window open, then convert and move",
    "convert and move",
    "folder failure, another game folder picked, then move unconverted",
    "move unconverted",
    "move unconverted, a failing screenshot",
    "tray menu opened and closed, move unconverted, no new screenshot",
    "move unconverted, then Show Options and convert in place",
};

using ShotSizes = std::vector<std::pair<int, int>>;
using FileContents = std::map<std::string, std::string>;

// What PlayAndCheck expects of a sweep: Handled means no message box at all, the other two a box
// with one exact caption and text.
enum class Outcome { Handled, ScreenshotFailure, FolderFailure };

void Require(bool condition, const std::string& what) {
    if (!condition) throw std::runtime_error(what);
}

std::string Joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "" : " ") + name;
    return "[" + text + "]";
}

// The size in a bitmap file's header; 0 x 0 for an empty file.
std::pair<int, int> BitmapSize(const std::string& bytes) {
    // Without this the at() calls below would throw for an empty file.
    if (bytes.empty()) return {0, 0};
    // Little-endian, built from the highest byte down: A0 00 00 00 gives 160. A header cut short
    // makes at() throw, which fails the cycle.
    auto le32 = [&](std::size_t at) {
        std::uint32_t value = 0;
        for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes.at(at + i));
        return static_cast<int>(value);
    };
    // Width and height follow the 14-byte file header and the 4-byte size field of the info
    // header, hence offsets 18 and 22.
    return {le32(18), le32(22)};
}

// The number of an output name shot<N><extension>, N in canonical decimal;
// 0 for any other name.
int OutputNumber(const std::string& name, const std::string& extension) {
    // The length test comes first so that the subtraction below cannot wrap and at least one
    // character is left for the number.
    if (name.size() <= 4 + extension.size() || !name.starts_with("shot") || !name.ends_with(extension)) return 0;
    std::string digits = name.substr(4, name.size() - 4 - extension.size());
    // Refusing a leading zero keeps shot0050.bmp from passing as output 50. Nine digits at most
    // always fit the int that stoi returns.
    if (digits.empty() || digits[0] == '0' || digits.size() > 9) return 0;
    for (char c : digits)
        if (!std::isdigit(static_cast<unsigned char>(c))) return 0;
    return std::stoi(digits);
}

std::vector<std::string> OutputNames(const std::string& folder, const std::string& extension) {
    std::vector<std::string> outputs;
    for (const std::string& name : SortedNames(folder))
        if (OutputNumber(name, extension) > 0) outputs.push_back(name);
    // Ordered by number, since by text shot10 would come before shot9. CheckHandled relies on
    // back() being the highest number.
    std::sort(outputs.begin(), outputs.end(), [&](const std::string& a, const std::string& b) {
        return OutputNumber(a, extension) < OutputNumber(b, extension);
    });
    return outputs;
}

bool IsFolder(const std::string& path) {
    DWORD attributes = GetFileAttributesA(path.c_str());
    // INVALID_FILE_ATTRIBUTES has every bit set, so the directory bit alone would make a missing
    // path look like a folder.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

template <class T>
std::vector<T> Sorted(std::vector<T> values) {
    // Works on its own copy. CheckHandled compares sorted lists because it does not assume which
    // screenshot got which output number.
    std::sort(values.begin(), values.end());
    return values;
}

// Owns the program under test and its folders for the whole soak. Between cycles the window is
// hidden in the tray, no message box is open, and activeGame_ and action_ match what the program
// is set to.
class Session {
public:
    explicit Session(DWORD pollMs);
    ~Session() {
        // Needed after a failed Require, when Exit was never reached. The destructor body runs
        // before the members go, so the process is ended before its folders are destroyed.
        if (quillmere_.process().Running()) quillmere_.process().Kill();
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    DWORD pid() { return quillmere_.process().id(); }
    // Once the program waits for input again.
    void WaitUntilIdle();
    void Cycle(int index);
    void Exit();

    Tally tally;

private:
    std::string GameFolder() const { return gameFolders_[activeGame_].path(); }
    // Converting in place writes beside the screenshots; the other two actions write to the target
    // folder.
    std::string OutputFolder() const { return action_ == Action::Convert ? GameFolder() : target_.path(); }
    std::string Extension() const { return action_ == Action::Move ? ".bmp" : ".jpg"; }

    void PlayAndCheck(const ShotSizes& shots, Outcome outcome);
    void CheckHandled(const FileContents& handled, const std::vector<std::string>& outputsBefore);
    void PlaceFailingScreenshot();
    void OpenAndCloseMenu();
    void ShowByLeftClick();
    void ShowOptionsFromMenu();
    void PickTheOtherGameFolder();
    void SwitchTo(Action action);
    void CloseToTray();
    bool Hidden() { return !IsWindowVisible(form_); }

    DWORD pollMs_;
    Program quillmere_{QuillmereExe()};
    std::array<TempDir, 2> gameFolders_;
    TempDir target_;
    // Index of the folder the program watches; it flips once per period, in cycle 5.
    int activeGame_ = 0;
    // The test's own record of the chosen action. Output folder, extension and expected message
    // text all follow from it.
    Action action_ = Action::Convert;
    HWND form_ = nullptr;
};

Session::Session(DWORD pollMs) : pollMs_(pollMs) {
    // Both folders get the file, so that the second one is ready when cycle 5 picks it.
    for (TempDir& folder : gameFolders_) folder.write(kExeName, "");
    acceptance::Settings settings;
    settings.gameFolder = GameFolder();
    settings.targetFolder = target_.path();
    settings.timerMs = static_cast<int>(pollMs);
    settings.action = action_;
    // The settings must be on disk before the start, as the program is to come up with them.
    quillmere_.WriteIni(settings.Text());
    // Started with the window open: closing it gives the watch the interval
    // of the settings (a start into the tray would poll every 500 ms).
    quillmere_.Start();
    form_ = WaitForTopLevelWindow(pid(), kFormClass);
    Require(form_ && WaitVisible(form_), "Quillmere shows no window");
    CloseToTray();
}

void Session::WaitUntilIdle() {
    ScopedHandle process(OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, pid()));
    // Only 0 means idle; a timeout and a failed call both return something else.
    Require(process && WaitForInputIdle(process.get(), kWaitLimitMs) == 0, "Quillmere does not get idle");
}

// Each case leaves the window in the tray for the next. The action goes from Convert to
// ConvertMove in case 3, to Move in case 5 and back to Convert in case 9, so every period starts
// with the same action.
void Session::Cycle(int index) {
    switch (index % kCyclesPerPeriod) {
    case 0: PlayAndCheck({{160, 120}, {48, 36}, {0, 0}, {33, 17}}, Outcome::Handled); break;
    case 1:
        OpenAndCloseMenu();
        PlayAndCheck({}, Outcome::Handled);
        break;
    case 2:
        // Placed before the game runs, so that one sweep meets both the failing screenshot and the
        // good one.
        PlaceFailingScreenshot();
        PlayAndCheck({{64, 48}}, Outcome::ScreenshotFailure);
        break;
    case 3:
        ShowByLeftClick();
        PlayAndCheck({{96, 72}}, Outcome::Handled);
        SwitchTo(Action::ConvertMove);
        CloseToTray();
        break;
    case 4: PlayAndCheck({{200, 150}, {0, 0}}, Outcome::Handled); break;
    case 5:
        // Makes the folder check fail; PickTheOtherGameFolder puts the file back.
        DeleteFileA((GameFolder() + "\\" + kExeName).c_str());
        PlayAndCheck({{40, 30}}, Outcome::FolderFailure);
        PickTheOtherGameFolder();
        SwitchTo(Action::Move);
        CloseToTray();
        break;
    case 6: PlayAndCheck({{120, 90}, {16, 16}}, Outcome::Handled); break;
    case 7:
        PlaceFailingScreenshot();
        PlayAndCheck({{24, 24}}, Outcome::ScreenshotFailure);
        break;
    case 8:
        OpenAndCloseMenu();
        PlayAndCheck({}, Outcome::Handled);
        break;
    case 9:
        PlayAndCheck({{256, 192}}, Outcome::Handled);
        ShowOptionsFromMenu();
        SwitchTo(Action::Convert);
        CloseToTray();
        break;
    }
}

void Session::PlayAndCheck(const ShotSizes& shots, Outcome outcome) {
    const std::string game = GameFolder();
    // Must be read before the game runs, because CheckHandled works out the next output number
    // from it.
    const std::vector<std::string> outputsBefore = OutputNames(OutputFolder(), Extension());
    // Read while the game runs: it is swept as soon as it has ended.
    FileContents sources;
    {
        StandInGame run(game, {.shots = shots});
        // Listing the folder instead of relying on shots also takes in a screenshot left by an
        // earlier folder failure, such as the one from cycle 5, whose folder becomes active again
        // in cycle 15.
        for (const std::string& name : acceptance::ScreenshotNames(game)) {
            // The failing one is never expected to be handled, and for Move it is a folder, which
            // has no bytes to read.
            if (name != kFailingName) sources[name] = ReadWholeFile(game + "\\" + name);
        }
        // One and a half polling intervals and a margin, so that the watch gets to see the game
        // running: 80 ms for a poll of 20 ms.
        Sleep(pollMs_ * 3 / 2 + 50);
        Require(run.Stop(), "the stand-in game did not end");
    }
    tally.written += static_cast<long>(shots.size());

    if (outcome == Outcome::Handled) {
        if (sources.empty()) {
            // A sweep that finds nothing shows nothing.
            Sleep(pollMs_ * 3 + 50);
        } else {
            Require(WaitUntil([&] { return acceptance::ScreenshotNames(game).empty(); }),
                    "screenshots left in the game folder: " + Joined(acceptance::ScreenshotNames(game)));
            // The icon is in the tray only while the window is hidden; in cycle 3 the window is
            // open and there is nothing to look for.
            if (Hidden()) Require(WaitForTrayPicture(TrayPicture::Enabled), "the tray does not show the watch");
        }
        Require(MessageBoxes(pid()).empty(), "a message box came");
        CheckHandled(sources, outputsBefore);
        return;
    }

    MessageBoxInfo box = WaitForMessageBox(pid());
    Require(box.window != nullptr, "no message box");
    // The failing screenshot stays, named with its cause; the one the game
    // wrote beside it is handled.
    const std::string verb = action_ == Action::Move ? "moved" : "converted";
    // The wording fits exactly one failing and one good screenshot, so a cycle that expects
    // ScreenshotFailure must play exactly one shot.
    const std::string stayed =
        "1 screenshot could not be " + verb + " and stays where it is:\r" + kFailingName +
        (action_ == Action::Move ? " (cannot be read)\rThe other one was moved."
                                 : std::string(" (not a bitmap or PNG: delete it or move it away)\r"
                                               "The other one was converted.\r") +
                                       kNamedOnceOne);
    const bool told = outcome == Outcome::FolderFailure
                          ? box.caption == "Warning" && box.text == kGameFolderMessage
                          : box.caption == kStayedCaption && box.text == stayed;
    Require(told, "the message box says: " + box.text);
    if (outcome == Outcome::FolderFailure) {
        // Checked while the box is still open. The folder picker is reached from this window
        // afterwards.
        Require(IsWindowVisible(form_), "the window is not shown");
        Require(TrayIconCount() == 0, "the icon is still in the tray");
    }
    Require(AnswerMessageBox(box.window, IDOK), "the message box does not close");

    const std::vector<std::string> left = acceptance::ScreenshotNames(game);
    // Starts as everything the game left and loses each name still in the folder; what remains
    // must have become an output.
    FileContents handled = sources;
    for (const std::string& name : left) {
        Require(name == kFailingName || sources.contains(name), "a screenshot came from nowhere: " + name);
        handled.erase(name);
    }
    if (outcome == Outcome::FolderFailure) {
        Require(handled.empty(), "screenshots were handled after a folder failure");
    } else {
        Require(std::find(left.begin(), left.end(), kFailingName) != left.end(),
                "the failing screenshot is gone from the game folder");
    }
    // Includes the failing one. A screenshot left by a folder failure can be counted again as
    // moved once its folder is active again, so the totals need not add up to written.
    tally.leftAfterFailure += static_cast<long>(left.size());
    // After a folder failure handled is empty, so this demands that the output folder has not
    // changed.
    CheckHandled(handled, outputsBefore);
    // The user takes the failing one away; the others wait for the next run.
    std::string failing = game + "\\" + kFailingName;
    // The failing screenshot is a folder under Move and a file otherwise. Whichever call does not
    // apply fails without effect, so neither result is checked.
    if (IsFolder(failing)) RemoveDirectoryA(failing.c_str());
    DeleteFileA(failing.c_str());
    if (Hidden()) Require(WaitForTrayPicture(TrayPicture::Enabled), "the tray does not show the watch");
}

// Each handled screenshot has become the next output of its folder: a JPEG
// of its size, or a byte-identical copy. The user then clears the folder but
// for its last output, so the numbers go on.
void Session::CheckHandled(const FileContents& handled, const std::vector<std::string>& outputsBefore) {
    const std::string folder = OutputFolder();
    const std::string extension = Extension();
    std::vector<std::string> outputs = OutputNames(folder, extension);
    // Numbering goes on from the highest output. With shot4.jpg there before and two handled, the
    // folder must hold shot4.jpg, shot5.jpg and shot6.jpg.
    const int next = outputsBefore.empty() ? 1 : OutputNumber(outputsBefore.back(), extension) + 1;
    std::vector<std::string> expected = outputsBefore;
    for (const std::string& name : acceptance::ShotNames(next, static_cast<int>(handled.size()), extension))
        expected.push_back(name);
    // Whole lists are compared, so a missing, extra or misnumbered output fails alike.
    Require(outputs == expected, "the output folder holds " + Joined(outputs) + ", not " + Joined(expected));

    std::vector<std::string> sourceBytes, outputBytes;
    std::vector<std::pair<int, int>> sourceSizes, outputSizes;
    for (const auto& [name, bytes] : handled) {
        sourceBytes.push_back(bytes);
        sourceSizes.push_back(BitmapSize(bytes));
    }
    // The lists matched, so the first outputsBefore.size() entries are the old outputs and the
    // rest are new.
    for (std::size_t i = outputsBefore.size(); i < outputs.size(); ++i) {
        std::string bytes = ReadWholeFile(folder + "\\" + outputs[i]);
        if (action_ == Action::Move) {
            outputBytes.push_back(bytes);
        } else {
            outputSizes.push_back(acceptance::JpegSize(bytes));
        }
    }
    if (action_ == Action::Move) {
        Require(Sorted(outputBytes) == Sorted(sourceBytes), "a moved bitmap differs from its source");
        tally.moved += static_cast<long>(handled.size());
    } else {
        Require(Sorted(outputSizes) == Sorted(sourceSizes), "a JPEG is not the size of its screenshot");
        tally.converted += static_cast<long>(handled.size());
    }
    // Written as i + 1 < size so that an empty folder does not wrap size - 1 around. The last
    // output stays to carry the number forward.
    for (std::size_t i = 0; i + 1 < outputs.size(); ++i) DeleteFileA((folder + "\\" + outputs[i]).c_str());
}

// A bitmap that does not decode for the converting actions; for move
// unconverted, a folder of a screenshot's name, which cannot be copied.
void Session::PlaceFailingScreenshot() {
    std::string path = GameFolder() + "\\" + kFailingName;
    if (action_ == Action::Move) {
        Require(CreateDirectoryA(path.c_str(), nullptr), "cannot make " + path);
    } else {
        WriteWholeFile(path, "BM this is not a bitmap");
    }
    // PlayAndCheck adds only the game's own shots, so this one is counted here.
    ++tally.written;
}

void Session::OpenAndCloseMenu() {
    HWND menu = acceptance::OpenTrayMenu(form_, pid());
    Require(menu != nullptr, "the tray menu does not open");
    Require(DismissMenu(menu), "the tray menu does not close");
}

void Session::ShowByLeftClick() {
    TrayMouse(form_, WM_LBUTTONDOWN);
    Require(WaitVisible(form_), "a left click shows no window");
    Require(WaitForTrayIconCount(0), "the icon stays in the tray");
}

void Session::ShowOptionsFromMenu() {
    HWND menu = acceptance::OpenTrayMenu(form_, pid());
    Require(menu && ChooseMenuItem(menu, kShowOptionsItem), "Show Options cannot be chosen");
    Require(WaitVisible(form_), "Show Options shows no window");
    Require(WaitForTrayIconCount(0), "the icon stays in the tray");
}

// The user picks the other game folder in the folder picker, and puts back
// the UnrealTournament.exe of the one that failed.
void Session::PickTheOtherGameFolder() {
    const int other = 1 - activeGame_;
    // Posted, not sent: a sent click returns only when its handler does, and a handler waiting for
    // the picker would block the code that has to answer it.
    PostMessageA(FindControl(form_, kIdButBrowseUtSystemFolder), BM_CLICK, 0, 0);
    HWND picker = acceptance::WaitForFolderPicker(pid());
    Require(picker != nullptr, "no folder picker");
    Require(acceptance::SelectFolder(picker, gameFolders_[other].path()), "the folder picker does not show the folder");
    Require(acceptance::ConfirmFolderPicker(picker), "the folder picker does not close");
    Require(ControlText(form_, kIdEditUtSystemFolder) == gameFolders_[other].path(), "the picked folder is not set");
    // Must come before activeGame_ changes, while it still names the failed folder. Otherwise that
    // folder would lack the file when it is picked again a period later.
    gameFolders_[activeGame_].write(kExeName, "");
    activeGame_ = other;
}

void Session::SwitchTo(Action action) {
    const int id = action == Action::Convert       ? kIdRadButConvertSreenshots
                   : action == Action::ConvertMove ? kIdRadButCopyConvertSreenshots
                                                   : kIdRadButCopySreenshots;
    PostMessageA(FindControl(form_, id), BM_CLICK, 0, 0);
    Require(WaitUntil([&] { return IsChecked(form_, id); }), "the action cannot be chosen");
    // Changed only once the radio button is seen checked, so a failed switch cannot make later
    // checks look in the wrong folder.
    action_ = action;
}

void Session::CloseToTray() {
    // Closing hides the window and does not end the program; only Exit from the tray menu does
    // that here.
    RequestClose(form_);
    Require(WaitVisible(form_, false), "the window does not go to the tray");
    Require(WaitForTrayPicture(TrayPicture::Enabled), "the tray does not show the watch");
}

void Session::Exit() {
    HWND menu = acceptance::OpenTrayMenu(form_, pid());
    Require(menu && ChooseMenuItem(menu, kExitItem), "Exit cannot be chosen");
    Require(quillmere_.process().WaitForExit(), "Quillmere does not end");
    Require(quillmere_.process().ExitCode() == 0, "Quillmere ends with code " +
                                                      std::to_string(quillmere_.process().ExitCode()));
}

}  // namespace

SoakResult RunSoak(const SoakOptions& options, std::ostream& log) {
    SoakResult result;
    // Declared outside the try block so that the tally survives a failed cycle. It stays null if
    // the constructor throws, which tells a failed start from a failed cycle.
    std::unique_ptr<Session> session;
    const ULONGLONG started = GetTickCount64();
    int index = 0;
    try {
        session = std::make_unique<Session>(options.pollMs);
        result.howMeasured = HowMeasured(session->pid());
        const int total = options.warmUp + options.cycles;
        // The exit test sits between recording and playing, so a last record is taken after the
        // final cycle. With 20 warm-up cycles, 1000 cycles and a record every 50, records fall at
        // index 20, 70 and so on to 1020, 21 in all.
        for (index = 0;; ++index) {
            const int after = index - options.warmUp;
            // after is negative during the warm-up, which is never recorded. recordEvery must not
            // be 0, and cycles must be a multiple of it for the last record to fall at the end.
            if (after >= 0 && after % options.recordEvery == 0) {
                session->WaitUntilIdle();
                SoakRecord record{after, MeasureProcess(session->pid()), (GetTickCount64() - started) / 1000.0};
                result.records.push_back(record);
                log << "cycle " << record.cycle << ": GDI " << record.counts.gdiObjects << ", USER "
                    << record.counts.userObjects << ", handles " << record.counts.kernelHandles << ", private "
                    << record.counts.privateBytes / 1024 << " KiB, " << static_cast<long>(record.seconds) << " s"
                    << std::endl;
            }
            if (index == total) break;
            session->Cycle(index);
            // Set only after the cycle returns, so a cycle that throws is not counted.
            result.cyclesDone = index + 1;
        }
        session->Exit();
    } catch (const std::exception& error) {
        result.failure = session ? "cycle " + std::to_string(index) + " (" + kCycleNames[index % kCyclesPerPeriod] +
                                       "): " + error.what()
                                 : std::string("start: ") + error.what();
    }
    if (session) result.tally = session->tally;
    return result;
}

}  // namespace soak
