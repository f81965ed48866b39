// StandInGame: plays the part of Unreal Tournament for Quillmere's tests.
//
//   StandInGame.exe --system DIR [--make-exe] [--shot WxH]... [--png WxH]...
//                   [--hold-last-ms N] [--run-ms N]
//
//   --system DIR  the game's System folder; it must exist.
//   --make-exe    creates DIR\UnrealTournament.exe (empty) unless it exists.
//   --shot WxH    writes one screenshot, a 24-bit bottom-up bitmap of W x H
//                 pixels, under the game's next name: shot0000.bmp,
//                 shot0001.bmp, ... the lowest 4-digit number not taken.
//                 "--shot 0" writes a zero-length file.
//   --png WxH     writes one screenshot as the game's patch 469 does: a PNG
//                 of 8-bit RGBA in DIR\Screenshots (created when missing)
//                 named Shot00000.png, Shot00001.png, ... one above the
//                 highest such number left there, so an emptied folder
//                 starts again at Shot00000.png. "--png 0" writes a
//                 zero-length file.
//                 Both repeat; the shots are written in the order given, the
//                 n-th with its own picture (seed n).
//   --hold-last-ms N
//                 the last shot is written only in part and stays open for
//                 writing (others may read it) until N milliseconds after the
//                 window has closed; then the rest is written and the file
//                 closed, as the patch's background writer can do.
//   --run-ms N    ends by itself after N milliseconds.
//
// Each folder's taken names are read once, as the program starts. The files
// come first, then the game's viewport window (class
// "UnrealTournamentUnrealWWindowsViewportWindow") is shown without taking
// the focus: once the window is there, every file is in place (the held one
// in part). The program runs until its window gets WM_CLOSE or the --run-ms
// time is up, finishes a held file, and exits with code 0. Bad arguments, a
// file that cannot be written or a window that cannot be made give a message
// on stderr and exit code 2.

#include "tools/shots/Shots.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr char kViewportClass[] = "UnrealTournamentUnrealWWindowsViewportWindow";
constexpr UINT_PTR kRunOutTimer = 1;

struct ShotSize {
    int width;
    int height;
    bool png;
};

struct Options {
    std::string systemFolder;
    bool makeExe = false;
    std::vector<ShotSize> shots;
    int holdLastMs = -1;  // -1: no file held
    int runMs = 0;
};

int ParseCount(const std::string& text, const std::string& what) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 6) {
        throw std::runtime_error("bad " + what + ": '" + text + "'");
    }
    return std::atoi(text.c_str());
}

ShotSize ParseShotSize(const std::string& text, bool png) {
    if (text == "0") return {0, 0, png};
    std::size_t x = text.find('x');
    if (x == std::string::npos) throw std::runtime_error("bad shot size '" + text + "', expected WxH or 0");
    ShotSize size{ParseCount(text.substr(0, x), "shot width"), ParseCount(text.substr(x + 1), "shot height"), png};
    if ((size.width == 0) != (size.height == 0)) throw std::runtime_error("bad shot size '" + text + "'");
    return size;
}

Options ParseArguments(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) throw std::runtime_error(arg + " needs a value");
            return argv[++i];
        };
        if (arg == "--system") {
            options.systemFolder = value();
        } else if (arg == "--make-exe") {
            options.makeExe = true;
        } else if (arg == "--shot") {
            options.shots.push_back(ParseShotSize(value(), false));
        } else if (arg == "--png") {
            options.shots.push_back(ParseShotSize(value(), true));
        } else if (arg == "--hold-last-ms") {
            options.holdLastMs = ParseCount(value(), "--hold-last-ms");
        } else if (arg == "--run-ms") {
            options.runMs = ParseCount(value(), "--run-ms");
        } else {
            throw std::runtime_error("unknown argument '" + arg + "'");
        }
    }
    if (options.systemFolder.empty()) throw std::runtime_error("--system DIR is required");
    if (options.holdLastMs >= 0 && options.shots.empty()) throw std::runtime_error("--hold-last-ms needs a shot");
    DWORD attributes = GetFileAttributesA(options.systemFolder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        throw std::runtime_error("no folder " + options.systemFolder);
    }
    return options;
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) throw std::runtime_error("cannot write " + path);
}

// The numbers of the names of the form prefix, digitCount digits, extension
// in a folder, in any case as the file system matches names, read with one
// look at it: trying each name in turn would cost one existence check per
// taken name for every shot, over a million for a backlog of 1,500.
std::vector<int> NumbersTaken(const std::string& folder, const std::string& prefix, std::size_t digitCount,
                              const std::string& extension) {
    std::vector<int> numbers;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\" + prefix + "*" + extension).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return numbers;
    do {
        const std::string name = found.cFileName;
        if (name.size() != prefix.size() + digitCount + extension.size() ||
            lstrcmpiA(name.substr(0, prefix.size()).c_str(), prefix.c_str()) != 0 ||
            lstrcmpiA(name.substr(prefix.size() + digitCount).c_str(), extension.c_str()) != 0)
            continue;
        const std::string number = name.substr(prefix.size(), digitCount);
        if (number.find_first_not_of("0123456789") == std::string::npos) numbers.push_back(std::atoi(number.c_str()));
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return numbers;
}

std::string ShotPath(const std::string& folder, const char* prefix, int digitCount, int number,
                     const char* extension) {
    char digits[8];
    std::snprintf(digits, sizeof(digits), "%0*d", digitCount, number);
    return folder + "\\" + prefix + digits + extension;
}

// The game's bitmaps, shot0000.bmp to shot9999.bmp: it takes the lowest free
// number, so a gap left by a deleted shot is filled before the numbers go on.
class BitmapNames {
public:
    explicit BitmapNames(const std::string& folder) : folder_(folder), taken_(kNames, false) {
        for (int number : NumbersTaken(folder, "shot", 4, ".bmp")) taken_[number] = true;
    }

    std::string TakeNext() {
        for (; next_ < kNames; ++next_) {
            if (taken_[next_]) continue;
            taken_[next_] = true;
            return ShotPath(folder_, "shot", 4, next_, ".bmp");
        }
        throw std::runtime_error("all 10000 shot names are taken in " + folder_);
    }

private:
    static constexpr int kNames = 10000;
    std::string folder_;
    std::vector<bool> taken_;
    int next_ = 0;
};

// The patch's PNGs, Shot00000.png on: one above the highest number left in
// the folder, gaps below it staying free, so an emptied folder starts again
// at Shot00000.png.
class PngNames {
public:
    explicit PngNames(const std::string& folder) : folder_(folder) {
        for (int number : NumbersTaken(folder, "Shot", 5, ".png")) next_ = std::max(next_, number + 1);
    }

    std::string TakeNext() {
        if (next_ >= kNames) throw std::runtime_error("no PNG name left after Shot99999.png in " + folder_);
        return ShotPath(folder_, "Shot", 5, next_++, ".png");
    }

private:
    static constexpr int kNames = 100000;
    std::string folder_;
    int next_ = 0;
};

// A shot still being written: its first half is on the disk, the rest comes
// at Finish. Readers may open it meanwhile, writers and deleters may not.
class HeldShot {
public:
    HeldShot(const std::string& path, std::string bytes) : path_(path), bytes_(std::move(bytes)) {
        file_ = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file_ == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot write " + path);
        Write(0, bytes_.size() / 2);
    }
    ~HeldShot() { CloseHandle(file_); }
    HeldShot(const HeldShot&) = delete;
    HeldShot& operator=(const HeldShot&) = delete;

    void Finish() { Write(bytes_.size() / 2, bytes_.size() - bytes_.size() / 2); }

private:
    void Write(std::size_t at, std::size_t count) {
        DWORD written = 0;
        if (!::WriteFile(file_, bytes_.data() + at, static_cast<DWORD>(count), &written, nullptr) || written != count)
            throw std::runtime_error("cannot write " + path_);
    }

    std::string path_;
    std::string bytes_;
    HANDLE file_;
};

// Returns the last shot, held, when the options say so.
std::unique_ptr<HeldShot> PrepareSystemFolder(const Options& options) {
    if (options.makeExe) {
        std::string exe = options.systemFolder + "\\UnrealTournament.exe";
        if (!Exists(exe)) WriteFile(exe, {});
    }
    const std::string pngFolder = options.systemFolder + "\\Screenshots";
    BitmapNames bitmapNames(options.systemFolder);
    PngNames pngNames(pngFolder);
    unsigned seed = 0;
    for (const ShotSize& size : options.shots) {
        shots::Picture picture = shots::MakeShot(size.width, size.height, seed++);
        if (size.png && !Exists(pngFolder) && !CreateDirectoryA(pngFolder.c_str(), nullptr))
            throw std::runtime_error("cannot create " + pngFolder);
        std::string path = size.png ? pngNames.TakeNext() : bitmapNames.TakeNext();
        std::string bytes = size.png ? shots::PngFile(picture) : shots::BmpFile(picture);
        if (options.holdLastMs >= 0 && &size == &options.shots.back())
            return std::make_unique<HeldShot>(path, std::move(bytes));
        WriteFile(path, bytes);
    }
    return nullptr;
}

void OnTimer(HWND window) {
    KillTimer(window, kRunOutTimer);
    PostMessageA(window, WM_CLOSE, 0, 0);
}

void OnPaint(HWND window) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    RECT client;
    GetClientRect(window, &client);
    FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    SetTextColor(dc, RGB(255, 200, 0));
    SetBkMode(dc, TRANSPARENT);
    DrawTextA(dc, "Stand-in game", -1, &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    EndPaint(window, &paint);
}

LRESULT CALLBACK ViewportProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_TIMER: OnTimer(window); return 0;
        case WM_PAINT: OnPaint(window); return 0;
        case WM_DESTROY: PostQuitMessage(0); return 0;
        default: return DefWindowProcA(window, message, wParam, lParam);
    }
}

int RunViewport(const Options& options) {
    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = ViewportProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.lpszClassName = kViewportClass;
    if (!RegisterClassA(&windowClass)) throw std::runtime_error("cannot register the viewport class");
    HWND window = CreateWindowExA(0, kViewportClass, "Unreal Tournament (stand-in)", WS_OVERLAPPEDWINDOW,
                                  CW_USEDEFAULT, CW_USEDEFAULT, 320, 240, nullptr, nullptr, instance, nullptr);
    if (!window) throw std::runtime_error("cannot create the viewport window");
    ShowWindow(window, SW_SHOWNOACTIVATE);
    if (options.runMs > 0) SetTimer(window, kRunOutTimer, options.runMs, nullptr);

    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        Options options = ParseArguments(argc, argv);
        std::unique_ptr<HeldShot> held = PrepareSystemFolder(options);
        RunViewport(options);
        if (held) {
            Sleep(static_cast<DWORD>(options.holdLastMs));
            held->Finish();
        }
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "StandInGame: %s\n", error.what());
        return 2;
    }
}
