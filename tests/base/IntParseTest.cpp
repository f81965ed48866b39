/*
 * Pins down which texts count as a 32-bit integer: a table runs through ParseInt32, and a few
 * direct calls check when StrToIntDef uses its fallback.
 */
#include "base/IntParse.h"

#include <gtest/gtest.h>

namespace {

struct IntCase {
    const char* text;
    // Empty means the text must be rejected, which keeps a failure distinct from a parsed 0.
    std::optional<int32_t> expected;
};

class ParseInt32Test : public testing::TestWithParam<IntCase> {};

TEST_P(ParseInt32Test, ReadsTextByTheIntegerRule) {
    // The quotes make blank texts and trailing spaces visible in a failure message.
    EXPECT_EQ(ParseInt32(GetParam().text), GetParam().expected) << '"' << GetParam().text << '"';
}

// Decimal must fit the signed range, but hex may fill all 32 bits and wraps: $80000000 is
// INT32_MIN, while $100000000 needs a 33rd bit and fails. Leading spaces pass; a tab, a trailing
// space or a sign before a hex prefix does not.
INSTANTIATE_TEST_SUITE_P(
    Table, ParseInt32Test,
    testing::Values(IntCase{"0", 0}, IntCase{"250", 250}, IntCase{"0007", 7}, IntCase{"-5", -5}, IntCase{"+7", 7},
                    IntCase{"-0", 0}, IntCase{"  42", 42}, IntCase{"2147483647", INT32_MAX},
                    IntCase{"-2147483648", INT32_MIN}, IntCase{"2147483648", std::nullopt},
                    IntCase{"-2147483649", std::nullopt}, IntCase{"99999999999999999999", std::nullopt},
                    IntCase{"$1F4", 500}, IntCase{"0x1F4", 500}, IntCase{"0X1f4", 500}, IntCase{"x64", 100},
                    IntCase{"X64", 100}, IntCase{"$FFFFFFFF", -1}, IntCase{"$80000000", INT32_MIN},
                    IntCase{"$000000010", 16}, IntCase{"$100000000", std::nullopt}, IntCase{"", std::nullopt},
                    IntCase{"   ", std::nullopt}, IntCase{"\t5", std::nullopt}, IntCase{"5 ", std::nullopt},
                    IntCase{"1.5", std::nullopt}, IntCase{"12a", std::nullopt}, IntCase{"-", std::nullopt},
                    IntCase{"+", std::nullopt}, IntCase{"$", std::nullopt}, IntCase{"0x", std::nullopt},
                    IntCase{"-$10", std::nullopt}, IntCase{"+0x10", std::nullopt}, IntCase{"$G", std::nullopt},
                    IntCase{"true", std::nullopt}, IntCase{"- 5", std::nullopt}));

TEST(StrToIntDefTest, FallsBackOnlyWhenTheTextDoesNotParse) {
    EXPECT_EQ(StrToIntDef("word", 250), 250);
    // Parsed 0 and -1 are results, not failures, so neither may yield 250.
    EXPECT_EQ(StrToIntDef("0", 250), 0);
    EXPECT_EQ(StrToIntDef("$FFFFFFFF", 250), -1);
}

}  // namespace
