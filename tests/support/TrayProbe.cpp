/*
 * Reads the state of Wine's standalone tray from outside: which icon windows it holds and what tip
 * belongs to an icon. Icons are found by window class among the tray's children. For a tip, the
 * tooltips of the process that owns the icon are searched, and their tools are fetched through
 * memory placed in that process, since a pointer of this process means nothing there.
 */
#include "tests/support/TrayProbe.h"

#include "base/ScopedWin.h"

#include <commctrl.h>

namespace {

bool HasClass(HWND window, const char* className) {
    // A longer class name is cut to 63 characters, still longer than the names compared here, so
    // it cannot match by mistake. A failed call leaves the name empty.
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    return lstrcmpA(name, className) == 0;
}

BOOL CALLBACK CollectIcon(HWND window, LPARAM param) {
    if (HasClass(window, "__winex11_tray_icon")) reinterpret_cast<std::vector<HWND>*>(param)->push_back(window);
    return TRUE;
}

struct TooltipSearch {
    DWORD processId;
    std::vector<HWND> found;
};

BOOL CALLBACK CollectTooltip(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<TooltipSearch*>(param);
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    // Tooltips of other processes are left out, because the memory for reading tools is placed in
    // this one process.
    if (processId == search->processId && HasClass(window, TOOLTIPS_CLASSA)) search->found.push_back(window);
    return TRUE;
}

// A tooltip's tools are read through pointers into its own process: a
// TTTOOLINFOW with room for its text behind it, placed there.
class RemoteToolInfo {
public:
    // When the process cannot be opened or the memory not allocated, memory_ stays null and
    // placed() tells the caller.
    explicit RemoteToolInfo(DWORD processId)
        : process_(OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, processId)) {
        if (process_)
            memory_ = static_cast<char*>(
                VirtualAllocEx(process_.get(), nullptr, kSize, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    }
    ~RemoteToolInfo() {
        // Runs before the members are destroyed, while the process handle is still open.
        if (memory_) VirtualFreeEx(process_.get(), memory_, 0, MEM_RELEASE);
    }
    RemoteToolInfo(const RemoteToolInfo&) = delete;
    RemoteToolInfo& operator=(const RemoteToolInfo&) = delete;

    bool placed() const { return memory_ != nullptr; }

    // The tooltip's tool at index, its text copied behind the record; false
    // when there is none.
    bool Enumerate(HWND tooltip, WPARAM index, TTTOOLINFOW& tool, std::wstring& text) {
        TTTOOLINFOW record{};
        record.cbSize = sizeof record;
        // An address in the other process, not to be dereferenced here.
        record.lpszText = reinterpret_cast<LPWSTR>(memory_ + sizeof record);
        std::wstring emptyText(kTextChars, L'\0');
        // The text area is cleared for each tool, so the text of the one read before cannot pass
        // for this one's.
        if (!WriteProcessMemory(process_.get(), memory_, &record, sizeof record, nullptr) ||
            !WriteProcessMemory(process_.get(), record.lpszText, emptyText.data(), kTextChars * sizeof(wchar_t),
                                nullptr))
            return false;
        // Windows does not carry the data of this message across processes, so the pointer it gets
        // must already be valid in the tooltip's process.
        if (!SendMessageW(tooltip, TTM_ENUMTOOLSW, index, reinterpret_cast<LPARAM>(memory_))) return false;
        std::wstring copied(kTextChars, L'\0');
        if (!ReadProcessMemory(process_.get(), memory_, &tool, sizeof tool, nullptr) ||
            !ReadProcessMemory(process_.get(), record.lpszText, copied.data(), kTextChars * sizeof(wchar_t), nullptr))
            return false;
        // Makes sure that c_str() below ends inside the buffer, even when the text fills it.
        copied.back() = L'\0';
        text = copied.c_str();
        return true;
    }

private:
    // Comctl32 copies at most INFOTIPSIZE characters of a tool's text.
    static constexpr size_t kTextChars = 1024;
    static constexpr size_t kSize = sizeof(TTTOOLINFOW) + kTextChars * sizeof(wchar_t);

    ScopedHandle process_;
    char* memory_ = nullptr;
};

}  // namespace

std::vector<HWND> TrayIconWindows() {
    std::vector<HWND> icons;
    HWND tray = FindWindowA("__winex11_standalone_tray", nullptr);
    // No tray, or a hidden one, counts as no icons.
    if (!tray || !IsWindowVisible(tray)) return icons;
    EnumChildWindows(tray, &CollectIcon, reinterpret_cast<LPARAM>(&icons));
    return icons;
}

int TrayIconCount() { return static_cast<int>(TrayIconWindows().size()); }

bool WaitForTrayIconCount(int expected, DWORD timeoutMs) {
    DWORD start = GetTickCount();
    for (;;) {
        if (TrayIconCount() == expected) return true;
        // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10
        // it gives 32 ms.
        if (GetTickCount() - start > timeoutMs) return false;
        MSG msg;
        // A program that runs in this thread can change its icon only if its messages are still
        // handled during the wait.
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        Sleep(20);
    }
}

// Wine's tray gives each icon a tool of its own, named by the icon's window.
std::string TrayIconTip(HWND icon) {
    TooltipSearch search{};
    GetWindowThreadProcessId(icon, &search.processId);
    EnumWindows(&CollectTooltip, reinterpret_cast<LPARAM>(&search));
    RemoteToolInfo remote(search.processId);
    if (!remote.placed()) return {};
    for (HWND tooltip : search.found) {
        const LRESULT tools = SendMessageW(tooltip, TTM_GETTOOLCOUNT, 0, 0);
        for (LRESULT index = 0; index < tools; ++index) {
            TTTOOLINFOW tool{};
            std::wstring text;
            if (!remote.Enumerate(tooltip, static_cast<WPARAM>(index), tool, text)) continue;
            // Either field may name the icon's window; a tool is passed over when neither does.
            if (tool.hwnd != icon && tool.uId != reinterpret_cast<UINT_PTR>(icon)) continue;
            // The length includes the closing null, 4 for "abc". If the conversion fails it is 0,
            // and the single null kept below gives an empty tip.
            int bytes = WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
            std::string narrow(bytes > 0 ? bytes : 1, '\0');
            WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, narrow.data(), bytes, nullptr, nullptr);
            // Going through c_str() drops the counted null from the result.
            return narrow.c_str();
        }
    }
    return {};
}
