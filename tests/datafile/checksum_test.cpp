/*
 * Tests StringCheckSum against fixed vectors and against referenceCheckSum, a CRC-32 written out
 * here, on random byte strings, and tests that checkSumText writes sums as unsigned decimal. The
 * random test uses a fixed seed, so every run checks the same 200 strings.
 */
#include "datafile/checksum.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <string>

namespace vorpanel {
namespace {

// The table-driven CRC-32 spelled out: entry i is i shifted right eight times, XORed with the
// reflected polynomial after each shift that drops a 1 bit.
std::uint32_t referenceCheckSum(std::string_view text) {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t entry = i;
        for (int bit = 0; bit < 8; ++bit) {
            entry = (entry & 1u) ? (entry >> 1) ^ 0xEDB88320u : entry >> 1;
        }
        table[i] = entry;
    }
    // The register starts as all ones and the result is inverted, so the empty string sums to 0,
    // as the first vector expects.
    std::uint32_t reg = 0xFFFFFFFFu;
    for (const char c : text) {
        // Each byte is XORed into the register's low byte, which picks the table entry, and the
        // register shifts right by eight: the reflected, least significant bit first form.
        reg = (reg >> 8) ^ table[(reg ^ static_cast<unsigned char>(c)) & 0xFFu];
    }
    return reg ^ 0xFFFFFFFFu;
}

struct Vector {
    std::string text;
    std::uint32_t sum;
};

TEST(StringCheckSum, KnownValues) {
    const Vector vectors[] = {
        {"", 0u},
        {"abc", 891568578u},
        {"123456789", 0xCBF43926u},
        {std::string("\0", 1), 0xD202EF8Du},
        {"k4q8zt1wm6rp0vb", 3725151249u},
        {"k4q8zt1wm6rp0vba", 2195298301u},
    };
    for (const auto& v : vectors) {
        EXPECT_EQ(StringCheckSum(v.text), v.sum) << "text of " << v.text.size() << " bytes";
    }
}

TEST(StringCheckSum, ValuesFromTwoToThe31AreUnsigned) {
    // "k4q8zt1wm6rp0vb" sums to 3725151249, above 2^31.
    const std::uint32_t sum = StringCheckSum("k4q8zt1wm6rp0vb");
    EXPECT_GE(sum, 2147483648u);
    EXPECT_EQ(checkSumText(sum), "3725151249");
}

TEST(StringCheckSum, MatchesTheTableDrivenDefinitionOnRandomBytes) {
    std::mt19937 random(4);
    for (int round = 0; round < 200; ++round) {
        // Lengths run from 0 to 299, so empty strings can occur among the rounds.
        std::string text(random() % 300, '\0');
        for (auto& c : text) {
            c = static_cast<char>(random());
        }
        EXPECT_EQ(StringCheckSum(text), referenceCheckSum(text));
    }
}

TEST(CheckSumText, IsUnsignedDecimalWithoutLeadingZeros) {
    EXPECT_EQ(checkSumText(0), "0");
    EXPECT_EQ(checkSumText(7), "7");
    EXPECT_EQ(checkSumText(2147483648u), "2147483648");
    EXPECT_EQ(checkSumText(4294967295u), "4294967295");
}

} // namespace
} // namespace vorpanel
