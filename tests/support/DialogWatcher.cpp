/*
 * Records and answers the dialogs a thread opens, from inside their own modal loops. The CBT hook
 * notices an activated dialog and starts a timer, Answer matches the timer to its dialog, and
 * Handle reads the dialog, runs the caller's function and posts the answer. The callbacks have no
 * parameter for the object, so they find it through a thread-local pointer. Watchers may be nested
 * on one thread, the innermost getting the dialogs, and must be destroyed in reverse order of
 * creation.
 */
#include "tests/support/DialogWatcher.h"

#include "tests/support/Utf8Text.h"

#include <algorithm>
#include <stdexcept>

namespace {

thread_local DialogWatcher* activeWatcher = nullptr;

constexpr int kMessageTextId = 0xFFFF;

std::string ClassOf(HWND window) {
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

DialogIcon IconOf(HWND dialog) {
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        // SS_ICON is a value within the type bits, not a flag, so the bits are masked and compared
        // whole.
        if (ClassOf(child) != "Static" || (GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) != SS_ICON) continue;
        auto icon = reinterpret_cast<HICON>(SendMessageA(child, STM_GETICON, 0, 0));
        if (!icon) continue;
        // LoadIcon returns the same shared handle for a system icon each time, so comparing
        // handles is enough.
        if (icon == LoadIconA(nullptr, reinterpret_cast<LPCSTR>(IDI_INFORMATION))) return DialogIcon::Information;
        if (icon == LoadIconA(nullptr, reinterpret_cast<LPCSTR>(IDI_QUESTION))) return DialogIcon::Question;
        if (icon == LoadIconA(nullptr, reinterpret_cast<LPCSTR>(IDI_WARNING))) return DialogIcon::Warning;
        if (icon == LoadIconA(nullptr, reinterpret_cast<LPCSTR>(IDI_ERROR))) return DialogIcon::Error;
        return DialogIcon::Other;
    }
    return DialogIcon::None;
}

struct ThreadWindows {
    HWND except;
    std::vector<HWND> disabled;
};

BOOL CALLBACK CollectDisabled(HWND window, LPARAM param) {
    auto* windows = reinterpret_cast<ThreadWindows*>(param);
    if (window != windows->except && !IsWindowEnabled(window)) windows->disabled.push_back(window);
    return TRUE;
}

}  // namespace

// The buffer has one character more for the terminator, and the final resize cuts the text to what
// was really copied.
std::string WindowText(HWND window) {
    int length = GetWindowTextLengthA(window);
    std::string text(length + 1, '\0');
    text.resize(GetWindowTextA(window, text.data(), length + 1));
    return text;
}

DialogWatcher::DialogWatcher(std::vector<int> answers, WhileOpen whileOpen)
    : previous_(activeWatcher), answers_(std::move(answers)), whileOpen_(std::move(whileOpen)) {
    hook_ = SetWindowsHookExA(WH_CBT, &DialogWatcher::CbtHook, nullptr, GetCurrentThreadId());
    if (!hook_) throw std::runtime_error("DialogWatcher: cannot install the CBT hook");
    // Set only once the hook is in place: if the constructor throws, no destructor runs to restore
    // the previous watcher.
    activeWatcher = this;
}

DialogWatcher::~DialogWatcher() {
    // A timer left running would call Answer after this watcher is gone.
    for (auto& [timer, dialog] : pending_) KillTimer(nullptr, timer);
    UnhookWindowsHookEx(hook_);
    activeWatcher = previous_;
}

// A dialog is activated once its WM_INITDIALOG has run; it is read and
// answered a moment later, from a thread timer, which its modal loop
// dispatches.
LRESULT CALLBACK DialogWatcher::CbtHook(int code, WPARAM wParam, LPARAM lParam) {
    DialogWatcher* self = activeWatcher;
    if (self && code == HCBT_ACTIVATE) {
        auto dialog = reinterpret_cast<HWND>(wParam);
        // A dialog can be activated many times, and nested watchers each have a hook that leads
        // here, so seen_ makes sure it is answered only once.
        if (ClassOf(dialog) == "#32770" && std::find(self->seen_.begin(), self->seen_.end(), dialog) == self->seen_.end()) {
            self->seen_.push_back(dialog);
            UINT_PTR timer = SetTimer(nullptr, 0, USER_TIMER_MINIMUM, &DialogWatcher::Answer);
            self->pending_.emplace_back(timer, dialog);
        }
    }
    return CallNextHookEx(self ? self->hook_ : nullptr, code, wParam, lParam);
}

void CALLBACK DialogWatcher::Answer(HWND, UINT, UINT_PTR timer, DWORD) {
    // A timer repeats until it is killed. That must happen before Handle, whose callback may run a
    // message loop in which it would fire again.
    KillTimer(nullptr, timer);
    DialogWatcher* self = activeWatcher;
    if (!self) return;
    auto pending = std::find_if(self->pending_.begin(), self->pending_.end(),
                                [timer](const auto& entry) { return entry.first == timer; });
    if (pending == self->pending_.end()) return;
    HWND dialog = pending->second;
    // Removed before Handle, because a dialog opened during the callback adds to pending_ and
    // would invalidate the iterator.
    self->pending_.erase(pending);
    if (IsWindow(dialog)) self->Handle(dialog);
}

void DialogWatcher::Handle(HWND dialog) {
    DialogRecord record;
    record.window = dialog;
    record.owner = GetWindow(dialog, GW_OWNER);
    record.caption = WindowText(dialog);
    if (HWND text = GetDlgItem(dialog, kMessageTextId)) {
        std::wstring wide(GetWindowTextLengthW(text) + 1, L'\0');
        wide.resize(GetWindowTextW(text, wide.data(), static_cast<int>(wide.size())));
        record.text = Utf8(wide);
    }
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        LONG type = GetWindowLongA(child, GWL_STYLE) & BS_TYPEMASK;
        if (ClassOf(child) != "Button" || (type != BS_PUSHBUTTON && type != BS_DEFPUSHBUTTON)) continue;
        if (!IsWindowVisible(child)) continue;
        record.buttons.push_back(GetDlgCtrlID(child));
        record.buttonTexts.push_back(WindowText(child));
    }
    record.icon = IconOf(dialog);
    ThreadWindows windows{dialog, {}};
    EnumThreadWindows(GetCurrentThreadId(), &CollectDisabled, reinterpret_cast<LPARAM>(&windows));
    record.disabledWindows = std::move(windows.disabled);

    // The index is taken before the callback, which may open further dialogs. With answers {IDYES,
    // IDNO}, a dialog opened meanwhile gets IDNO and this one still gets IDYES.
    size_t index = dialogs_.size();
    dialogs_.push_back(record);
    // Passes the local record, since a nested dialog may make dialogs_ reallocate.
    if (whileOpen_) whileOpen_(record);
    int answer = index < answers_.size() ? answers_[index] : IDOK;
    // The callback may have closed the dialog already.
    if (IsWindow(dialog))
        PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(answer, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(dialog, answer)));
}

void DispatchMessagesFor(DWORD milliseconds) {
    DWORD start = GetTickCount();
    MSG msg;
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is 32
    // ms.
    while (GetTickCount() - start < milliseconds) {
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
        Sleep(5);
    }
}
