// Conversions of collected values: trimming, integers, reals, the date and time forms.

#include "devicelink/parser_convert.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vorpanel {
namespace {

TEST(TrimValue, Cases) {
    struct Case {
        const char* in;
        const char* out;
    };
    // clang-format off
    const Case cases[] = {
        {"",        ""},
        {"5",       "5"},
        {" 5",      " 5"},     // one blank and one digit: the blank stays
        {"  12",    "12"},     // two blanks and two digits
        {"ab  ",    "ab"},     // two letters and two blanks
        {" ab ",    "ab"},
        {"   ",     " "},      // the first character stays even when it is a blank
        {" ",       " "},
        {"a b",     "a b"},    // inner blanks stay
        {"\tx ",    "\tx"},    // only blanks are trimmed
        {"  5  ",   "5"},
    };
    // clang-format on
    for (const Case& c : cases) {
        EXPECT_EQ(trimValue(c.in), c.out) << '"' << c.in << '"';
    }
}

TEST(RemoveBlanks, RemovesEveryBlank) {
    std::array<char, Tparser_ParserData::kBufferSize> out;
    EXPECT_EQ(removeBlanks(" 1 2  3 ", out), "123");
    EXPECT_EQ(removeBlanks("   ", out), "");
    EXPECT_EQ(removeBlanks("Police Test", out), "PoliceTest");
}

TEST(ParseInteger, Cases) {
    constexpr int32_t max = std::numeric_limits<int32_t>::max();
    constexpr int32_t min = std::numeric_limits<int32_t>::min();
    struct Case {
        const char* in;
        int32_t out;
    };
    // clang-format off
    const Case cases[] = {
        {"",                    0},
        {"42",                  42},
        {"  -12abc",            -12},
        {"+7",                  7},
        {"\r\n 8",              8},      // leading white space of any kind
        {"abc",                 0},      // no digits
        {"-",                   0},
        {"1 2",                 1},      // stops at the first other character
        {"007",                 7},
        {"2147483647",          max},
        {"2147483648",          max},    // beyond 32 bits saturates
        {"-2147483648",         min},
        {"999999999999999999",  max},
        {"-999999999999999999", min},
    };
    // clang-format on
    for (const Case& c : cases) {
        EXPECT_EQ(parseInteger(c.in), c.out) << '"' << c.in << '"';
    }
}

TEST(ParseReal, Cases) {
    struct Case {
        const char* in;
        float out;
    };
    // clang-format off
    const Case cases[] = {
        {"",            0.0f},
        {".082",        0.082f},
        {"0.082",       0.082f},
        {"-1.5e1",      -15.0f},
        {"+3",          3.0f},
        {" 12.5xyz",    12.5f},
        {"5.",          5.0f},
        {"1e",          1.0f},     // an exponent needs digits
        {"2E+2",        200.0f},
        {".",           0.0f},
        {"-",           0.0f},
        {"abc",         0.0f},
        {"1,5",         1.0f},     // the decimal point is "."
        {"1e-50",       0.0f},     // too small for 32 bits
        {"inf",         0.0f},     // decimal numbers only
        {"nan",         0.0f},
    };
    // clang-format on
    for (const Case& c : cases) {
        EXPECT_EQ(parseReal(c.in), c.out) << '"' << c.in << '"';
    }
    EXPECT_TRUE(std::isinf(parseReal("1e39")));
    EXPECT_LT(parseReal("-1e39"), 0.0f);
    EXPECT_TRUE(std::signbit(parseReal("-0")));
}

TEST(ParseDate, Forms) {
    struct Case {
        const char* in;
        p_dt before;
        p_dt out;
    };
    const p_dt some{1, 2, 3, 4, 5, 6};
    // clang-format off
    const Case cases[] = {
        //                              Second Minute Hour Day Month Year
        {"12/31/2009",  {},             {0, 0, 0, 31, 12, 9}},
        {"31/12/09",    {},             {0, 0, 0, 31, 12, 9}},
        {"01/02/99",    some,           {1, 2, 3, 1, 2, 99}},   // time kept
        {"2009-12-31",  some,           some},                  // not a date form
        {"31/12/2009x", some,           some},
        {"31.12.09",    some,           some},
        {"31/12-09",    some,           some},                  // each separator is checked
        {"12-31/2009",  some,           some},
        {"12/31-2009",  some,           some},
        {"",            some,           some},
    };
    // clang-format on
    for (const Case& c : cases) {
        p_dt when = c.before;
        parseDate(c.in, when);
        EXPECT_EQ(when, c.out) << '"' << c.in << '"';
    }
}

TEST(ParseTime, Forms) {
    struct Case {
        const char* in;
        p_dt before;
        p_dt out;
    };
    const p_dt some{1, 2, 3, 4, 5, 6};
    // clang-format off
    const Case cases[] = {
        //                          Second Minute Hour Day Month Year
        {"14:05",    some,          {1, 5, 14, 4, 5, 6}},    // seconds as they were
        {"14:05:33", some,          {33, 5, 14, 4, 5, 6}},
        {"7:05",     some,          some},
        {"14.05",    some,          some},
        {"14:05.33", some,          some},
        {"14:05:3",  some,          some},
        {"",         some,          some},
    };
    // clang-format on
    for (const Case& c : cases) {
        p_dt when = c.before;
        parseTime(c.in, when);
        EXPECT_EQ(when, c.out) << '"' << c.in << '"';
    }
}

TEST(ParseDate, PairsAreNotCheckedForDigits) {
    // (first - '0') * 10 + (second - '0') in 8 bits.
    p_dt when;
    parseDate("ab/0:/99", when);
    EXPECT_EQ(when.Day, static_cast<uint8_t>((('a' - '0') * 10 + ('b' - '0')) & 0xFF));
    EXPECT_EQ(when.Month, 10);
    EXPECT_EQ(when.Year, 99);
}

} // namespace
} // namespace vorpanel
