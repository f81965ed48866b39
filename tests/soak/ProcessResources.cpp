/*
 * Measures the GDI objects, USER objects, kernel handles and private bytes of a process given by
 * its id. MeasureProcess asks the documented call first and, where that gives no usable answer,
 * falls back to the GDI handle table in the process's memory, a walk over the windows, the
 * system-wide handle list, or a second memory counter. HowMeasured repeats the same probes to name
 * the source of each figure, so the two functions must change together. A process that cannot be
 * opened ends in a std::runtime_error.
 */
#include "tests/soak/ProcessResources.h"

#include "base/ScopedWin.h"

#include <psapi.h>
#include <winternl.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace soak {

namespace {

// Wine's GDI handle table: 0x10000 entries of 24 bytes, in use while the
// object type byte is set.
constexpr std::size_t kGdiHandleCount = 0x10000;
constexpr std::size_t kGdiEntrySize = 24;
constexpr std::size_t kGdiEntryTypeOffset = 14;
// PEB.GdiSharedHandleTable in a 32-bit process.
constexpr std::size_t kPebGdiTableOffset = 0x94;

constexpr ULONG kSystemHandleInformation = 16;
// The cast gives the negative number that a signed NTSTATUS holds, so the comparison with a
// returned status matches.
constexpr NTSTATUS kStatusInfoLengthMismatch = static_cast<NTSTATUS>(0xC0000004);

// Mirrors a record the system fills in, so the order and size of the fields must not change. In a
// 32-bit build it takes 4 + 1 + 1 + 2 + 4 + 4 = 16 bytes.
struct SystemHandleEntry {
    ULONG ownerProcessId;
    BYTE objectType;
    BYTE flags;
    USHORT handleValue;
    PVOID object;
    ACCESS_MASK access;
};

// The array is declared with one element but runs on for count entries, so this type is only laid
// over a larger buffer and never created by itself.
struct SystemHandleList {
    ULONG count;
    SystemHandleEntry handles[1];
};

using QuerySystemInformation = NTSTATUS(WINAPI*)(ULONG, PVOID, ULONG, PULONG);
using QueryInformationProcess = NTSTATUS(WINAPI*)(HANDLE, PROCESSINFOCLASS, PVOID, ULONG, PULONG);

// Function must match the real signature exactly, since the cast checks nothing. The module handle
// needs no release because GetModuleHandleA adds no reference.
template <class Function>
Function NtFunction(const char* name) {
    // Through void*: FARPROC takes no arguments, and GCC warns at a direct cast.
    auto function = reinterpret_cast<Function>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), name)));
    if (!function) throw std::runtime_error(std::string("ntdll has no ") + name);
    return function;
}

ScopedHandle OpenForReading(DWORD processId) {
    // PROCESS_VM_READ is what lets ReadProcessMemory reach the GDI table later.
    ScopedHandle process(OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, processId));
    if (!process) throw std::runtime_error("cannot open process " + std::to_string(processId));
    return process;
}

// GetGuiResources, or -1 where the system does not count.
long GuiResources(HANDLE process, DWORD kind) {
    // Zero is also a valid count, so only the last error tells the cases apart. It is cleared
    // first because a successful call need not reset it, and an old error could be mistaken for
    // this one.
    SetLastError(ERROR_SUCCESS);
    DWORD count = GetGuiResources(process, kind);
    if (count == 0 && GetLastError() == ERROR_CALL_NOT_IMPLEMENTED) return -1;
    return static_cast<long>(count);
}

// Follows two steps through the other process's memory: from the PEB to the table's address, then
// to the table itself. The address is read as four bytes, which fits a 32-bit target only.
long CountGdiHandleTable(HANDLE process) {
    PROCESS_BASIC_INFORMATION basic{};
    ULONG length = 0;
    if (NtFunction<QueryInformationProcess>("NtQueryInformationProcess")(process, ProcessBasicInformation, &basic,
                                                                          sizeof basic, &length) != 0)
        throw std::runtime_error("cannot find the process's PEB");
    std::uint32_t table = 0;
    // The PEB address is turned into a char pointer so that the offset counts bytes and not whole
    // structures.
    if (!ReadProcessMemory(process, static_cast<const char*>(static_cast<void*>(basic.PebBaseAddress)) +
                                        kPebGdiTableOffset,
                           &table, sizeof table, nullptr) ||
        table == 0)
        throw std::runtime_error("the process has no GDI handle table");
    // The whole table is copied in one read of 65536 * 24 = 1572864 bytes, so the count needs no
    // further calls into the process.
    std::vector<unsigned char> entries(kGdiHandleCount * kGdiEntrySize);
    if (!ReadProcessMemory(process, reinterpret_cast<const void*>(static_cast<std::uintptr_t>(table)),
                           entries.data(), entries.size(), nullptr))
        throw std::runtime_error("cannot read the process's GDI handle table");
    long count = 0;
    // For entry 2 the byte tested is at 2 * 24 + 14 = 62.
    for (std::size_t entry = 0; entry < kGdiHandleCount; ++entry)
        if (entries[entry * kGdiEntrySize + kGdiEntryTypeOffset] != 0) ++count;
    return count;
}

// Carried through the enumeration callbacks by address in their LPARAM, so one total builds up
// across top-level, child and message-only windows.
struct WindowCount {
    DWORD processId;
    long count = 0;
};

// Checks the owner again because a child can belong to another process than its parent. Returning
// TRUE keeps the enumeration going.
BOOL CALLBACK CountChild(HWND window, LPARAM param) {
    auto* windows = reinterpret_cast<WindowCount*>(param);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == windows->processId) ++windows->count;
    return TRUE;
}

BOOL CALLBACK CountTopLevel(HWND window, LPARAM param) {
    auto* windows = reinterpret_cast<WindowCount*>(param);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner != windows->processId) return TRUE;
    ++windows->count;
    // EnumChildWindows also visits the children of children, so CountChild must not descend by
    // itself or windows would be counted twice.
    EnumChildWindows(window, CountChild, param);
    return TRUE;
}

long CountWindows(DWORD processId) {
    WindowCount windows{processId};
    // The callbacks run before EnumWindows returns, so handing over the address of a local is
    // fine.
    EnumWindows(CountTopLevel, reinterpret_cast<LPARAM>(&windows));
    // EnumWindows leaves out the message-only windows.
    for (HWND window = FindWindowExA(HWND_MESSAGE, nullptr, nullptr, nullptr); window;
         window = FindWindowExA(HWND_MESSAGE, window, nullptr, nullptr))
        CountTopLevel(window, reinterpret_cast<LPARAM>(&windows));
    return windows.count;
}

long CountSystemHandles(DWORD processId) {
    auto query = NtFunction<QuerySystemInformation>("NtQuerySystemInformation");
    // Starts at 65536 bytes and doubles while the system calls the buffer too small. Handles
    // opened between two calls can lengthen the list, so each retry gets ample room.
    std::vector<char> buffer(1 << 16);
    NTSTATUS status;
    ULONG length = 0;
    while ((status = query(kSystemHandleInformation, buffer.data(), static_cast<ULONG>(buffer.size()), &length)) ==
           kStatusInfoLengthMismatch)
        buffer.resize(buffer.size() * 2);
    if (status != 0) throw std::runtime_error("cannot list the system's handles");
    const auto* list = reinterpret_cast<const SystemHandleList*>(buffer.data());
    long count = 0;
    // The list covers the whole system, hence the filter by owner.
    for (ULONG i = 0; i < list->count; ++i)
        if (list->handles[i].ownerProcessId == processId) ++count;
    return count;
}

// 0 from GetProcessHandleCount is Wine's stub: a live process holds handles.
long ProcessHandleCount(HANDLE process) {
    DWORD count = 0;
    // A failed call gives 0 as well, so callers turn to the system handle list in either case.
    return GetProcessHandleCount(process, &count) ? static_cast<long>(count) : 0;
}

// The extended structure begins with the fields of the plain one, which makes the cast valid; the
// size passed is what asks for PrivateUsage too.
PROCESS_MEMORY_COUNTERS_EX MemoryCounters(HANDLE process) {
    PROCESS_MEMORY_COUNTERS_EX memory{};
    memory.cb = sizeof memory;
    if (!GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory), sizeof memory))
        throw std::runtime_error("cannot read the process's memory counters");
    return memory;
}

}  // namespace

// The figures are taken one after another, not at one instant, so a process that is busy meanwhile
// can give counts that do not belong together.
ResourceCounts MeasureProcess(DWORD processId) {
    ScopedHandle process = OpenForReading(processId);
    ResourceCounts counts;
    counts.gdiObjects = GuiResources(process.get(), GR_GDIOBJECTS);
    if (counts.gdiObjects < 0) counts.gdiObjects = CountGdiHandleTable(process.get());
    counts.userObjects = GuiResources(process.get(), GR_USEROBJECTS);
    // This fallback sees windows only; other USER objects, such as menus and icons, are not part
    // of the figure.
    if (counts.userObjects < 0) counts.userObjects = CountWindows(processId);
    counts.kernelHandles = ProcessHandleCount(process.get());
    if (counts.kernelHandles == 0) counts.kernelHandles = CountSystemHandles(processId);
    PROCESS_MEMORY_COUNTERS_EX memory = MemoryCounters(process.get());
    // A running process has private memory, so a PrivateUsage of 0 is taken as not filled in.
    counts.privateBytes = static_cast<long long>(memory.PrivateUsage ? memory.PrivateUsage : memory.PagefileUsage);
    return counts;
}

// Probes the given process afresh, so it can be called without a measurement before it. Each
// condition has to mirror the fallback test in MeasureProcess, or the text would name the wrong
// source.
std::string HowMeasured(DWORD processId) {
    ScopedHandle process = OpenForReading(processId);
    std::string how;
    how += GuiResources(process.get(), GR_GDIOBJECTS) < 0 ? "GDI objects: live entries of the GDI handle table\n"
                                                          : "GDI objects: GetGuiResources\n";
    how += GuiResources(process.get(), GR_USEROBJECTS) < 0 ? "USER objects: windows (top-level, child, message-only)\n"
                                                           : "USER objects: GetGuiResources\n";
    how += ProcessHandleCount(process.get()) == 0 ? "kernel handles: entries in the system handle list\n"
                                                  : "kernel handles: GetProcessHandleCount\n";
    how += MemoryCounters(process.get()).PrivateUsage == 0 ? "private bytes: PagefileUsage\n"
                                                           : "private bytes: PrivateUsage\n";
    return how;
}

}  // namespace soak
