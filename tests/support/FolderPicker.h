#pragma once
// The shell's folder picker (SHBrowseForFolder) that another process has
// open, driven as its user drives it: the tree opened from the drives down
// to a folder, the folder selected, OK pressed.

#include "tests/support/WaitLimit.h"

#include <windows.h>

#include <string>

namespace acceptance {

// The process's visible folder picker: a #32770 dialog holding a tree view,
// or nullptr after the wait.
HWND WaitForFolderPicker(DWORD processId, DWORD timeoutMs = kWaitLimitMs);
// Expands the tree item by item along the folder's path (a drive, then each
// folder by its name) and selects the last one; false when the tree does not
// show one of them.
bool SelectFolder(HWND picker, const std::string& path);
// Presses OK and waits until the picker has closed.
bool ConfirmFolderPicker(HWND picker, DWORD timeoutMs = kWaitLimitMs);

}  // namespace acceptance
