/*
 * Notes the calls the executable makes to Shell_NotifyIconA through its import table, then passes
 * them on to the real function. While a ShellCallRecorder lives, the import slot points at Record;
 * the destructor puts the saved pointer back. Record gets no context argument, so it finds its
 * recorder through active. Only one recorder may live at a time: a second would save Record itself
 * as passOn, and Record would call itself without end.
 */
#include "tests/sweep/ShellCallRecorder.h"

#include <cstring>
#include <stdexcept>

namespace {

using NotifyIcon = BOOL(WINAPI*)(DWORD, PNOTIFYICONDATAA);

ShellCallRecorder* active = nullptr;
NotifyIcon passOn = nullptr;

// The executable's import slot of shell32's Shell_NotifyIconA.
NotifyIcon* ImportSlot() {
    auto* base = reinterpret_cast<BYTE*>(GetModuleHandleA(nullptr));
    auto* headers = reinterpret_cast<IMAGE_NT_HEADERS*>(base + reinterpret_cast<IMAGE_DOS_HEADER*>(base)->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    for (auto* dll = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); dll->Name; ++dll) {
        if (_stricmp(reinterpret_cast<char*>(base + dll->Name), "shell32.dll") != 0) continue;
        // The loader overwrites FirstThunk with addresses, so the names are read from
        // OriginalFirstThunk, walked in step with it.
        auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + dll->OriginalFirstThunk);
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + dll->FirstThunk);
        for (; names->u1.AddressOfData; ++names, ++slots) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
            auto* byName = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<char*>(byName->Name), "Shell_NotifyIconA") == 0)
                return reinterpret_cast<NotifyIcon*>(&slots->u1.Function);
        }
    }
    throw std::runtime_error("the executable does not import Shell_NotifyIconA");
}

void Patch(NotifyIcon* slot, NotifyIcon value) {
    DWORD was = 0;
    if (!VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &was)) throw std::runtime_error("cannot patch imports");
    *slot = value;
    VirtualProtect(slot, sizeof *slot, was, &was);
}

}  // namespace

ShellCallRecorder::ShellCallRecorder(std::function<std::string()> note) : note_(std::move(note)) {
    NotifyIcon* slot = ImportSlot();
    // Both are set before the slot changes, since Record uses them from its first call on.
    passOn = *slot;
    active = this;
    Patch(slot, &ShellCallRecorder::Record);
}

ShellCallRecorder::~ShellCallRecorder() {
    Patch(ImportSlot(), passOn);
    active = nullptr;
}

BOOL WINAPI ShellCallRecorder::Record(DWORD message, PNOTIFYICONDATAA data) {
    // The tip is cut at the array's size if it has no terminator; note_ runs anew at each call.
    active->calls_.push_back({message, data->hIcon, std::string(data->szTip, strnlen(data->szTip, sizeof data->szTip)),
                              active->note_()});
    return passOn(message, data);
}
