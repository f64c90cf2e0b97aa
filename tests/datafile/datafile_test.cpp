/*
 * Checks decodeDataFile and encodeDataFile against stored fixture files and against referenceWrite
 * and referenceReadBody, which rebuild the long-standing layout from the cipher, line-rule and
 * checksum pieces. A file is an enciphered decimal checksum line followed by the enciphered text,
 * with lines rejoined by CR LF. The old writer let that line rule alter bytes, so originalCanStore
 * splits texts into those the old layout kept and those it did not. Random Polish texts from fixed
 * seeds feed both groups: storable texts must give byte-identical files, and every text must
 * round-trip. The remaining cases pin down refusals and their causes, how the checksum number is
 * parsed, and how keys are kept apart.
 */
#include "datafile/datafile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace vorpanel {
namespace {

using namespace std::string_literals;

const std::string kKey(kDefaultDataFileKey);
// The checksum key of the default data-file key, written out.
const std::string kSumKey = "k4q8zt1wm6rp0vba";

// Reads the whole fixture in binary mode, so CR LF pairs and high bytes arrive unchanged. A
// missing file fails the current test through EXPECT_TRUE and yields an empty string.
std::string readFixture(const std::string& name) {
    std::ifstream in(std::string(VORPANEL_SOURCE_DIR) + "/tests/data/datafile/" + name,
                     std::ios::binary);
    EXPECT_TRUE(in) << name;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// TTextCipher XORs each byte with values that depend only on key and position, so this one call
// both enciphers and deciphers. referenceReadBody and textEncipheringTo rely on that.
std::string encipher(std::string_view text, std::string_view password) {
    return TTextCipher(std::string(password)).EncryptString(text);
}

// The writing steps of the long-standing layout, step by step: encipher, cut into lines,
// join, checksum the joined body, put the enciphered checksum line in front.
std::string referenceWrite(std::string_view text) {
    // Splitting and rejoining is where the old layout lost bytes, all before the checksum is
    // taken: a NUL ends the cipher text, a lone CR or LF becomes CR LF, and a CR LF is added after
    // the last line.
    const auto body = joinLines(splitLines(encipher(text, kKey)));
    // The checksum text is decimal digits, so under this 7-bit key it enciphers to high bytes only
    // and never puts a break or NUL into the head line.
    const auto head = encipher(checkSumText(StringCheckSum(body)), kSumKey);
    // The lines are views into body, which stays alive until the final join.
    std::vector<std::string_view> lines = splitLines(body);
    lines.insert(lines.begin(), head);
    return joinLines(lines);
}

// The reading steps of the long-standing layout up to the deciphered body, before its last
// line is deleted; nothing when the checksum does not match.
std::optional<std::string> referenceReadBody(std::string_view file) {
    auto lines = splitLines(file);
    if (lines.empty()) {
        return std::nullopt;
    }
    const auto sum = encipher(lines.front(), kSumKey);
    lines.erase(lines.begin());
    const auto body = joinLines(lines);
    // Compared as text, so this reader accepts only the exact digits its writer produced.
    if (checkSumText(StringCheckSum(body)) != sum) {
        return std::nullopt;
    }
    // The result ends with the two bytes that the joined body's final CR LF deciphers to; the
    // long-standing reader drops them as its last line.
    return encipher(body, kKey);
}

// Whether the long-standing layout stores the text without change.
bool originalCanStore(std::string_view text) {
    // Example: a text whose cipher is ab CR cd splits into ab and cd and is rejoined as ab CR LF
    // cd CR LF. That is 8 bytes rather than 5 plus 2, with a changed byte, so the text is not
    // storable.
    const auto body = referenceReadBody(referenceWrite(text));
    if (text.empty()) {
        return body && body->empty();
    }
    // A storable text comes back followed by exactly two bytes. A cipher text that already ends in
    // CR LF gets nothing added, and one holding a NUL or a lone break is altered, so both fail
    // here.
    return body && body->size() == text.size() + 2 && body->substr(0, text.size()) == text;
}

// A text whose enciphered form is `cipherText`.
std::string textEncipheringTo(std::string_view cipherText) {
    // Because the cipher is its own inverse, enciphering the wanted cipher text gives the plain
    // text that produces it.
    return encipher(cipherText, kKey);
}

std::string replaceAll(std::string text, std::string_view from, std::string_view to) {
    // Moving past the inserted text keeps it from being matched again.
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) {
        text.replace(at, from.size(), to);
    }
    return text;
}

std::string randomPolishText(std::mt19937& random) {
    // Windows-1250 letters: ą ć ę ł ń ó ś ź ż Ą Ć Ę Ł Ń Ó Ś Ź Ż.
    static const std::string polish =
        "\xB9\xE6\xEA\xB3\xF1\xF3\x9C\x9F\xBF\xA5\xC6\xCA\xA3\xD1\xD3\x8C\x8F\xAF";
    static const std::string ascii = "abcdefghijklmnopqrstuvwxyz ABCXYZ0123456789:.,/-";
    std::string text;
    // Lengths run from 0 to 399. The loop can end one byte past length when the last pick is a CR
    // LF.
    const std::size_t length = random() % 400;
    while (text.size() < length) {
        // Three picks in ten are Polish letters, one is a CR LF pair and the rest are ASCII. This
        // gives many high bytes, and only high bytes can encipher to NUL, CR or LF under a 7-bit
        // key.
        const auto pick = random() % 10;
        if (pick < 3) {
            text += polish[random() % polish.size()];
        } else if (pick == 3) {
            text += "\r\n";
        } else {
            text += ascii[random() % ascii.size()];
        }
    }
    // Half the texts end with a line break, so both final-break cases are drawn.
    if (random() % 2 == 0) {
        text += "\r\n";
    }
    return text;
}

// A fixture name and the number of lines its .zdf file splits into.
struct Fixture {
    std::string name;
    std::size_t lines;
};

TEST(DataFile, FixturesOpenAndAreWrittenByteForByte) {
    for (const Fixture& f :
         {Fixture{"empty", 1}, Fixture{"printout_7bit", 2}, Fixture{"polish_cp1250", 2}}) {
        const std::string file = readFixture(f.name + ".zdf");
        const std::string text = readFixture(f.name + ".txt");
        const auto opened = decodeDataFile(file, kKey);
        ASSERT_TRUE(opened.ok()) << f.name << ": " << opened.detail();
        EXPECT_EQ(opened.text(), text) << f.name;
        // Writing must reproduce the stored file byte for byte, not merely produce something that
        // opens.
        EXPECT_EQ(encodeDataFile(text, kKey), file) << f.name;
        // The empty fixture is its checksum line alone; the other two hold their whole enciphered
        // body on a single line.
        EXPECT_EQ(splitLines(file).size(), f.lines) << f.name;
        EXPECT_TRUE(file.ends_with("\r\n")) << f.name;
    }
}

struct OpenedCase {
    std::string label;
    std::string file;
    std::string text; // what the page shows
};

TEST(DataFile, OldFilesOpenAsTheyAlwaysShowed) {
    std::vector<OpenedCase> cases;
    // Written by the long-standing writer from Polish texts whose enciphered form held a lone
    // CR, a lone LF, a NUL, a leading LF or a trailing CR: the line rule changed the body
    // before the checksum was taken, so the file opens, showing the text only as it came
    // through that change.
    for (const std::string name : {"mangled_lone_cr", "mangled_lone_lf", "mangled_nul",
                                   "mangled_leading_lf", "mangled_trailing_cr"}) {
        cases.push_back({name, readFixture(name + ".zdf"), readFixture(name + ".txt")});
    }
    // A NUL ends the checksum line, and the whole file with it.
    cases.push_back({"checksum line ended by a NUL", encipher("0", kSumKey) + "\0"s, ""});
    // Both files reduce to the checksum line alone, the same as the file written for an empty
    // page, so they open with empty text.
    cases.push_back(
        {"NUL after the checksum line's end", encipher("0", kSumKey) + "\0rest\r\n"s, ""});
    for (const auto& c : cases) {
        ASSERT_FALSE(c.file.empty()) << c.label;
        const auto opened = decodeDataFile(c.file, kKey);
        ASSERT_TRUE(opened.ok()) << c.label << ": " << opened.detail();
        EXPECT_EQ(opened.text(), c.text) << c.label;
        // The long-standing reader sees the same bytes before it deletes its last line.
        const auto body = referenceReadBody(c.file);
        ASSERT_TRUE(body.has_value()) << c.label;
        // The opened text stops at a NUL, so the old body is cut there too. starts_with is used
        // instead of equality because the old reader still holds its last line.
        const std::string page = body->substr(0, body->find('\0'));
        EXPECT_TRUE(page.starts_with(c.text)) << c.label;
    }
}

TEST(DataFile, EmptyTextIsTheEncipheredZeroOnOneLine) {
    const std::string file = encodeDataFile("", kKey);
    // An empty text leaves no body line, so the file is the checksum line and its CR LF.
    EXPECT_EQ(file, encipher("0", kSumKey) + "\r\n");
    const auto opened = decodeDataFile(file, kKey);
    ASSERT_TRUE(opened.ok());
    EXPECT_EQ(opened.text(), "");
}

TEST(DataFile, LayoutIsTheChecksumLineThenTheEncipheredBody) {
    const std::string text = "Wynik: 0.00 mg/L\r\n";
    // This text is 7-bit, so its cipher holds no break and the body is one line plus the added CR
    // LF.
    const std::string body = encipher(text, kKey) + "\r\n";
    const std::string sum = checkSumText(StringCheckSum(body));
    EXPECT_EQ(encodeDataFile(text, kKey), encipher(sum, kSumKey) + "\r\n" + body);
}

TEST(DataFile, WritesTheLongStandingLayoutForEveryTextItCouldStore) {
    std::mt19937 random(11);
    int storable = 0;
    for (int round = 0; round < 400; ++round) {
        const std::string text = randomPolishText(random);
        // For the other texts the old file would not give the text back, so there is nothing to
        // match.
        if (!originalCanStore(text)) {
            continue;
        }
        ++storable;
        EXPECT_EQ(encodeDataFile(text, kKey), referenceWrite(text));
    }
    // Guards against a filter that drops nearly every drawn text and leaves the loop checking
    // nothing.
    EXPECT_GT(storable, 100);
}

TEST(DataFile, FilesOfTheLongStandingLayoutOpen) {
    std::mt19937 random(12);
    for (int round = 0; round < 300; ++round) {
        const std::string text = randomPolishText(random);
        if (!originalCanStore(text)) {
            continue;
        }
        const auto opened = decodeDataFile(referenceWrite(text), kKey);
        ASSERT_TRUE(opened.ok()) << opened.detail();
        // The decoder drops the two trailing bytes that the long-standing reader deletes as its
        // last line, giving back exactly the text.
        EXPECT_EQ(opened.text(), text);
    }
}

TEST(DataFile, WrittenFilesOpenWithTheLongStandingReader) {
    std::mt19937 random(13);
    for (int round = 0; round < 300; ++round) {
        // The added break makes the old reader's deleted last line exactly the two bytes that the
        // joined body's final CR LF deciphers to.
        const std::string text = randomPolishText(random) + "\r\n";
        if (!originalCanStore(text)) {
            continue;
        }
        const auto body = referenceReadBody(encodeDataFile(text, kKey));
        ASSERT_TRUE(body.has_value());
        // The old reader deletes the last line: the two characters after the text's last break.
        EXPECT_EQ(body->size(), text.size() + 2);
        EXPECT_EQ(body->substr(0, text.size()), text);
    }
}

TEST(DataFile, TextWithoutFinalLineBreakKeepsItsLastLine) {
    for (const std::string_view text :
         {"a", "Wynik: 0.00 mg/L", "one\r\ntwo", "\xA3\xF3\xB3\xE6"}) {
        const auto opened = decodeDataFile(encodeDataFile(text, kKey), kKey);
        ASSERT_TRUE(opened.ok());
        EXPECT_EQ(opened.text(), text);
    }
}

TEST(DataFile, EveryByteValueRoundTrips) {
    // Starts at 1 because an opened text ends at a NUL. The 300-byte run covers more than two
    // periods of the cipher's 128-position term.
    for (int v = 1; v < 256; ++v) {
        for (const std::string& text :
             {std::string(1, static_cast<char>(v)), std::string(300, static_cast<char>(v)),
              "Wynik " + std::string(3, static_cast<char>(v)) + "\r\n"}) {
            const auto opened = decodeDataFile(encodeDataFile(text, kKey), kKey);
            ASSERT_TRUE(opened.ok()) << "byte " << v;
            EXPECT_EQ(opened.text(), text) << "byte " << v << ", " << text.size() << " bytes";
        }
    }
    // Each of the 255 non-NUL values, in order, three times over.
    std::string all;
    for (int round = 0; round < 3; ++round) {
        for (int v = 1; v < 256; ++v) {
            all += static_cast<char>(v);
        }
    }
    const auto opened = decodeDataFile(encodeDataFile(all, kKey), kKey);
    ASSERT_TRUE(opened.ok());
    EXPECT_EQ(opened.text(), all);
}

TEST(DataFile, OpenedTextEndsAtANul) {
    const std::string text = "abc\0def\r\n"s;
    const std::string file = encodeDataFile(text, kKey);
    // Everything from the NUL on is lost, including the line break after it.
    EXPECT_EQ(decodeDataFile(file, kKey).text(), "abc");
    EXPECT_EQ(decodeDataFile(encodeDataFile("\0"s, kKey), kKey).text(), "");
    // A text that is only a NUL still opens; it just shows nothing.
    EXPECT_TRUE(decodeDataFile(encodeDataFile("\0"s, kKey), kKey).ok());
}

TEST(DataFile, RandomPolishTextsRoundTrip) {
    std::mt19937 random(14);
    int changedByLineRule = 0;
    for (int round = 0; round < 1000; ++round) {
        const std::string text = randomPolishText(random);
        changedByLineRule += originalCanStore(text) ? 0 : 1;
        const auto opened = decodeDataFile(encodeDataFile(text, kKey), kKey);
        ASSERT_TRUE(opened.ok()) << opened.detail();
        EXPECT_EQ(opened.text(), text);
    }
    // Long Polish texts often encipher to a NUL, a lone CR or a lone LF.
    EXPECT_GT(changedByLineRule, 50);
}

TEST(DataFile, TextsThatEncipherToLineBreaksOrNulRoundTrip) {
    // Every cipher text here is 7-bit, so under the default key its plain text is all high bytes.
    // It therefore holds no NUL that would cut the opened text short.
    const std::string cases[] = {
        "ab\rcd"s, "ab\ncd"s, "ab\0cd"s, "abcd\r\n"s, "ab\n\rcd"s, "\r"s,       "\n"s,
        "\0"s,     "\r\n"s,   "ab\r"s,   "\nab"s,     "a\r\r\nb"s, "ab\r\n\0"s, "\r\n\r\n"s,
    };
    for (const auto& cipherText : cases) {
        const std::string text = textEncipheringTo(cipherText);
        // Each case holds a NUL or a lone or misordered break, or already ends in CR LF, so the
        // old layout could not keep it.
        EXPECT_FALSE(originalCanStore(text)) << "cipher text of " << cipherText.size();
        const auto opened = decodeDataFile(encodeDataFile(text, kKey), kKey);
        ASSERT_TRUE(opened.ok()) << opened.detail();
        EXPECT_EQ(opened.text(), text) << "cipher text of " << cipherText.size();
    }
}

TEST(DataFile, ConvertedLineBreaksStillOpen) {
    // A body with inner CR LF pairs has several lines, all of which a conversion touches.
    const std::string texts[] = {
        readFixture("printout_7bit.txt"),
        readFixture("polish_cp1250.txt"),
        textEncipheringTo("ab\r\ncd\r\n\r\nef"),
        "",
    };
    for (const auto& text : texts) {
        // These texts encipher without lone breaks or NUL, so their body is already in joined form
        // and survives a change of break style.
        ASSERT_TRUE(originalCanStore(text));
        const std::string file = encodeDataFile(text, kKey);
        for (const std::string_view lineBreak : {"\n", "\r"}) {
            // Every CR LF pair, including the checksum line's, becomes one byte. The decoder must
            // still split at these and rebuild the checksummed bytes.
            const auto opened = decodeDataFile(replaceAll(file, "\r\n", lineBreak), kKey);
            ASSERT_TRUE(opened.ok()) << opened.detail();
            EXPECT_EQ(opened.text(), text);
        }
    }
}

TEST(DataFile, RefusesABodyThatTheLineRuleChangedAfterItWasWrittenAsItIs) {
    // Carried as it is, a body with a lone CR does not survive a change of its line breaks;
    // the checksum notices.
    const std::string text = textEncipheringTo("ab\rcd\r\nef");
    const std::string file = encodeDataFile(text, kKey);
    ASSERT_TRUE(decodeDataFile(file, kKey).ok());
    const auto opened = decodeDataFile(replaceAll(file, "\r\n", "\n"), kKey);
    EXPECT_FALSE(opened.ok());
    EXPECT_EQ(opened.error(), DataFileError::ChecksumMismatch);
}

TEST(DataFile, AnyChangedByteInEitherLineIsRefused) {
    for (const std::string name : {"printout_7bit", "polish_cp1250"}) {
        const std::string file = readFixture(name + ".zdf");
        // Break bytes are skipped because changing them alters the line split rather than a byte's
        // value. v starts at 1 because a NUL ends the file.
        for (std::size_t at = 0; at < file.size(); ++at) {
            if (file[at] == '\r' || file[at] == '\n') {
                continue;
            }
            for (int v = 1; v < 256; ++v) {
                if (v == '\r' || v == '\n' || v == static_cast<unsigned char>(file[at])) {
                    continue;
                }
                std::string changed = file;
                changed[at] = static_cast<char>(v);
                const auto opened = decodeDataFile(changed, kKey);
                ASSERT_FALSE(opened.ok()) << name << ": byte " << at << " set to " << v;
                // A refused file never yields partial text.
                EXPECT_TRUE(opened.text().empty());
            }
        }
    }
}

struct RefusedCase {
    std::string label;
    std::string file;
    DataFileError error;
};

TEST(DataFile, RefusedFilesNameTheirCause) {
    const std::string good = readFixture("printout_7bit.zdf");
    // The checksum line up to its CR, used to rebuild files with parts missing or moved.
    const std::string firstLine = good.substr(0, good.find('\r'));
    // A NUL before any byte ends the file at once, so it has no lines. Plain digits are always
    // deciphered and turn into high bytes, which are not a number. Cutting five bytes removes the
    // final CR LF and three cipher bytes. Swapping puts the body first, where it does not decipher
    // to a number.
    const RefusedCase cases[] = {
        {"empty", "", DataFileError::NoLines},
        {"nul first", "\0abc"s, DataFileError::NoLines},
        {"empty first line", "\r\n" + good, DataFileError::BadChecksumLine},
        {"plain digits", "12345\r\nabc\r\n", DataFileError::BadChecksumLine},
        {"plain text", "Wynik: 0.00 mg/L\r\n", DataFileError::BadChecksumLine},
        {"body cut", good.substr(0, good.size() - 5), DataFileError::ChecksumMismatch},
        {"body missing", firstLine + "\r\n", DataFileError::ChecksumMismatch},
        {"line added", good + "x\r\n", DataFileError::ChecksumMismatch},
        {"lines swapped", good.substr(firstLine.size() + 2) + firstLine + "\r\n",
         DataFileError::BadChecksumLine},
    };
    for (const auto& c : cases) {
        const auto opened = decodeDataFile(c.file, kKey);
        ASSERT_FALSE(opened.ok()) << c.label;
        EXPECT_EQ(opened.error(), c.error) << c.label;
        // Every refusal carries a non-empty detail string.
        EXPECT_FALSE(opened.detail().empty());
        EXPECT_TRUE(opened.text().empty());
    }
}

TEST(DataFile, ChecksumsFromTwoToThe31AreWrittenUnsignedAndAccepted) {
    int high = 0;
    for (int n = 0; n < 40; ++n) {
        const std::string text = "Test nr " + std::to_string(n) + "\r\n";
        const std::string file = encodeDataFile(text, kKey);
        const std::string digits = encipher(splitLines(file).front(), kSumKey);
        // stoull accepts a sign or leading spaces, so the comparison with to_string below is what
        // shows the line is plain unsigned digits.
        const auto sum = std::stoull(digits);
        EXPECT_EQ(digits, std::to_string(sum));
        EXPECT_EQ(sum, StringCheckSum(encipher(text, kKey) + "\r\n"));
        // A signed 32-bit print would make these negative. Written unsigned, every value from
        // 2147483648 to 4294967295 takes ten digits.
        if (sum >= 2147483648u) {
            ++high;
            EXPECT_EQ(digits.size(), 10u);
        }
        const auto opened = decodeDataFile(file, kKey);
        ASSERT_TRUE(opened.ok());
        EXPECT_EQ(opened.text(), text);
    }
    // Requires enough of the 40 checksums to land in the upper half for the check to mean
    // something.
    EXPECT_GT(high, 5);
}

TEST(DataFile, ChecksumLineIsReadAsADecimalNumber) {
    const std::string text = "Wynik: 0.00 mg/L\r\n";
    const std::string body = encipher(text, kKey) + "\r\n";
    const std::uint32_t sum = StringCheckSum(body);
    const std::string digits = checkSumText(sum);
    struct Case {
        std::string line;
        std::optional<DataFileError> error;
    };
    // A fractional part, an exponent, surrounding spaces and a leading plus are accepted, and the
    // value is taken modulo 2^32: for a sum of 5, both -4294967291 and 4294967301 pass. Flipping
    // the low bit gives a mismatch rather than a parse error. Trailing letters, a double sign,
    // inf, nan, a value as large as 1e30 and hex are refused as unreadable.
    const Case cases[] = {
        {digits, std::nullopt},
        {digits + ".75", std::nullopt},
        {digits + "e0", std::nullopt},
        {" " + digits + " ", std::nullopt},
        {"+" + digits, std::nullopt},
        {std::to_string(static_cast<std::int64_t>(sum) - 4294967296LL), std::nullopt},
        {std::to_string(static_cast<std::uint64_t>(sum) + 4294967296ULL), std::nullopt},
        {std::to_string(sum ^ 1u), DataFileError::ChecksumMismatch},
        {digits + "x", DataFileError::BadChecksumLine},
        {"", DataFileError::BadChecksumLine},
        {"+-1", DataFileError::BadChecksumLine},
        {"inf", DataFileError::BadChecksumLine},
        {"nan", DataFileError::BadChecksumLine},
        {"1e30", DataFileError::BadChecksumLine},
        {"0x10", DataFileError::BadChecksumLine},
    };
    for (const auto& c : cases) {
        const auto opened = decodeDataFile(encipher(c.line, kSumKey) + "\r\n" + body, kKey);
        // error() returns an empty optional for a file that opened.
        EXPECT_EQ(opened.error(), c.error) << "line '" << c.line << "'";
        if (opened.ok()) {
            EXPECT_EQ(opened.text(), text);
        }
    }
}

TEST(DataFile, ChecksumKeyIsTheDataFileKeyFollowedByA) {
    EXPECT_EQ(checksumKeyOf(kKey), kSumKey);
    EXPECT_EQ(checksumKeyOf(""), "a");
    const std::string text = "Wynik: 0.00 mg/L\r\n";
    // A file written under another key derives its checksum key the same way, so the rule is not
    // tied to the default key.
    const std::string other = encodeDataFile(text, "another key");
    EXPECT_EQ(encipher(splitLines(other).front(), "another keya"),
              checkSumText(StringCheckSum(encipher(text, "another key") + "\r\n")));
}

TEST(DataFile, OpensOnlyUnderTheKeyItWasWrittenWith) {
    // Case changes and truncations of the default key must each count as another key.
    const std::string keys[] = {kKey, "another key", "K4Q8ZT1WM6RP0VB", "k4q8zt1wm6rp0v", ""};
    const std::string texts[] = {"Wynik: 0.00 mg/L\r\n", readFixture("polish_cp1250.txt")};
    for (const auto& written : keys) {
        for (const auto& read : keys) {
            for (const auto& text : texts) {
                const auto opened = decodeDataFile(encodeDataFile(text, written), read);
                if (written == read) {
                    ASSERT_TRUE(opened.ok()) << "'" << written << "': " << opened.detail();
                    EXPECT_EQ(opened.text(), text);
                } else {
                    EXPECT_FALSE(opened.ok()) << "written '" << written << "', read '" << read
                                              << "', " << text.size() << " bytes";
                    EXPECT_TRUE(opened.text().empty());
                }
            }
        }
    }
    // An empty page's file is one enciphered "0": another key is noticed when its key string
    // starts with another byte (a file of one byte cannot tell more keys apart).
    EXPECT_TRUE(decodeDataFile(encodeDataFile("", "K4Q8ZT1WM6RP0VB"), "K4Q8ZT1WM6RP0VB").ok());
    EXPECT_FALSE(decodeDataFile(encodeDataFile("", kKey), "K4Q8ZT1WM6RP0VB").ok());
    EXPECT_FALSE(decodeDataFile(encodeDataFile("", "K4Q8ZT1WM6RP0VB"), kKey).ok());
    // Every file written under the default key keeps opening under it.
    for (const std::string name : {"empty", "printout_7bit", "polish_cp1250"}) {
        EXPECT_TRUE(decodeDataFile(readFixture(name + ".zdf"), kKey).ok()) << name;
        // The one-byte file of an empty page may open under another key, so only fixtures with a
        // body are checked against it.
        if (name != "empty") {
            EXPECT_FALSE(decodeDataFile(readFixture(name + ".zdf"), "another key").ok()) << name;
        }
    }
}

TEST(DataFile, DescribesEveryCause) {
    for (const auto error : {DataFileError::Unreadable, DataFileError::NoLines,
                             DataFileError::BadChecksumLine, DataFileError::ChecksumMismatch}) {
        EXPECT_FALSE(describe(error).empty());
    }
}

} // namespace
} // namespace vorpanel
