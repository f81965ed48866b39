/*
 * Turns text into 32-bit integers and gives nothing, or a fallback, for text that is not wholly a
 * number. Both public functions share one path that skips blanks and picks hexadecimal or decimal;
 * each hands it its own prefix function.
 */
#include "base/IntParse.h"

namespace {

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<int32_t> ParseHex(std::string_view digits) {
    if (digits.empty()) return std::nullopt;
    uint32_t value = 0;
    for (char c : digits) {
        int d = HexDigitValue(c);
        // Tested before the shift: above 0x0FFFFFFF the top digit is in use and four more bits
        // would push it out. Leading zeros cost nothing.
        if (d < 0 || value > 0x0FFFFFFFu) return std::nullopt;
        value = value << 4 | static_cast<uint32_t>(d);
    }
    return static_cast<int32_t>(value);
}

std::optional<int32_t> ParseDecimal(std::string_view digits, bool negative) {
    if (digits.empty()) return std::nullopt;
    // The negative side reaches one further: -2147483648 parses, 2147483648 does not. Testing
    // after each digit also keeps long input from overflowing value.
    const int64_t limit = negative ? 2147483648LL : 2147483647LL;
    int64_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
        if (value > limit) return std::nullopt;
    }
    return static_cast<int32_t>(negative ? -value : value);
}

bool StartsWithZeroX(std::string_view text) {
    return text.size() > 1 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
}

// The length of the shot numbers' hexadecimal prefix that starts text, 0 for none.
size_t AnyHexPrefix(std::string_view text) {
    // Needs a non-empty text, which ParseAfterBlanks ensures.
    if (text[0] == '$' || text[0] == 'x' || text[0] == 'X') return 1;
    return StartsWithZeroX(text) ? 2 : 0;
}

size_t DollarPrefix(std::string_view text) { return text[0] == '$' ? 1 : 0; }

// Leading blanks skipped, then hexadecimal after a prefix that hexPrefix
// measures, or a signed decimal number.
std::optional<int32_t> ParseAfterBlanks(std::string_view text, size_t (*hexPrefix)(std::string_view)) {
    size_t start = text.find_first_not_of(' ');
    if (start == std::string_view::npos) return std::nullopt;
    text.remove_prefix(start);

    if (size_t prefix = hexPrefix(text)) return ParseHex(text.substr(prefix));
    if (text[0] == '-' || text[0] == '+') return ParseDecimal(text.substr(1), text[0] == '-');
    return ParseDecimal(text, false);
}

}  // namespace

std::optional<int32_t> ParseInt32(std::string_view text) { return ParseAfterBlanks(text, AnyHexPrefix); }

int32_t StrToIntDef(std::string_view text, int32_t fallback) {
    // With a blank before it, "0x10" goes to the shared path, fails as decimal and gives fallback.
    if (StartsWithZeroX(text)) return ParseHex(text.substr(2)).value_or(fallback);
    return ParseAfterBlanks(text, DollarPrefix).value_or(fallback);
}
