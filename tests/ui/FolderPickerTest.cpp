/*
 * Opens the folder picker from each browse button and checks what it shows and what its answer
 * does to the edit beside the button. Browse sends the click, which returns once the dialog has
 * closed; meanwhile the watcher's callback inspects the dialog, selects an item in its tree and
 * notes what it saw in a PickerView. The tests then compare that view and the edit's text. The
 * small helpers read the dialog's controls through plain window and tree view messages.
 */
#include "tests/support/DialogWatcher.h"
#include "tests/ui/FormFixture.h"

#include "base/ScopedWin.h"

#include <commctrl.h>
#include <shlobj.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

std::string ClassOf(HWND window) {
    // The zeroed buffer makes a failed call give an empty name, which matches no class.
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

BOOL CALLBACK CollectChild(HWND child, LPARAM list) {
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
    // TRUE keeps the enumeration going; FALSE would end it at this child.
    return TRUE;
}

// EnumChildWindows also visits children of children, so a tree nested inside another control is
// found too.
std::vector<HWND> Descendants(HWND parent) {
    std::vector<HWND> found;
    EnumChildWindows(parent, &CollectChild, reinterpret_cast<LPARAM>(&found));
    return found;
}

HWND TreeOf(HWND dialog) {
    for (HWND child : Descendants(dialog))
        if (ClassOf(child) == WC_TREEVIEWA) return child;
    return nullptr;
}

// The message carries a pointer to this structure, which works because the dialog runs in the
// test's own process. If the request fails, the text stays empty.
std::string ItemText(HWND tree, HTREEITEM item) {
    char text[MAX_PATH] = {};
    TVITEMA data{};
    data.mask = TVIF_TEXT;
    data.hItem = item;
    data.pszText = text;
    data.cchTextMax = sizeof text;
    SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&data));
    return text;
}

// The root and the selected item are found without a starting item, so from may be left out for
// them; a child or next item needs it.
HTREEITEM Item(HWND tree, UINT relation, HTREEITEM from = nullptr) {
    return reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, relation, reinterpret_cast<LPARAM>(from)));
}

// Asks the shell for the name, since it depends on the system's language. The shell allocates the
// item list and leaves freeing it to the caller, hence the scoped owner.
std::string DrivesFolderName() {
    LPITEMIDLIST drives = nullptr;
    SHGetSpecialFolderLocation(nullptr, CSIDL_DRIVES, &drives);
    ScopedItemIdList owner(drives);
    SHFILEINFOA info{};
    // SHGFI_PIDL makes the first argument count as an item list instead of a path.
    SHGetFileInfoA(reinterpret_cast<LPCSTR>(drives), 0, &info, sizeof info, SHGFI_PIDL | SHGFI_DISPLAYNAME);
    return info.szDisplayName;
}

// What the picker showed when it opened.
struct PickerView {
    bool titleShown = false;
    std::string root;
    bool rootHasNoSibling = false;
    bool nothingBelowRootSelected = false;
    bool ownerDisabled = false;
    bool okEnabled = false;  // with the picked item selected
};

enum class Pick { Nothing, TheDrivesFolder, DriveC };

// The controls are given as functions of the form because the table exists before any test has
// built one.
struct BrowseCase {
    const char* name;
    TButton& (*button)(TFrmQuillmere&);
    TEdit& (*edit)(TFrmQuillmere&);
    const char* title;
};

class FolderPickerTest : public OptionsWindowFixture, public testing::WithParamInterface<BrowseCase> {
protected:
    void SetUp() override {
        OptionsWindowFixture::SetUp();
        form->Show();
        // A known text that no test picks, so a kept text, a replaced one and an emptied one can
        // be told apart.
        GetParam().edit(*form).SetText("C:\\windows");
    }

    // Clicks the browse button with the watcher answering, after selecting
    // the picked item in the tree. The answer is posted as a command, so an
    // item that the OK button would refuse can be confirmed all the same.
    PickerView Browse(int answer, Pick pick) {
        PickerView view;
        // The callback fills view by reference while the click below is still waiting, so view is
        // complete by the time it is returned.
        DialogWatcher watcher({answer}, [&](const DialogRecord& dialog) {
            for (HWND child : Descendants(dialog.window))
                if (ClassOf(child) == "Static" && WindowText(child) == GetParam().title) view.titleShown = true;
            HWND tree = TreeOf(dialog.window);
            HTREEITEM root = Item(tree, TVGN_ROOT);
            view.root = ItemText(tree, root);
            view.rootHasNoSibling = Item(tree, TVGN_NEXT, root) == nullptr;
            HTREEITEM selected = Item(tree, TVGN_CARET);
            // Either no selection or the root itself will do; only an item further down counts as
            // preselected.
            view.nothingBelowRootSelected = selected == nullptr || selected == root;
            view.ownerDisabled = dialog.owner == form->Handle() && !IsWindowEnabled(form->Handle());
            if (pick == Pick::Nothing) return;
            // If no C: drive turns up, the root stays picked, and the test that expects an enabled
            // OK button fails.
            HTREEITEM picked = root;
            if (pick == Pick::DriveC) {
                // Drives are looked for only after expanding, since a tree may add an item's
                // children no sooner than that.
                SendMessageA(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(root));
                for (HTREEITEM item = Item(tree, TVGN_CHILD, root); item; item = Item(tree, TVGN_NEXT, item))
                    if (ItemText(tree, item).find("(C:)") != std::string::npos) picked = item;
            }
            // The message returns after the dialog has handled the new selection, so the OK button
            // can be read straight away.
            SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(picked));
            view.okEnabled = IsWindowEnabled(GetDlgItem(dialog.window, IDOK));
        });
        SendMessageA(GetParam().button(*form).Handle(), BM_CLICK, 0, 0);
        EXPECT_EQ(watcher.dialogs().size(), 1u);
        return view;
    }
};

TEST_P(FolderPickerTest, OpensAtTheDrivesWithItsTitleAndCancelKeepsTheText) {
    PickerView view = Browse(IDCANCEL, Pick::Nothing);
    EXPECT_TRUE(view.titleShown);
    // Without this check, two failed lookups would give two empty names and pass as equal.
    EXPECT_FALSE(view.root.empty());
    EXPECT_EQ(view.root, DrivesFolderName());
    EXPECT_TRUE(view.rootHasNoSibling);
    EXPECT_TRUE(view.nothingBelowRootSelected);
    EXPECT_TRUE(view.ownerDisabled);
    EXPECT_EQ(GetParam().edit(*form).Text(), "C:\\windows");
}

TEST_P(FolderPickerTest, AConfirmedFolderBecomesTheText) {
    EXPECT_TRUE(Browse(IDOK, Pick::DriveC).okEnabled);
    // The root of a drive keeps its trailing backslash.
    EXPECT_EQ(GetParam().edit(*form).Text(), "C:\\");
}

// The drives folder is no file-system folder: the picker refuses it.
TEST_P(FolderPickerTest, OnlyFileSystemFoldersCanBeConfirmed) {
    EXPECT_FALSE(Browse(IDCANCEL, Pick::TheDrivesFolder).okEnabled);
    EXPECT_EQ(GetParam().edit(*form).Text(), "C:\\windows");
}

// Confirming differs from cancelling even when the item has no path: the old text is replaced by
// an empty one, not kept.
TEST_P(FolderPickerTest, AConfirmedItemWithoutAPathCountsAsChosenAndEmptiesTheText) {
    Browse(IDOK, Pick::TheDrivesFolder);
    EXPECT_EQ(GetParam().edit(*form).Text(), "");
}

// Each test above runs once for each button. The lambdas capture nothing, so they convert to the
// plain function pointers of BrowseCase.
INSTANTIATE_TEST_SUITE_P(
    Buttons, FolderPickerTest,
    testing::Values(BrowseCase{"GameFolder",
                               [](TFrmQuillmere& f) -> TButton& { return f.ButBrowseUtSystemFolder; },
                               [](TFrmQuillmere& f) -> TEdit& { return f.EditUtSystemFolder; },
                               "Select the Unreal tournament System Folder"},
                    BrowseCase{"TargetFolder",
                               [](TFrmQuillmere& f) -> TButton& { return f.ButBrowseScreenshotsFolderLocation; },
                               [](TFrmQuillmere& f) -> TEdit& { return f.EditCopyScreenshotsFolder; },
                               "Select the folder to save screenshots"}),
    [](const testing::TestParamInfo<BrowseCase>& info) { return std::string(info.param.name); });

}  // namespace
