/*
 * Diverts the executable's Shell_NotifyIconA import to Record, which stores each call and passes
 * it on to the original function. Record is a plain callback without an object, so it finds its
 * recorder through the pointer active; one recorder can be in use at a time.
 */
#include "tests/support/ShellCallRecorder.h"

#include <cstring>
#include <stdexcept>

namespace {

using NotifyIcon = BOOL(WINAPI*)(DWORD, PNOTIFYICONDATAA);

ShellCallRecorder* active = nullptr;

}  // namespace

ShellCallRecorder::ShellCallRecorder(std::function<std::string()> note)
    : note_(std::move(note)),
      patch_("shell32.dll", "Shell_NotifyIconA", reinterpret_cast<const void*>(&ShellCallRecorder::Record)) {
    if (!patch_.Applied()) throw std::runtime_error("the executable does not import Shell_NotifyIconA");
    active = this;
}

ShellCallRecorder::~ShellCallRecorder() {
    active = nullptr;
}

BOOL WINAPI ShellCallRecorder::Record(DWORD message, PNOTIFYICONDATAA data) {
    // strnlen ends at the array's size, so a tip without a closing null is not read past szTip.
    active->calls_.push_back({message, data->uFlags, data->hIcon,
                              std::string(data->szTip, strnlen(data->szTip, sizeof data->szTip)), active->note_()});
    return reinterpret_cast<NotifyIcon>(active->patch_.Original())(message, data);
}
