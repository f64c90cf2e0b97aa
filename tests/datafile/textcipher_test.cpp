/*
 * Tests TTextCipher, a byte-wise XOR transform. The byte at position p is XORed with keyString[p %
 * its length], with 0xFF and with p & 0x7E; keyString is the password's decimal checksum followed
 * by the password. Because it is a pure XOR, encrypt and decrypt calls give the same bytes. The
 * tests fix the rule with known answers and a position-by-position check. They then cover prefix
 * lengths, positioned slices, bounds that throw std::out_of_range, in-place use, the position
 * term's period, high-byte output for 7-bit input, and password replacement.
 */
#include "datafile/textcipher.h"

#include "datafile/checksum.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace vorpanel {
namespace {

using namespace std::string_literals;

// All 256 byte values in order, so one call covers every input byte.
std::string allBytes() {
    std::string bytes(256, '\0');
    for (int i = 0; i < 256; ++i) {
        bytes[i] = static_cast<char>(i);
    }
    return bytes;
}

// Turns pairs of hex digits into bytes; a trailing odd digit is ignored.
std::string fromHex(std::string_view hex) {
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    }
    return bytes;
}

const std::vector<std::string> kPasswords = {
    "",      "k4q8zt1wm6rp0vb",     "k4t6rz6cl1xl9qoo", "x", "\xA3\xF3\xB3\xE6"s,
    "a\0b"s, std::string(300, 'q'),
};

TEST(TTextCipher, KeyStringIsDecimalChecksumThenPassword) {
    EXPECT_EQ(TTextCipher::keyString(""), "0");
    // The checksum is written in decimal without padding, and the password follows unchanged.
    EXPECT_EQ(TTextCipher::keyString("abc"), "891568578abc");
    EXPECT_EQ(TTextCipher::keyString("k4q8zt1wm6rp0vb"), "3725151249k4q8zt1wm6rp0vb");
}

// Values written by an independent implementation of the transform.
TEST(TTextCipher, KnownAnswers) {
    struct Case {
        std::string password, plain, cipherHex;
    };
    const Case cases[] = {
        {"", "A", "8e"},
        {"abc", "Hello, world!", "8fa3a0a4a2efecb9a0e4fbf2ea"},
        {"k4q8zt1wm6rp0vb", allBytes().substr(0, 32),
         "ccc9cdcbcecbcecccbc794ca8ec6858ace8992c88d8ecf889dcdc8cccacfcacf"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TTextCipher(c.password).EncryptString(c.plain), fromHex(c.cipherHex))
            << "password '" << c.password << "'";
    }
}

TEST(TTextCipher, FollowsTheRuleAtEveryPosition) {
    // Short and long data, from position 0 and from inside the buffer.
    for (const std::string password : {"", "k4q8zt1wm6rp0vb", "a password of some length"}) {
        const std::string key = TTextCipher::keyString(password);
        const TTextCipher cipher(password);
        std::string text(40000, '\0');
        for (std::size_t i = 0; i < text.size(); ++i) {
            // Because 37 is odd, every run of 256 consecutive positions holds all 256 byte values.
            text[i] = static_cast<char>(i * 37 + 11);
        }
        for (const auto& [x, length] :
             {std::pair<std::size_t, std::size_t>{0, 1000}, {0, 40000}, {777, 30000}, {129, 5}}) {
            std::string out(length, '\0');
            cipher.EncryptBufferPos(text, x, out, length);
            for (std::size_t j = 0; j < length; ++j) {
                const std::size_t p = x + j;
                // The rule recomputed directly; for example, at p = 3 the position term is 3 &
                // 0x7E = 2.
                const unsigned expected = static_cast<unsigned char>(text[p]) ^
                                          static_cast<unsigned char>(key[p % key.size()]) ^ 0xFFu ^
                                          (p & 0x7Eu);
                ASSERT_EQ(static_cast<unsigned char>(out[j]), expected)
                    << "position " << p << " from " << x;
            }
        }
    }
}

TEST(TTextCipher, EmptyTextGivesEmptyText) {
    const TTextCipher cipher("k4q8zt1wm6rp0vb");
    EXPECT_EQ(cipher.EncryptString(""), "");
    // A length of 0 means the whole text, which for an empty text is still nothing.
    EXPECT_EQ(cipher.EncryptString("", 0), "");
    EXPECT_EQ(cipher.DecryptString(""), "");
}

TEST(TTextCipher, IsItsOwnInverseForAllBytesAndPasswords) {
    std::string text = allBytes() + allBytes() + "\0\r\n\n\r"s;
    for (const auto& password : kPasswords) {
        const TTextCipher cipher(password);
        const std::string enciphered = cipher.EncryptString(text);
        EXPECT_EQ(enciphered.size(), text.size());
        EXPECT_NE(enciphered, text);
        EXPECT_EQ(cipher.DecryptString(enciphered), text) << "password of " << password.size();
        // Enciphering twice restores the text, since the same XOR values cancel.
        EXPECT_EQ(cipher.EncryptString(enciphered), text);
    }
}

TEST(TTextCipher, LengthTakesAPrefix) {
    const TTextCipher cipher("k4q8zt1wm6rp0vb");
    const std::string text = allBytes();
    const std::string whole = cipher.EncryptString(text, 0);
    for (const std::size_t k : {1u, 2u, 25u, 26u, 127u, 255u}) {
        EXPECT_EQ(cipher.EncryptString(text, k), whole.substr(0, k)) << k;
        // Decrypting with a length gives the same prefix as encrypting.
        EXPECT_EQ(cipher.DecryptString(text, k), whole.substr(0, k)) << k;
    }
    EXPECT_EQ(cipher.EncryptString(text, text.size()), whole);
}

TEST(TTextCipher, LengthBeyondTheTextIsRefused) {
    const TTextCipher cipher("k");
    EXPECT_THROW(cipher.EncryptString("abc", 4), std::out_of_range);
    EXPECT_THROW(cipher.DecryptString("", 1), std::out_of_range);
}

TEST(TTextCipher, PositionedSlicesMatchTheWholeTransform) {
    const std::string text = allBytes() + allBytes();
    for (const auto& password : kPasswords) {
        const TTextCipher cipher(password);
        std::string whole(text.size(), '\0');
        ASSERT_EQ(cipher.EncryptBufferToBuffer(text, whole, text.size()), text.size());
        const std::size_t n = TTextCipher::keyString(password).size();
        // Offsets straddle the key string's wrap at n and the position term's wrap at 128.
        for (const std::size_t x :
             {std::size_t{0}, std::size_t{1}, n - 1, n, n + 1, std::size_t{127}, std::size_t{128},
              std::size_t{129}, 3 * n + 5}) {
            for (const std::size_t length : {0u, 1u, 7u, 100u}) {
                // Ranges running past the text would throw, so they are skipped.
                if (x + length > text.size()) {
                    continue;
                }
                std::string slice(length, '\0');
                EXPECT_EQ(cipher.EncryptBufferPos(text, x, slice, length), length);
                EXPECT_EQ(slice, whole.substr(x, length)) << "x=" << x << " length=" << length;
                std::string back(length, '\0');
                EXPECT_EQ(cipher.DecryptBufferPos(whole, x, back, length), length);
                EXPECT_EQ(back, text.substr(x, length));
            }
        }
    }
}

TEST(TTextCipher, BufferToBufferWritesTheStartOfTheTargetAndWorksInPlace) {
    const TTextCipher cipher("abc");
    const std::string text = "Hello, world!";
    std::string target(20, '#');
    // Only the first length bytes of the target change; the rest keep their fill.
    EXPECT_EQ(cipher.EncryptBufferToBuffer(text, target, 5), 5u);
    EXPECT_EQ(target.substr(0, 5), cipher.EncryptString(text, 5));
    EXPECT_EQ(target.substr(5), std::string(15, '#'));

    std::string inPlace = text;
    // Source and target may be one buffer, since each output byte depends only on its own input
    // byte and position.
    cipher.DecryptBufferToBuffer(inPlace, inPlace, inPlace.size());
    EXPECT_EQ(inPlace, cipher.EncryptString(text));
}

TEST(TTextCipher, BufferOperationsRefuseShortBuffers) {
    const TTextCipher cipher("abc");
    const std::string text = "abcdef";
    std::string target(4, '\0');
    EXPECT_THROW(cipher.EncryptBufferToBuffer(text, target, 5), std::out_of_range);
    EXPECT_THROW(cipher.EncryptBufferToBuffer(std::string_view("ab"), target, 3),
                 std::out_of_range);
    // Position 4 plus length 3 runs past the 6-byte text.
    EXPECT_THROW(cipher.EncryptBufferPos(text, 4, target, 3), std::out_of_range);
    // A start past the end throws even with length 0, while a start equal to the size is allowed.
    EXPECT_THROW(cipher.EncryptBufferPos(text, 7, target, 0), std::out_of_range);
    EXPECT_THROW(cipher.DecryptBufferPos(text, 0, target, 5), std::out_of_range);
    EXPECT_EQ(cipher.EncryptBufferPos(text, 6, target, 0), 0u);
}

TEST(TTextCipher, PositionTermIgnoresBitZeroAndBitsFromSeven) {
    // With a one-character key the key byte is the same everywhere, so equal input bytes
    // differ only by the position term.
    const TTextCipher cipher("");
    const std::string out = cipher.EncryptString(std::string(512, 'z'));
    for (std::size_t k = 0; k < 256; ++k) {
        // Positions 2k and 2k+1 share the term because bit 0 is masked off.
        EXPECT_EQ(out[2 * k], out[2 * k + 1]) << k;
    }
    for (std::size_t p = 0; p + 128 < out.size(); ++p) {
        // The term repeats every 128 positions because bits from 7 up are masked off.
        EXPECT_EQ(out[p], out[p + 128]) << p;
    }
    // Bit 1 does count, so positions 0 and 2 differ.
    EXPECT_NE(out[0], out[2]);
}

TEST(TTextCipher, SevenBitTextUnderASevenBitKeyGivesHighBytesOnly) {
    std::string text;
    for (int i = 0; i < 20; ++i) {
        text += "Wynik: 0.00 mg/L\r\nData: 12.03.2024\r\n";
    }
    text += std::string("\0\x7F", 2);
    for (const std::string password : {"", "k4q8zt1wm6rp0vb", "k4t6rz6cl1xl9qoo"}) {
        // Text, key string and position term all stay below 0x80, so XOR with 0xFF sets the top
        // bit of every output byte.
        for (const char c : TTextCipher(password).EncryptString(text)) {
            ASSERT_GE(static_cast<unsigned char>(c), 0x80u);
        }
    }
}

TEST(TTextCipher, AtEachPositionOneHighByteGivesNulCrAndLf) {
    const TTextCipher cipher("k4q8zt1wm6rp0vb");
    for (std::size_t p = 0; p < 300; ++p) {
        int nul = 0, cr = 0, lf = 0;
        for (int v = 0; v < 256; ++v) {
            const std::string at(1, static_cast<char>(v));
            char out = 0;
            // Enciphers just the byte at position p; the filler before it makes that position
            // valid.
            cipher.EncryptBufferPos(std::string(p, 'a') + at, p, {&out, 1}, 1);
            nul += out == '\0';
            cr += out == '\r';
            lf += out == '\n';
            if (out == '\0' || out == '\r' || out == '\n') {
                EXPECT_GE(v, 0x80);
            }
        }
        // XOR with a fixed value is a bijection on bytes, so exactly one input gives each of NUL,
        // CR and LF. Since those are below 0x80, that input must be a high byte.
        EXPECT_EQ(nul, 1);
        EXPECT_EQ(cr, 1);
        EXPECT_EQ(lf, 1);
    }
}

TEST(TTextCipher, PasswordCanBeReadAndReplaced) {
    TTextCipher cipher("first");
    EXPECT_EQ(cipher.GetPassword(), "first");
    const std::string before = cipher.EncryptString("text");
    cipher.SetPassword("second");
    EXPECT_EQ(cipher.GetPassword(), "second");
    // After SetPassword the cipher behaves like one built with the new password.
    EXPECT_EQ(cipher.EncryptString("text"), TTextCipher("second").EncryptString("text"));
    EXPECT_NE(cipher.EncryptString("text"), before);
}

TEST(TTextCipher, WorksThroughTheBase) {
    std::unique_ptr<TTextCipherBase> cipher = std::make_unique<TTextCipher>("abc");
    // Called through a TTextCipherBase pointer, EncryptString still gives the known answer for
    // this password.
    EXPECT_EQ(cipher->EncryptString("Hello, world!"), fromHex("8fa3a0a4a2efecb9a0e4fbf2ea"));
    EXPECT_EQ(cipher->GetPassword(), "abc");
}

} // namespace
} // namespace vorpanel
