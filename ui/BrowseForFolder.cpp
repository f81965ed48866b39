/*
 * Shows the shell's folder dialog and converts the chosen item into a file system path, with
 * scoped owners holding both item lists.
 */
#include "ui/BrowseForFolder.h"

#include "base/ScopedWin.h"

#include <shlobj.h>

std::pair<bool, std::string> BrowseForFolder(HWND Owner, const std::string& Title) {
    char path[MAX_PATH + 1] = {};
    LPITEMIDLIST drives = nullptr;
    SHGetSpecialFolderLocation(Owner, CSIDL_DRIVES, &drives);
    ScopedItemIdList root(drives);

    BROWSEINFOA browse{};
    browse.hwndOwner = Owner;
    browse.pidlRoot = root.get();
    browse.lpszTitle = Title.c_str();
    browse.ulFlags = BIF_RETURNONLYFSDIRS;
    ScopedItemIdList chosen(SHBrowseForFolderA(&browse));
    // A cancelled dialog returns a null list.
    if (!chosen) return {false, ""};
    SHGetPathFromIDListA(chosen.get(), path);
    return {true, path};
}
