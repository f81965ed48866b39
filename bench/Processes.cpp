/*
 * Starts child programs and builds the paths and quoted arguments they need. Failures of the
 * Windows calls become exceptions, while a child's own failure comes back as its exit code for the
 * caller to judge.
 */
#include "bench/Processes.h"

#include "base/ScopedWin.h"

#include <stdexcept>

unsigned long RunProgram(const std::string& program, const std::string& arguments) {
    // CreateProcessA takes the command line as a writable buffer, hence a string of its own.
    std::string commandLine = Quoted(program) + " " + arguments;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    if (!CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &started)) {
        throw std::runtime_error("cannot start " + program);
    }
    ScopedHandle process(started.hProcess);
    ScopedHandle thread(started.hThread);
    WaitForSingleObject(process.get(), INFINITE);
    DWORD exitCode = 0;
    if (!GetExitCodeProcess(process.get(), &exitCode)) throw std::runtime_error("no exit code from " + program);
    return exitCode;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

std::string ThisProgram() {
    char path[MAX_PATH + 1];
    DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
    // A path too long for the buffer is cut and reported as the buffer's size, MAX_PATH + 1, so
    // the second test catches it.
    if (length == 0 || length > MAX_PATH) throw std::runtime_error("cannot find the bench's own path");
    return std::string(path, length);
}

std::string WineDrivePath(const std::string& unixPath) {
    std::string path = "Z:" + unixPath;
    for (char& c : path) {
        if (c == '/') c = '\\';
    }
    return path;
}
