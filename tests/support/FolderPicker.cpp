/*
 * Works another process's folder dialog through window messages. A test waits for the dialog,
 * selects a path and then confirms, in that order, because OK takes whatever the tree has
 * selected. Selecting splits the path into components, finds the drive below the tree's root and
 * goes down one level per component, reading item texts through memory placed in the dialog's
 * process. A missing window or item comes back as null or false, while a dialog that does not
 * answer throws.
 */
#include "tests/support/FolderPicker.h"

#include "base/ScopedWin.h"
#include "tests/support/Driver.h"

#include <commctrl.h>

#include <cctype>
#include <stdexcept>
#include <vector>

namespace acceptance {

using namespace driver;

namespace {

// Returning FALSE ends the enumeration at the first tree view; without one, the caller's handle
// keeps its null.
BOOL CALLBACK FindTree(HWND child, LPARAM found) {
    if (ClassName(child) != WC_TREEVIEWA) return TRUE;
    *reinterpret_cast<HWND*>(found) = child;
    return FALSE;
}

HWND TreeOf(HWND picker) {
    HWND tree = nullptr;
    EnumChildWindows(picker, FindTree, reinterpret_cast<LPARAM>(&tree));
    return tree;
}

// Success and answer are kept apart: a result of 0 is an ordinary reply, such as "no next item",
// while a time-out or a failed send throws.
LRESULT Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutA(window, message, wParam, lParam, SMTO_ABORTIFHUNG, kWaitLimitMs, &result))
        throw std::runtime_error("the folder picker does not answer");
    return static_cast<LRESULT>(result);
}

// A tree item's text lives in the picker's process: the item record and the
// text buffer are placed there for the tree to fill.
class RemoteItemReader {
public:
    // If either step throws, the destructor does not run, so it can rely on both the process
    // handle and the memory being there.
    explicit RemoteItemReader(HWND tree) : tree_(tree) {
        DWORD processId = 0;
        GetWindowThreadProcessId(tree, &processId);
        process_.reset(OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, processId));
        if (!process_) throw std::runtime_error("cannot open the folder picker's process");
        memory_ = static_cast<char*>(
            VirtualAllocEx(process_.get(), nullptr, kSize, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
        if (!memory_) throw std::runtime_error("cannot place memory in the folder picker's process");
    }
    // MEM_RELEASE requires a size of 0 and frees the whole block. process_ is still open here, as
    // members are destroyed after this body.
    ~RemoteItemReader() { VirtualFreeEx(process_.get(), memory_, 0, MEM_RELEASE); }
    RemoteItemReader(const RemoteItemReader&) = delete;
    RemoteItemReader& operator=(const RemoteItemReader&) = delete;

    std::string Text(HTREEITEM item) {
        TVITEMA record{};
        record.mask = TVIF_TEXT;
        record.hItem = item;
        // The 4096-byte block holds the record first and the text right after it. This must be an
        // address in the picker's process, since the tree writes there.
        record.pszText = memory_ + sizeof record;
        record.cchTextMax = static_cast<int>(kSize - sizeof record);
        if (!WriteProcessMemory(process_.get(), memory_, &record, sizeof record, nullptr))
            throw std::runtime_error("cannot write into the folder picker's process");
        // Passes the remote copy's address, because the tree could not follow a pointer to the
        // local record. An item it cannot describe reads as empty text.
        if (!Send(tree_, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(memory_))) return {};
        std::vector<char> text(kSize - sizeof record);
        if (!ReadProcessMemory(process_.get(), record.pszText, text.data(), text.size(), nullptr))
            throw std::runtime_error("cannot read from the folder picker's process");
        // The whole text area was copied, so this bounds the string even if no terminator came
        // with it.
        text.back() = '\0';
        return text.data();
    }

private:
    static constexpr SIZE_T kSize = 4096;
    HWND tree_;
    ScopedHandle process_;
    char* memory_ = nullptr;
};

// TVGN_ROOT and TVGN_CARET need no starting item, so callers pass null for those.
HTREEITEM Next(HWND tree, UINT relation, HTREEITEM from) {
    return reinterpret_cast<HTREEITEM>(Send(tree, TVM_GETNEXTITEM, relation, reinterpret_cast<LPARAM>(from)));
}

bool SameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

// The child of parent, once expanded, whose text the test accepts.
template <class Accept>
HTREEITEM ExpandAndFind(HWND tree, RemoteItemReader& reader, HTREEITEM parent, Accept accept) {
    // Must come before the children are asked for: the shell's tree may not add a folder's
    // children until it is expanded.
    Send(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(parent));
    for (HTREEITEM child = Next(tree, TVGN_CHILD, parent); child; child = Next(tree, TVGN_NEXT, child)) {
        if (accept(reader.Text(child))) return child;
    }
    return nullptr;
}

// Either slash separates, and empty parts are dropped: C:\Games\\Maps/ gives C:, Games, Maps.
std::vector<std::string> Components(const std::string& path) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start < path.size()) {
        std::size_t end = path.find_first_of("\\/", start);
        if (end == std::string::npos) end = path.size();
        if (end > start) parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

}  // namespace

HWND WaitForFolderPicker(DWORD processId, DWORD timeoutMs) {
    HWND found = nullptr;
    WaitUntil(
        [&] {
            for (HWND window : TopLevelWindows(processId)) {
                // Message boxes are #32770 dialogs too; the tree view tells the picker from them.
                if (ClassName(window) == "#32770" && IsWindowVisible(window) && TreeOf(window))
                    return (found = window) != nullptr;
            }
            return false;
        },
        timeoutMs);
    return found;
}

bool SelectFolder(HWND picker, const std::string& path) {
    HWND tree = TreeOf(picker);
    std::vector<std::string> parts = Components(path);
    // The path must begin with a drive such as C:, so relative and network paths are refused
    // before the other process is opened.
    if (!tree || parts.empty() || parts.front().size() != 2 || parts.front()[1] != ':') return false;
    RemoteItemReader reader(tree);
    // The tree's root is the computer, its children the drives: "Name (C:)".
    const std::string drive = "(" + parts.front() + ")";
    // Compares only the end of the text, whatever the drive's label: for C: the last four
    // characters must be (C:). The length test keeps the subtraction from wrapping round.
    HTREEITEM item = ExpandAndFind(tree, reader, Next(tree, TVGN_ROOT, nullptr), [&](const std::string& text) {
        return text.size() >= drive.size() && SameName(text.substr(text.size() - drive.size()), drive);
    });
    // Starts after the drive and stops at the first component not found. A path of just C: skips
    // the loop and selects the drive itself.
    for (std::size_t i = 1; item && i < parts.size(); ++i) {
        item = ExpandAndFind(tree, reader, item, [&](const std::string& text) { return SameName(text, parts[i]); });
    }
    if (!item) return false;
    Send(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
    // Reads the selection back, so true means the tree really took it.
    return Next(tree, TVGN_CARET, nullptr) == item;
}

bool ConfirmFolderPicker(HWND picker, DWORD timeoutMs) {
    HWND ok = GetDlgItem(picker, IDOK);
    if (!ok || !IsWindowEnabled(ok)) return false;
    // Posted rather than sent, so this call does not block while the dialog handles the click;
    // WaitGone bounds the wait instead.
    PostMessageA(ok, BM_CLICK, 0, 0);
    return WaitGone(picker, timeoutMs);
}

}  // namespace acceptance
