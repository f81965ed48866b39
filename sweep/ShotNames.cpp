/*
 * Builds and recognises the two kinds of names the sweep gives its files: numbered shot names and
 * temporaries. A folder scan keeps the highest number among the names that pass IsShotName and
 * ShotNumber, and ShotPathAfter turns it into the next path. NextShotFileName scans at each call,
 * while ShotNumbering scans once and counts on in memory. Neither reserves the name on the disk,
 * so a rename to it can still find it taken.
 */
#include "sweep/ShotNames.h"

#include "base/AnsiText.h"
#include "base/IntParse.h"
#include "base/ScopedWin.h"

#include <climits>
#include <cstdio>
#include <cstdint>
#include <optional>
#include <stdexcept>

namespace {

constexpr char kShotPrefix[] = "shot";
constexpr size_t kShotPrefixLength = sizeof kShotPrefix - 1;

// b is ASCII.
bool EqualIgnoringAsciiCase(const wchar_t* a, const char* b, size_t count) {
    auto lower = [](wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c; };
    for (size_t i = 0; i < count; ++i)
        if (lower(a[i]) != lower(static_cast<wchar_t>(b[i]))) return false;
    return true;
}

// The number a found name carries, when it carries one in canonical form:
// shot0007.jpg, shot+7.jpg and shot 7.jpg carry none.
std::optional<int32_t> ShotNumber(const std::string& name, size_t extensionLength) {
    if (name.size() <= kShotPrefixLength + extensionLength) return std::nullopt;
    std::string digits = name.substr(kShotPrefixLength, name.size() - kShotPrefixLength - extensionLength);
    std::optional<int32_t> number = ParseInt32(digits);
    // Comparing lengths catches what parses without being canonical: 0007 read as 7 has one
    // character against four. A negative number that gets through never beats the 0 that
    // HighestShotNumber starts from.
    if (!number || std::to_string(*number).size() != digits.size()) return std::nullopt;
    return number;
}

}  // namespace

bool IsShotName(const std::wstring& name, const std::string& extension) {
    // The length test comes first, so that prefix and extension cannot overlap and both
    // comparisons stay inside the name.
    return name.size() >= kShotPrefixLength + extension.size() &&
           EqualIgnoringAsciiCase(name.data(), kShotPrefix, kShotPrefixLength) &&
           EqualIgnoringAsciiCase(name.data() + name.size() - extension.size(), extension.data(), extension.size());
}

bool IsPngScreenshotName(const std::wstring& name) {
    constexpr char kPng[] = ".png";
    constexpr size_t kPngLength = sizeof kPng - 1;
    return name.size() >= kPngLength &&
           EqualIgnoringAsciiCase(name.data() + name.size() - kPngLength, kPng, kPngLength);
}

bool LeavesRoomForEveryShotName(const std::string& folder) {
    // One character goes to the backslash and one to the terminating null: with 18 for the longest
    // name, a folder of up to 240 passes (240 + 1 + 18 = 259).
    return folder.size() + 1 + kLongestShotNameLength <= MAX_PATH - 1;
}

namespace {

// The A search serves here: shot names are ASCII, and another name in its
// best-fit form can at worst skip numbers, since no rename replaces a file.
int32_t HighestShotNumber(const std::string& folder, const std::string& extension) {
    // A folder without a numbered shot keeps 0, so its first output is shot1.
    int32_t highest = 0;
    ForEachFound(folder + "\\shot*" + extension, [&](const WIN32_FIND_DATAA& found) {
        if (!IsShotName(WideFromAnsi(found.cFileName), extension)) return;
        std::optional<int32_t> number = ShotNumber(found.cFileName, extension.size());
        if (number && *number > highest) highest = *number;
    });
    return highest;
}

std::string ShotPathAfter(int32_t highest, const std::string& folder, const std::string& extension) {
    // Wrapping to a negative number would name a file that may already exist.
    if (highest == INT32_MAX) throw std::runtime_error("No shot number is left in " + folder);
    return folder + "\\shot" + std::to_string(highest + 1) + extension;
}

}  // namespace

std::string NextShotFileName(const std::string& folder, const std::string& extension) {
    return ShotPathAfter(HighestShotNumber(folder, extension), folder, extension);
}

std::string ShotNumbering::NextPath(const std::string& folder, const std::string& extension) {
    auto [entry, isNew] = highest_.try_emplace(folder + '|' + extension);
    if (isNew) entry->second = HighestShotNumber(folder, extension);
    // Built before the count moves on: once the numbers run out, the throw leaves the entry at
    // INT32_MAX and it cannot wrap.
    std::string path = ShotPathAfter(entry->second, folder, extension);
    ++entry->second;
    return path;
}

void ShotNumbering::Rescan(const std::string& folder, const std::string& extension) {
    highest_.erase(folder + '|' + extension);
}

void ShotNumbering::GiveBack(const std::string& folder, const std::string& extension) {
    auto entry = highest_.find(folder + '|' + extension);
    // With 7 as the highest, NextPath gives shot8 and stores 8; this restores 7, so shot8 is given
    // again. After a Rescan there is no entry and nothing to undo.
    if (entry != highest_.end()) --entry->second;
}

namespace {

constexpr char kTemporaryPrefix[] = "~quill";
constexpr char kTemporaryExtension[] = ".tmp";
constexpr size_t kTemporaryDigits = 8;
constexpr size_t kTemporaryPrefixLength = sizeof kTemporaryPrefix - 1;
constexpr size_t kTemporaryExtensionLength = sizeof kTemporaryExtension - 1;
constexpr size_t kTemporaryNameLength = kTemporaryPrefixLength + kTemporaryDigits + kTemporaryExtensionLength;

// The folder checks leave room for the longest shot name, and so for every
// temporary too.
static_assert(kTemporaryNameLength <= kLongestShotNameLength);

}  // namespace

std::string TemporaryPattern() { return std::string(kTemporaryPrefix) + "*" + kTemporaryExtension; }

std::string TemporaryName(unsigned number) {
    char name[kTemporaryNameLength + 1];
    // Eight digits hold any 32-bit number, so the length is fixed: 10 gives ~quill0000000A.tmp, 18
    // characters and the null.
    std::snprintf(name, sizeof name, "%s%08X%s", kTemporaryPrefix, number, kTemporaryExtension);
    return name;
}

bool IsTemporaryName(const std::string& name) {
    if (name.size() != kTemporaryNameLength) return false;
    if (name.compare(0, kTemporaryPrefixLength, kTemporaryPrefix) != 0) return false;
    if (name.compare(kTemporaryPrefixLength + kTemporaryDigits, kTemporaryExtensionLength, kTemporaryExtension) != 0)
        return false;
    for (size_t i = kTemporaryPrefixLength; i < kTemporaryPrefixLength + kTemporaryDigits; ++i) {
        char c = name[i];
        // Lower-case digits are refused, as TemporaryName writes upper case only: RecoverLeftovers
        // may delete or rename whatever passes here, so a look-alike must not.
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
    }
    return true;
}
