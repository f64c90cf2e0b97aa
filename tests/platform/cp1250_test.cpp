#include "platform/cp1250.h"

#include <gtest/gtest.h>

namespace vorpanel {
namespace {

TEST(Cp1250, PolishLettersBecomeUtf8) {
    // "Pamięć" and "Błąd" as Windows-1250 bytes.
    EXPECT_EQ(cp1250ToUtf8("Pami\xEA\xE6"), "Pamięć");
    EXPECT_EQ(cp1250ToUtf8("B\xB3\xB9\x64"), "Błąd");
    EXPECT_EQ(utf8ToCp1250("Česky"), std::string("\xC8"
                                                 "esky"));
}

TEST(Cp1250, EveryByteSurvivesTheRoundTrip) {
    for (int b = 0; b < 256; ++b) {
        const std::string byte(1, static_cast<char>(b));
        const auto back = utf8ToCp1250(cp1250ToUtf8(byte));
        ASSERT_TRUE(back.has_value()) << b;
        EXPECT_EQ(*back, byte) << b;
    }
}

TEST(Cp1250, UndefinedBytesMapToC1CodePoints) {
    for (unsigned char b : {0x81, 0x83, 0x88, 0x90, 0x98}) {
        EXPECT_EQ(cp1250ToCodePoint(b), char32_t{b});
    }
    EXPECT_EQ(cp1250ToCodePoint(0x80), U'\u20AC');
}

TEST(Cp1250, RejectsWhatTheCodePageCannotHold) {
    EXPECT_FALSE(utf8ToCp1250("\xE2\x82").has_value()); // truncated sequence
    EXPECT_FALSE(utf8ToCp1250("日本").has_value());     // no such letters
    EXPECT_FALSE(utf8ToCp1250("\xC0\xAF").has_value()); // overlong form
}

TEST(Cp1250, LossyConversionMarksEachCharacterItCannotHoldWithAQuestionMark) {
    struct Case {
        const char* utf8;
        std::string cp1250;
    };
    const Case cases[] = {
        {"Pamięć", "Pami\xEA\xE6"}, // all of it fits
        {"日本", "??"},             // one mark a character, not a byte
        {"a\U0001F600b", "a?b"},    // outside the BMP: still one
        {"x\xE2\x82", "x??"},       // a truncated sequence: each byte
        {"\xC0\xAF", "??"},         // an overlong form
        {"\xFFok", "?ok"},          // a byte no sequence starts with
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(utf8ToCp1250Lossy(c.utf8), c.cp1250) << c.utf8;
        EXPECT_EQ(utf8ToCp1250(c.utf8).has_value(), c.cp1250.find('?') == std::string::npos)
            << c.utf8;
    }
}

} // namespace
} // namespace vorpanel
