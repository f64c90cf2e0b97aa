/*
 * Tests the language file reader, which works on INI text in Windows-1250 bytes.
 * parseLanguageNames lists the section names in file order, and parseLanguageTexts collects the
 * key and text pairs of one named section. The cases fix which common INI rules apply: comments,
 * separators, byte-order mark, line ends, NUL bytes and the kLongestLanguageLine limit. They also
 * check that inih's process-wide options cannot change those rules. The file functions run against
 * real files in per-test scratch folders: each call reads the file anew, an absent file or a
 * folder in its place yields nothing, and findLanguageFile prefers the copy beside the executable.
 */
#include "lang/langfile.h"
#include "lang_test_support.h"

#include <gtest/gtest.h>
#include <ini.h>

#include <string>
#include <vector>

namespace vorpanel {
namespace {

using test::cp1250;
using Names = std::vector<std::string>;

TEST(LanguageNames, AreListedInFileOrder) {
    // Non-ASCII names such as Česky are compared as Windows-1250 bytes, which cp1250 produces from
    // the UTF-8 source.
    const std::string content = cp1250("[Polski]\n1=Plik\n[Česky]\n1=Soubor\n[Slovensky]\n"
                                       "1=Súbor\n[English]\n1=File\n");
    EXPECT_EQ(parseLanguageNames(content),
              (Names{"Polski", cp1250("Česky"), "Slovensky", "English"}));
}

TEST(LanguageNames, FollowCommonIniRules) {
    struct Case {
        const char* what;
        std::string content;
        Names names;
    };
    // Each case lists names in file order; a repeated section keeps the position where it first
    // appears.
    const Case cases[] = {
        {"empty content", "", {}},
        {"no section at all", "1=a\n2=b\n", {}},
        {"a section without keys is a language", "[A]\n[B]\n1=x\n[C]", {"A", "B", "C"}},
        {"a repeated section is listed once", "[A]\n1=a\n[B]\n[A]\n2=b\n", {"A", "B"}},
        {"indented section line", "  [A]\n", {"A"}},
        {"text after the bracket is ignored", "[A] trailing\n", {"A"}},
        {"blanks inside the brackets are kept", "[ A ]\n", {" A "}},
        {"semicolon inside a section name", "[A;B]\n", {"A;B"}},
        {"the empty name is no language", "[]\n1=x\n[A]\n", {"A"}},
        {"an unclosed section line is skipped", "[A\n1=x\n[B]\n", {"B"}},
        {"comment lines", "; [A]\n# [B]\n[C]\n", {"C"}},
        {"byte-order mark before the first section", "\xEF\xBB\xBF[A]\r\n", {"A"}},
        {"CR LF line ends", "[A]\r\n1=x\r\n[B]\r\n", {"A", "B"}},
        {"case matters", "[Polski]\n[polski]\n", {"Polski", "polski"}},
        {"last line without line end", "[A]\n[B]", {"A", "B"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(parseLanguageNames(c.content), c.names);
    }
}

TEST(LanguageTexts, LookupFollowsCommonIniRules) {
    struct Case {
        const char* what;
        std::string content;
        std::string key;
        std::string expected;
    };
    // The line "7=" plus this text is kLongestLanguageLine minus 1 characters, just inside the
    // limit, so it must be read whole.
    const std::string longText(kLongestLanguageLine - 3, 'x');
    const Case cases[] = {
        {"plain", "[L]\n7=Otwórz\n", "7", "Otwórz"},
        {"blanks around the equals sign", "[L]\n7  =   Open file  \n", "7", "Open file"},
        {"indented key", "[L]\n   7=Open\n", "7", "Open"},
        {"empty text", "[L]\n7=\n", "7", ""},
        {"first of a number given twice", "[L]\n7=first\n7=second\n", "7", "first"},
        {"semicolon inside a text is text", "[L]\n7=Open ; not a comment\n", "7",
         "Open ; not a comment"},
        {"hash inside a text is text", "[L]\n7=Open # too\n", "7", "Open # too"},
        {"equals sign inside a text", "[L]\n7=a=b\n", "7", "a=b"},
        {"quotation marks are kept", "[L]\n7=\"Open\"\n", "7", "\"Open\""},
        {"colon as separator", "[L]\n7: Open\n", "7", "Open"},
        {"comment line", "[L]\n;7=commented\n", "7", ""},
        {"hash comment line", "[L]\n#7=commented\n", "7", ""},
        {"indented line is no continuation", "[L]\n7=Open\n  more\n", "7", "Open"},
        {"CR LF", "[L]\r\n7=Open\r\n", "7", "Open"},
        {"byte-order mark", "\xEF\xBB\xBF[L]\n7=Open\n", "7", "Open"},
        {"no line end at the end", "[L]\n7=Open", "7", "Open"},
        {"other section", "[M]\n7=Other\n[L]\n8=x\n", "7", ""},
        {"repeated section adds its lines", "[L]\n1=a\n[M]\n7=m\n[L]\n7=Open\n", "7", "Open"},
        {"repeated section keeps the first text", "[L]\n7=a\n[L]\n7=b\n", "7", "a"},
        {"keys before any section belong to none", "7=x\n[L]\n", "7", ""},
        {"a key is text: leading zero differs", "[L]\n07=x\n", "7", ""},
        {"a key is text: exact match", "[L]\n07=x\n", "07", "x"},
        {"a NUL byte ends the line", std::string("[L]\n7=ab\0 8=c\n", 15), "7", "ab"},
        {"bytes after a NUL are no line", std::string("[L]\n7=ab\0\n8=c\n", 14), "8", "c"},
        {"Windows-1250 bytes pass unchanged", cp1250("[L]\n7=Wyczyść\n"), "7", cp1250("Wyczyść")},
        {"a long text is read whole", "[L]\n7=" + longText + "\n", "7", longText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // value returns an empty string for a key the section lacks, which is how the comment and
        // other-section cases are checked.
        EXPECT_EQ(parseLanguageTexts(c.content, "L").value(c.key), c.expected);
    }
}

TEST(LanguageTexts, KeepsItsRulesWhateverInihWasSetTo) {
    // inih's options are process-wide; the reader sets its own before every parse.
    ini_allow_multiline = true;
    ini_allow_inline_comments = true;
    ini_use_stack = true;
    ini_max_line = 20;
    // Under these settings, multiline would join "  more" to text 1, inline comments would cut ";
    // two", and a 20-byte line limit would cut the 100 y.
    const std::string content = "[L]\n1=one ; two\n  more\n2=" + std::string(100, 'y') + "\n";
    const LanguageTexts texts = parseLanguageTexts(content, "L");
    EXPECT_EQ(texts.text(1), "one ; two");
    EXPECT_EQ(texts.text(2), std::string(100, 'y'));
    // Two pairs means "  more" became neither a third key nor a continuation.
    EXPECT_EQ(texts.pairs().size(), 2u);
}

TEST(LanguageTexts, SectionLookupIsExact) {
    // The section name must match byte for byte: different case, a trailing blank or an empty name
    // all find nothing.
    const std::string content = cp1250("[Polski]\n1=Plik\n[Česky]\n1=Soubor\n");
    EXPECT_EQ(parseLanguageTexts(content, "Polski").text(1), "Plik");
    EXPECT_EQ(parseLanguageTexts(content, cp1250("Česky")).text(1), "Soubor");
    EXPECT_TRUE(parseLanguageTexts(content, "polski").empty());
    EXPECT_TRUE(parseLanguageTexts(content, "Polski ").empty());
    EXPECT_TRUE(parseLanguageTexts(content, "Deutsch").empty());
    EXPECT_TRUE(parseLanguageTexts(content, "").empty());
}

TEST(LanguageTexts, KeepsThePairsInFileOrder) {
    const LanguageTexts texts = parseLanguageTexts("[L]\n3=c\n1=a\n3=x\n2=b\n", "L");
    // Key 3 keeps its first text c and its first position; the later 3=x is dropped.
    const std::vector<LanguageTexts::Pair> expected = {{"3", "c"}, {"1", "a"}, {"2", "b"}};
    EXPECT_EQ(texts.pairs(), expected);
    EXPECT_TRUE(texts.contains("2"));
    EXPECT_FALSE(texts.contains("4"));
    // text takes a number and returns an empty string for an absent key.
    EXPECT_EQ(texts.text(4), "");
}

TEST(LanguageTexts, AnOverlongLineNeverYieldsALineOfItsOwn) {
    // The tail of an overlong line holds what would look like a key of its own.
    std::string line = "7=" + std::string(kLongestLanguageLine, 'x') + " 8=tail";
    // The line is kLongestLanguageLine + 9 characters: "7=", the run of x, and " 8=tail".
    const LanguageTexts texts = parseLanguageTexts("[L]\n" + line + "\n9=next\n", "L");
    // Only the first kLongestLanguageLine characters count, which leaves kLongestLanguageLine - 2
    // x after "7="; the rest is dropped rather than read as a new line.
    EXPECT_EQ(texts.text(7), std::string(kLongestLanguageLine - 2, 'x'));
    EXPECT_FALSE(texts.contains("8"));
    EXPECT_FALSE(texts.contains(std::string(kLongestLanguageLine, 'x') + " 8"));
    EXPECT_EQ(texts.text(9), "next");
    // The only pairs are 7 and 9.
    EXPECT_EQ(texts.pairs().size(), 2u);
}

TEST(LanguageTexts, AnOverlongSectionLineStillCounts) {
    const std::string name(60, 'N');
    // A 60-character section name is still listed, followed by B.
    const Names names = parseLanguageNames("[" + name + "]\n1=a\n[B]\n");
    ASSERT_EQ(names.size(), 2u);
    // Long names are cut, and the cut name finds the section again.
    EXPECT_TRUE(name.starts_with(names[0]));
    // Looking up the cut name, not the full one, finds the section's texts.
    EXPECT_EQ(parseLanguageTexts("[" + name + "]\n1=a\n", names[0]).text(1), "a");
    EXPECT_EQ(names[1], "B");
}

TEST(LanguageFile, AbsentFileGivesNoNamesAndEmptyTexts) {
    const auto folder = test::scratchFolder();
    const auto file = folder / "lang.ini";
    // No file means no names, empty texts and an empty string for text 7, without an error.
    EXPECT_TRUE(readLanguageNames(file).empty());
    EXPECT_TRUE(readLanguageTexts(file, "Polski").empty());
    EXPECT_EQ(readLanguageText(file, "Polski", 7), "");
    // A folder in the file's place reads as absent too.
    std::filesystem::create_directory(file);
    EXPECT_TRUE(readLanguageNames(file).empty());
    EXPECT_EQ(readLanguageText(file, "Polski", 7), "");
}

TEST(LanguageFile, ReadsTheFileAnewOnEveryCall) {
    const auto file = test::scratchFolder() / "lang.ini";
    test::writeFile(file, "[Polski]\n7=Otworz\n");
    EXPECT_EQ(readLanguageNames(file), Names{"Polski"});
    EXPECT_EQ(readLanguageText(file, "Polski", 7), "Otworz");

    // Rewriting the file between calls shows that nothing is cached: the new section order and the
    // new text appear at once.
    test::writeFile(file, "[English]\n7=Open\n[Polski]\n7=Inny\n");
    EXPECT_EQ(readLanguageNames(file), (Names{"English", "Polski"}));
    EXPECT_EQ(readLanguageText(file, "Polski", 7), "Inny");

    // Removing the file returns every call to the absent case.
    std::filesystem::remove(file);
    EXPECT_TRUE(readLanguageNames(file).empty());
    EXPECT_EQ(readLanguageText(file, "Polski", 7), "");
}

TEST(LanguageFile, IsFoundBesideTheExecutableFirst) {
    const auto folder = test::scratchFolder();
    const auto bin = folder / "bin";
    const auto data = folder / "share" / "vorpanel";
    std::filesystem::create_directories(bin);
    std::filesystem::create_directories(data);

    // Neither: the path beside the executable, which reads as absent.
    EXPECT_EQ(findLanguageFile(bin, data), bin / "lang.ini");

    test::writeFile(data / "lang.ini", "[Installed]\n");
    // Only the installed copy in the data folder exists, so it is chosen.
    EXPECT_EQ(findLanguageFile(bin, data), data / "lang.ini");

    test::writeFile(bin / "lang.ini", "[Beside]\n");
    // Once a copy exists beside the executable, it wins over the data folder.
    EXPECT_EQ(findLanguageFile(bin, data), bin / "lang.ini");
    EXPECT_EQ(readLanguageNames(findLanguageFile(bin, data)), Names{"Beside"});

    // A folder named lang.ini beside the executable is no language file.
    std::filesystem::remove(bin / "lang.ini");
    std::filesystem::create_directory(bin / "lang.ini");
    // With a folder in that place, the copy in the data folder is chosen again.
    EXPECT_EQ(findLanguageFile(bin, data), data / "lang.ini");
}

} // namespace
} // namespace vorpanel
