#pragma once
// While a DialogWatcher lives, every dialog (#32770: message boxes, the
// folder picker) that this thread opens is recorded and answered from inside
// its own modal loop, so nothing ever waits for a user.

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

enum class DialogIcon { None, Information, Question, Warning, Error, Other };

struct DialogRecord {
    HWND window = nullptr;
    HWND owner = nullptr;
    std::string caption;
    // The message (static 0xFFFF), empty when none; in UTF-8, so that it has
    // every character the box shows, also those outside the code page.
    std::string text;
    std::vector<int> buttons;              // ids of the push buttons, in z-order
    std::vector<std::string> buttonTexts;  // their captions ("&Yes", "OK", ...)
    DialogIcon icon = DialogIcon::None;
    // The thread's other top-level windows that were disabled while it was open.
    std::vector<HWND> disabledWindows;
};

class DialogWatcher {
public:
    // Runs inside the dialog's modal loop, after it has been recorded and
    // before it is answered: it may drive the dialog or post messages.
    using WhileOpen = std::function<void(const DialogRecord& dialog)>;

    // Answers the n-th dialog with answers[n] (IDOK, IDYES, IDNO, IDCANCEL),
    // and every dialog past the list with IDOK.
    explicit DialogWatcher(std::vector<int> answers = {}, WhileOpen whileOpen = nullptr);
    ~DialogWatcher();
    DialogWatcher(const DialogWatcher&) = delete;
    DialogWatcher& operator=(const DialogWatcher&) = delete;

    const std::vector<DialogRecord>& dialogs() const { return dialogs_; }

private:
    static LRESULT CALLBACK CbtHook(int code, WPARAM wParam, LPARAM lParam);
    static void CALLBACK Answer(HWND, UINT, UINT_PTR timer, DWORD);
    void Handle(HWND dialog);

    HHOOK hook_ = nullptr;
    DialogWatcher* previous_ = nullptr;
    std::vector<int> answers_;
    WhileOpen whileOpen_;
    std::vector<HWND> seen_;
    std::vector<std::pair<UINT_PTR, HWND>> pending_;
    std::vector<DialogRecord> dialogs_;
};

// Text of a window (caption or control text).
std::string WindowText(HWND window);

// Runs a message loop of its own for that long, as a box's loop would while
// the user reads it: what the program's windows are sent meanwhile is handled.
void DispatchMessagesFor(DWORD milliseconds);
