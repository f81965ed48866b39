#include "sweep/ShotNames.h"

#include "base/IntParse.h"
#include "base/ScopedWin.h"

#include <climits>
#include <cstdint>
#include <optional>
#include <stdexcept>

namespace {

constexpr char kShotPrefix[] = "shot";
constexpr size_t kShotPrefixLength = sizeof kShotPrefix - 1;

bool EqualIgnoringAsciiCase(const char* a, const char* b, size_t count) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (size_t i = 0; i < count; ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

// The number a found name carries, when it carries one in canonical form:
// shot0007.jpg, shot+7.jpg and shot 7.jpg carry none.
std::optional<int32_t> ShotNumber(const std::string& name, size_t extensionLength) {
    if (name.size() <= kShotPrefixLength + extensionLength) return std::nullopt;
    std::string digits = name.substr(kShotPrefixLength, name.size() - kShotPrefixLength - extensionLength);
    std::optional<int32_t> number = ParseInt32(digits);
    if (!number || std::to_string(*number).size() != digits.size()) return std::nullopt;
    return number;
}

}  // namespace

bool IsShotName(const std::string& name, const std::string& extension) {
    return name.size() >= kShotPrefixLength + extension.size() &&
           EqualIgnoringAsciiCase(name.data(), kShotPrefix, kShotPrefixLength) &&
           EqualIgnoringAsciiCase(name.data() + name.size() - extension.size(), extension.data(), extension.size());
}

std::string NextShotPath(const std::string& folder, const std::string& extension) {
    int32_t highest = 0;
    WIN32_FIND_DATAA found;
    ScopedFindHandle search(FindFirstFileA((folder + "\\shot*" + extension).c_str(), &found));
    if (search) {
        do {
            if (!IsShotName(found.cFileName, extension)) continue;
            std::optional<int32_t> number = ShotNumber(found.cFileName, extension.size());
            if (number && *number > highest) highest = *number;
        } while (FindNextFileA(search.get(), &found));
    }
    // Wrapping to a negative number would name a file that may already exist.
    if (highest == INT32_MAX) throw std::runtime_error("No shot number is left in " + folder);
    return folder + "\\shot" + std::to_string(highest + 1) + extension;
}
