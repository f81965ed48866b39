#pragma once
// The program's two readings of integer text. Both skip leading blanks, take
// a signed decimal number or an unsigned hexadecimal one (all 32 bits count,
// so $FFFFFFFF is -1), and allow nothing after it; they differ in the
// hexadecimal prefixes they accept.

#include <cstdint>
#include <optional>
#include <string_view>

// Shot numbers: hexadecimal after "$", "x", "X", "0x" or "0X".
std::optional<int32_t> ParseInt32(std::string_view text);

// Settings values and the spin edit: hexadecimal after "$" only, except that
// "0x" or "0X" as the very first characters (before any blank) stand for
// "$", as profile readers have always taken them. Anything else gives
// fallback.
int32_t StrToIntDef(std::string_view text, int32_t fallback);
