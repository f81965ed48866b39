#pragma once
// What a long-running process holds, read from outside it: its GDI and USER
// objects, its kernel handles and its private bytes.
//
// Wine 8 answers GetGuiResources with 0 (ERROR_CALL_NOT_IMPLEMENTED),
// GetProcessHandleCount with 0 and PrivateUsage with 0. There the nearest
// honest measures are used instead:
// - GDI objects: the live entries of the process's GDI handle table, which
//   Wine keeps in the process and points to from its PEB (an icon's bitmaps
//   live there too, so a leaked icon shows);
// - USER objects: the process's windows, top-level, child and message-only
//   (Wine's other USER objects, menus and icons, cannot be seen from
//   outside);
// - kernel handles: the process's entries in the system handle list
//   (NtQuerySystemInformation, SystemHandleInformation);
// - private bytes: PagefileUsage, which Wine fills with the process's
//   resident anonymous memory and swap.

#include <windows.h>

#include <string>

namespace soak {

struct ResourceCounts {
    long gdiObjects = 0;
    long userObjects = 0;
    long kernelHandles = 0;
    long long privateBytes = 0;
};

ResourceCounts MeasureProcess(DWORD processId);

// One line per figure: how it was read on this system.
std::string HowMeasured(DWORD processId);

}  // namespace soak
