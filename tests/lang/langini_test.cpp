// The language file that ships with the program.

#include "lang/langfile.h"
#include "lang/texttables.h"
#include "lang_test_support.h"
#include "platform/cp1250.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace vorpanel {
namespace {

using test::cp1250;

const std::filesystem::path kFile = std::filesystem::path(VORPANEL_SOURCE_DIR) / "data/lang.ini";

std::string fileBytes() {
    std::ifstream in(kFile, std::ios::binary);
    EXPECT_TRUE(in) << kFile;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> languages() {
    return {"Polski", cp1250("Česky"), "Slovensky", "English"};
}

std::set<int> numbersRead() {
    std::set<int> numbers;
    for (const auto table : {mainWindowTextTable(), portDialogTextTable(), dateDialogTextTable()}) {
        for (const auto& row : table) {
            numbers.insert(row.number);
        }
    }
    return numbers;
}

// Every character the file may hold besides printable ASCII: the letters of Polish, Czech and
// Slovak, and the quotation marks of the four languages.
const std::u32string kLetters = U"ąćęłńóśźżĄĆĘŁŃÓŚŹŻ"
                                U"áčďéěíňřšťúůýžÁČĎÉĚÍŇŘŠŤÚŮÝŽ"
                                U"äĺľôŕÄĹĽÔŔ"
                                U"„“”";

bool isLetter(char32_t c) {
    return kLetters.find(c) != std::u32string::npos;
}

TEST(LangIni, SectionsInOrder) {
    EXPECT_EQ(readLanguageNames(kFile), languages());
}

TEST(LangIni, EveryNumberTheWindowsReadIsInEverySection) {
    const auto numbers = numbersRead();
    EXPECT_EQ(numbers.size(), 60u);
    for (const auto& language : languages()) {
        SCOPED_TRACE(cp1250ToUtf8(language));
        const LanguageTexts texts = readLanguageTexts(kFile, language);
        for (int n : numbers) {
            EXPECT_TRUE(texts.contains(std::to_string(n))) << n;
            EXPECT_FALSE(texts.text(n).empty()) << n;
        }
    }
}

TEST(LangIni, EachLineIsOneUniqueTextOfASection) {
    // A key given twice would hide its second text; count the key lines against the texts.
    const std::string bytes = fileBytes();
    std::size_t keyLines = 0;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        const std::size_t end = std::min(bytes.find('\n', pos), bytes.size());
        const std::string_view line(bytes.data() + pos, end - pos);
        if (!line.empty() && line[0] != ';' && line[0] != '[' && line != "\r") {
            ++keyLines;
        }
        pos = end + 1;
    }
    std::size_t texts = 0;
    for (const auto& language : languages()) {
        texts += readLanguageTexts(kFile, language).pairs().size();
    }
    EXPECT_EQ(keyLines, texts);
}

TEST(LangIni, IsValidWindows1250) {
    const std::string bytes = fileBytes();
    ASSERT_FALSE(bytes.empty());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        SCOPED_TRACE("byte " + std::to_string(i));
        if (byte == '\n') {
            EXPECT_TRUE(i > 0 && bytes[i - 1] == '\r') << "lines end with CR LF";
        } else if (byte == '\r') {
            EXPECT_TRUE(i + 1 < bytes.size() && bytes[i + 1] == '\n');
        } else if (byte < 0x80) {
            EXPECT_TRUE(byte >= 0x20 && byte < 0x7F) << "control byte " << int(byte);
        } else {
            EXPECT_TRUE(isLetter(cp1250ToCodePoint(byte))) << "unexpected byte " << int(byte);
        }
    }
    EXPECT_TRUE(bytes.ends_with("\r\n"));
}

TEST(LangIni, HoldsNoUtf8LeftByMistake) {
    // A UTF-8 letter read as Windows-1250 is two or three bytes that decode, as UTF-8, to
    // one of the letters of the languages.
    const std::string bytes = fileBytes();
    const auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const auto continuation = [&](std::size_t i) {
        return i < bytes.size() && (at(i) & 0xC0) == 0x80;
    };
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        char32_t c = 0;
        if (at(i) >= 0xC2 && at(i) <= 0xDF && continuation(i + 1)) {
            c = (char32_t(at(i) & 0x1F) << 6) | (at(i + 1) & 0x3F);
        } else if (at(i) >= 0xE0 && at(i) <= 0xEF && continuation(i + 1) && continuation(i + 2)) {
            c = (char32_t(at(i) & 0x0F) << 12) | (char32_t(at(i + 1) & 0x3F) << 6) |
                (at(i + 2) & 0x3F);
        }
        EXPECT_FALSE(c != 0 && isLetter(c)) << "UTF-8 at byte " << i;
    }
}

TEST(LangIni, PolishTextsOfTheWindowLayoutAreKept) {
    const LanguageTexts polish = readLanguageTexts(kFile, "Polski");
    for (const auto table : {mainWindowTextTable(), portDialogTextTable(), dateDialogTextTable()}) {
        for (const auto& row : table) {
            if (!row.textBefore.empty()) {
                EXPECT_EQ(polish.text(row.number), row.textBefore) << row.target;
            }
        }
    }
}

TEST(LangIni, TextsFitTheirUse) {
    for (const auto& language : languages()) {
        SCOPED_TRACE(cp1250ToUtf8(language));
        const LanguageTexts texts = readLanguageTexts(kFile, language);
        EXPECT_TRUE(texts.text(50).ends_with(".xlsx")) << "XlsFileName";
        EXPECT_TRUE(texts.text(51).ends_with(".csv")) << "CsvFileName";
        EXPECT_TRUE(texts.text(52).ends_with("|*.csv")) << "CsvFilter";
        // The port-open message is followed by " COM" and the port number.
        EXPECT_FALSE(texts.text(36).ends_with(" ")) << "PortOpenErrorText";
        for (const auto& [key, text] : texts.pairs()) {
            // Menus would take '&' for a hot-key marker.
            EXPECT_EQ(text.find('&'), std::string::npos) << key;
            EXPECT_EQ(text.find('<'), std::string::npos) << key << " (the prompt is HTML)";
        }
    }
}

TEST(LangIni, SlovakLabelsNeverHoldAPrintoutLabel) {
    // The replacement runs over the whole text page at each chunk: a replacement that held a
    // label would be replaced again and again.
    const char* const labels[] = {"Nr seryjny",     "Nr wersji",          "WYNIK TESTU",
                                  "Numer testu",    "Rodzaj Testu",       "Test Ilosciowy",
                                  "TEST ILOSCIOWY", "Temperatura",        "Data",
                                  "Czas",           "KONTROLA CZYSTOSCI", "Kod Bledu"};
    const LanguageTexts slovak = readLanguageTexts(kFile, "Slovensky");
    const LanguageTexts polish = readLanguageTexts(kFile, "Polski");
    for (int i = 0; i < 12; ++i) {
        const std::string text = slovak.text(70 + i);
        for (const char* label : labels) {
            EXPECT_EQ(text.find(label), std::string::npos) << 70 + i << " holds " << label;
        }
        // In Polish the labels stay the printout's own.
        EXPECT_EQ(polish.text(70 + i), labels[i]);
    }
}

} // namespace
} // namespace vorpanel
