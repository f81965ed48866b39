#pragma once
// Integer text as the settings file, the spin edit and the shot numbers take
// it: optional leading blanks, then a signed decimal number or an unsigned
// hexadecimal one after "$", "x", "X", "0x" or "0X" (all 32 bits count, so
// $FFFFFFFF is -1). Nothing else may follow.

#include <cstdint>
#include <optional>
#include <string_view>

std::optional<int32_t> ParseInt32(std::string_view text);

int32_t StrToIntDef(std::string_view text, int32_t fallback);
