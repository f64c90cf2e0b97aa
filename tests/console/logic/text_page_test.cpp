/*
 * Tests the line-break helpers and TextPage, the text buffer that printouts are written into.
 * appendRaw keeps bytes as they come. appendPrintout turns LF into CR LF, and when given a table
 * of Slovak texts it replaces every known printout label anywhere in the page. Both stop a chunk
 * at NUL. The page also keeps a line index and a changed-from offset, which must follow every
 * edit, including relabelling.
 */
#include "console/logic/line_breaks.h"
#include "console/logic/text_page.h"

#include <gtest/gtest.h>

#include <string>

namespace vorpanel {
namespace {

// Text i becomes "<S" followed by i+1 and ">", so expected pages show which label slot replaced a
// word. Index 8, for example, gives "<S9>", which replaces "Data".
SlovakTexts slovakTexts() {
    SlovakTexts t;
    for (std::size_t i = 0; i < t.size(); ++i) {
        t[i] = "<S" + std::to_string(i + 1) + ">";
    }
    return t;
}

TEST(LineBreaks, LfBecomesCrLfAndCrLfBecomesCrCrLf) {
    EXPECT_EQ(lfToCrLf("a\n"), "a\r\n");
    // An existing CR LF is not recognised, so its LF still gains a CR, giving CR CR LF.
    EXPECT_EQ(lfToCrLf("a\r\nb"), "a\r\r\nb");
    EXPECT_EQ(lfToCrLf(""), "");
}

TEST(LineBreaks, NormaliseEveryBreakToCrLf) {
    // "\n\r" counts as two breaks, an LF and then a lone CR, and each becomes its own CR LF.
    EXPECT_EQ(normaliseToCrLf("a\rb\nc\r\nd\n\r"), "a\r\nb\r\nc\r\nd\r\n\r\n");
}

TEST(LineBreaks, ChunkEndsAtNul) {
    EXPECT_EQ(cutAtNul(std::string_view("ab\0cd", 5)), "ab");
    EXPECT_EQ(cutAtNul("abc"), "abc");
}

TEST(TextPage, AsivAppendsUnchanged) {
    TextPage page;
    page.appendRaw("AB");
    page.appendRaw("C\r\n");
    EXPECT_EQ(page.text(), "ABC\r\n");
    // Raw appends leave a bare LF unconverted.
    page.appendRaw("x\ny");
    EXPECT_EQ(page.text(), "ABC\r\nx\ny");
}

TEST(TextPage, TestModeConvertsLineFeeds) {
    TextPage page;
    page.appendPrintout("A\n", nullptr);
    EXPECT_EQ(page.text(), "A\r\n");
}

TEST(TextPage, NulEndsTheChunkInBothModes) {
    TextPage page;
    page.appendRaw(std::string_view("ab\0cd", 5));
    page.appendPrintout(std::string_view("e\0f\n", 4), nullptr);
    // The bytes after each NUL are dropped, including the printout's LF, so no CR LF is added.
    EXPECT_EQ(page.text(), "abe");
}

TEST(TextPage, SlovakReplacesLabelInNewChunk) {
    const auto sk = slovakTexts();
    TextPage page;
    page.appendPrintout("Data 01/02/26\n", &sk);
    EXPECT_EQ(page.text(), "<S9> 01/02/26\r\n");
}

TEST(TextPage, SlovakReplacesOlderTextAndInsideWords) {
    const auto sk = slovakTexts();
    TextPage page;
    // Relabelling scans the whole page, not just the new chunk. It therefore also hits text set
    // directly, raw appends, and labels inside words, as in "Database".
    page.setText("Nr seryjny 5\r\nDatabase\r\n"); // e.g. opened from a file
    page.appendRaw("Czas 10:00\r\n");             // arrived in "ASIV" mode
    page.appendPrintout("x\n", &sk);
    EXPECT_EQ(page.text(), "<S1> 5\r\n<S9>base\r\n<S10> 10:00\r\nx\r\n");
}

TEST(TextPage, SlovakLabelSplitOverChunks) {
    const auto sk = slovakTexts();
    TextPage page;
    // Half a label is left alone until a later chunk completes it.
    page.appendPrintout("KONTROLA CZY", &sk);
    EXPECT_EQ(page.text(), "KONTROLA CZY");
    page.appendPrintout("STOSCI\n", &sk);
    EXPECT_EQ(page.text(), "<S11>\r\n");
}

TEST(TextPage, SlovakLabelsAreCaseSensitive) {
    const auto sk = slovakTexts();
    TextPage page;
    page.appendPrintout("Test Ilosciowy|TEST ILOSCIOWY|test ilosciowy\n", &sk);
    // Only the exact capitalised forms match: they are the sixth and seventh labels, while the
    // lowercase text stays.
    EXPECT_EQ(page.text(), "<S6>|<S7>|test ilosciowy\r\n");
}

TEST(TextPage, SlovakEmptyTextDeletesLabel) {
    auto sk = slovakTexts();
    // Index 8 is the text for "Data", so an empty text deletes that label.
    sk[8].clear();
    TextPage page;
    page.appendPrintout("Data: 1\n", &sk);
    EXPECT_EQ(page.text(), ": 1\r\n");
}

TEST(TextPage, SlovakDeletionCanFormALaterLabel) {
    // Deleting "Data" between "Cz" and "as" forms "Czas", which the tenth label then
    // replaces in the same pass.
    auto sk = slovakTexts();
    sk[8].clear();
    TextPage page;
    // Labels are applied in index order, so the ninth label's deletion happens before the tenth
    // label's search.
    page.appendPrintout("CzDataas\n", &sk);
    EXPECT_EQ(page.text(), "<S10>\r\n");
}

TEST(TextPage, SlovakTextThatFormsAnEarlierLabelIsReplacedAtTheNextChunk) {
    // The ninth text spells the fourth label: like the whole-page replacement at every
    // chunk, it is replaced when the next chunk arrives.
    auto sk = slovakTexts();
    sk[8] = "Numer testu";
    TextPage page;
    page.appendPrintout("Data\n", &sk);
    EXPECT_EQ(page.text(), "Numer testu\r\n");
    // Only the pass run for this chunk finds "Numer testu", since the fourth label's turn came
    // before the ninth in the previous pass.
    page.appendPrintout("y", &sk);
    EXPECT_EQ(page.text(), "<S4>\r\ny");
}

TEST(TextPage, SlovakMatchesWholePageReplacement) {
    // The incremental relabelling gives the same page as replacing every label in the
    // whole text after each chunk.
    const auto sk = slovakTexts();
    // The reference model: after each chunk, add its lfToCrLf form, then replace each label in
    // index order, left to right, without overlaps. Chunk sizes 1 to 7 split labels at many
    // points.
    const std::string stream =
        "WYNIK TESTU\nNr seryjny 123\nNr wersji 4\nNumer testu 7\nRodzaj Testu Test "
        "Ilosciowy\nTemperatura 34\nData 01/02/26\nCzas 10:11\nKod Bledu 0\nTEST ILOSCIOWY\n";
    for (std::size_t chunk = 1; chunk <= 7; ++chunk) {
        TextPage page;
        std::string expected;
        for (std::size_t i = 0; i < stream.size(); i += chunk) {
            const std::string part = stream.substr(i, chunk);
            page.appendPrintout(part, &sk);
            expected += lfToCrLf(part);
            for (std::size_t k = 0; k < kSlovakLabelCount; ++k) {
                std::string replaced;
                std::size_t from = 0;
                // The search resumes after the last match, so inserted text is not rescanned for
                // the same label.
                for (auto pos = expected.find(kPrintoutLabels[k]); pos != std::string::npos;
                     pos = expected.find(kPrintoutLabels[k], from)) {
                    replaced.append(expected, from, pos - from);
                    replaced += sk[k];
                    from = pos + kPrintoutLabels[k].size();
                }
                replaced.append(expected, from);
                expected = replaced;
            }
            // ASSERT_EQ ends the test at the first mismatch and names the chunk size and offset.
            ASSERT_EQ(page.text(), expected) << "chunk size " << chunk << " at " << i;
        }
    }
}

TEST(TextPage, OtherLanguagesAppendUnchanged) {
    TextPage page;
    page.appendPrintout("Data\n", nullptr);
    EXPECT_EQ(page.text(), "Data\r\n");
}

TEST(TextPage, AddLineKeepsLinesApart) {
    TextPage page;
    // addLine ends each line with CR LF, and an empty line gives a lone CR LF. When the page ends
    // in a partial line, a break is added first, as "partial" then "c" shows.
    page.addLine("a");
    page.addLine("");
    page.addLine("b");
    EXPECT_EQ(page.text(), "a\r\n\r\nb\r\n");
    page.clear();
    page.appendRaw("partial");
    page.addLine("c");
    EXPECT_EQ(page.text(), "partial\r\nc\r\n");
}

TEST(TextPage, DeleteLastLine) {
    struct Case {
        const char* before;
        const char* after;
    };
    // The last line is what follows the last CR LF. When the page ends in CR LF, the line before
    // that break is removed instead. An empty page stays empty.
    for (const Case& c : {Case{"a\r\nb\r\n", "a\r\n"}, Case{"a\r\nb", "a\r\n"}, Case{"a", ""},
                          Case{"", ""}, Case{"a\r\n", ""}}) {
        TextPage page;
        page.setText(c.before);
        page.deleteLastLine();
        EXPECT_EQ(page.text(), c.after) << c.before;
    }
}

TEST(TextPage, LineIndexFollowsChanges) {
    TextPage page;
    // An empty page still counts one empty line.
    EXPECT_EQ(page.lineCount(), 1U);
    page.appendRaw("one\r\ntw");
    EXPECT_EQ(page.lineCount(), 2U);
    EXPECT_EQ(page.line(0), "one");
    EXPECT_EQ(page.line(1), "tw");
    page.appendRaw("o\r\nthree");
    EXPECT_EQ(page.lineCount(), 3U);
    EXPECT_EQ(page.line(1), "two");
    EXPECT_EQ(page.line(2), "three");
    EXPECT_EQ(page.longestLine(), 5U);
    page.deleteLastLine();
    // The page is now "one\r\ntwo\r\n", and the empty line after the final break still counts, so
    // the count stays at three.
    EXPECT_EQ(page.lineCount(), 3U);
    EXPECT_EQ(page.line(2), "");
    page.setText("x\ny");
    EXPECT_EQ(page.lineCount(), 2U);
    EXPECT_EQ(page.line(1), "y");
    // setText also splits at a bare LF, and asking for a line past the end gives an empty string.
    EXPECT_EQ(page.line(5), "");
}

TEST(TextPage, LineIndexAfterRelabel) {
    const auto sk = slovakTexts();
    TextPage page;
    page.appendPrintout("Czas\n", &sk);
    EXPECT_EQ(page.line(0), "<S10>");
    page.appendPrintout("Da", &sk);
    EXPECT_EQ(page.line(1), "Da");
    page.appendPrintout("ta\n", &sk);
    EXPECT_EQ(page.line(1), "<S9>");
    EXPECT_EQ(page.lineCount(), 3U);
}

TEST(TextPage, ChangedFromTellsTheViewWhatToRedraw) {
    const auto sk = slovakTexts();
    TextPage page;
    page.appendRaw("abc");
    // The first call gives the lowest byte offset changed since the last call, and a second call
    // gives npos. Appending "Da" at offset 3 gives 3. Completing "Data" with "ta" relabels from
    // offset 3, so it gives 3 rather than 5.
    EXPECT_EQ(page.takeChangedFrom(), 0U);
    EXPECT_EQ(page.takeChangedFrom(), std::string::npos);
    page.appendRaw("Da");
    EXPECT_EQ(page.takeChangedFrom(), 3U);
    page.appendPrintout("ta", &sk);
    EXPECT_EQ(page.takeChangedFrom(), 3U);
    page.clear();
    EXPECT_EQ(page.takeChangedFrom(), 0U);
}

} // namespace
} // namespace vorpanel
