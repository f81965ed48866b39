#pragma once
// Owners for Win32 resources: each closes its handle when it goes out of
// scope, so no error path releases anything by hand.

#include <windows.h>
#include <shlobj.h>

#include <string>
#include <type_traits>
#include <utility>

template <class Traits>
class Scoped {
public:
    using Type = typename Traits::Type;

    Scoped() = default;
    explicit Scoped(Type value) : value_(value) {}
    ~Scoped() { reset(); }

    Scoped(Scoped&& other) noexcept : value_(other.release()) {}
    Scoped& operator=(Scoped&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }
    Scoped(const Scoped&) = delete;
    Scoped& operator=(const Scoped&) = delete;

    Type get() const { return value_; }
    explicit operator bool() const { return Traits::IsValid(value_); }

    Type release() { return std::exchange(value_, Traits::Invalid()); }
    void reset(Type value = Traits::Invalid()) {
        if (Traits::IsValid(value_)) Traits::Close(value_);
        value_ = value;
    }

private:
    Type value_ = Traits::Invalid();
};

// CreateFile fails with INVALID_HANDLE_VALUE, most other calls with NULL.
struct FileHandleTraits {
    using Type = HANDLE;
    static Type Invalid() { return INVALID_HANDLE_VALUE; }
    static bool IsValid(Type h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }
    static void Close(Type h) { CloseHandle(h); }
};

struct FindHandleTraits {
    using Type = HANDLE;
    static Type Invalid() { return INVALID_HANDLE_VALUE; }
    static bool IsValid(Type h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }
    static void Close(Type h) { FindClose(h); }
};

struct IconTraits {
    using Type = HICON;
    static Type Invalid() { return nullptr; }
    static bool IsValid(Type h) { return h != nullptr; }
    static void Close(Type h) { DestroyIcon(h); }
};

template <class T>
struct GdiObjectTraits {
    using Type = T;
    static Type Invalid() { return nullptr; }
    static bool IsValid(Type h) { return h != nullptr; }
    static void Close(Type h) { DeleteObject(h); }
};

struct ItemIdListTraits {
    using Type = LPITEMIDLIST;
    static Type Invalid() { return nullptr; }
    static bool IsValid(Type p) { return p != nullptr; }
    static void Close(Type p) { CoTaskMemFree(p); }
};

struct MenuTraits {
    using Type = HMENU;
    static Type Invalid() { return nullptr; }
    static bool IsValid(Type h) { return h != nullptr; }
    static void Close(Type h) { DestroyMenu(h); }
};

// A DC from CreateCompatibleDC (not one from GetDC, which is released).
struct MemoryDcTraits {
    using Type = HDC;
    static Type Invalid() { return nullptr; }
    static bool IsValid(Type h) { return h != nullptr; }
    static void Close(Type h) { DeleteDC(h); }
};

// A mutex this thread has taken: released, then closed.
struct HeldMutexTraits {
    using Type = HANDLE;
    static Type Invalid() { return nullptr; }
    static bool IsValid(Type h) { return h != nullptr; }
    static void Close(Type h) {
        ReleaseMutex(h);
        CloseHandle(h);
    }
};

using ScopedHandle = Scoped<FileHandleTraits>;
using ScopedFindHandle = Scoped<FindHandleTraits>;
using ScopedIcon = Scoped<IconTraits>;
using ScopedFont = Scoped<GdiObjectTraits<HFONT>>;
using ScopedItemIdList = Scoped<ItemIdListTraits>;
using ScopedMenu = Scoped<MenuTraits>;
using ScopedMemoryDc = Scoped<MemoryDcTraits>;
using ScopedHeldMutex = Scoped<HeldMutexTraits>;

// Calls found(entry) for each entry the search gives for pattern (folders
// included); none when the search cannot start. A wide pattern searches
// with the W calls: the A calls give a name outside the ANSI code page in a
// best-fit form ("Alpha.png" for "Ālpha.png"), which names no file or
// another one.
template <class Char, class Found>
void ForEachFound(const std::basic_string<Char>& pattern, Found found) {
    constexpr bool kWide = std::is_same_v<Char, wchar_t>;
    std::conditional_t<kWide, WIN32_FIND_DATAW, WIN32_FIND_DATAA> entry;
    ScopedFindHandle search;
    auto next = [&] {
        if constexpr (kWide) {
            return FindNextFileW(search.get(), &entry);
        } else {
            return FindNextFileA(search.get(), &entry);
        }
    };
    if constexpr (kWide) {
        search.reset(FindFirstFileW(pattern.c_str(), &entry));
    } else {
        search.reset(FindFirstFileA(pattern.c_str(), &entry));
    }
    if (!search) return;
    do {
        found(entry);
    } while (next());
}
