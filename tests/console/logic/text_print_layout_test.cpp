/*
 * Tests the layout of a text page for printing. textPrintGeometry derives the column width, the
 * count of rules between columns and the vertical text band from the text metrics and page size.
 * layoutTextPrint turns the lines and a copy count into steps: rule lines, positioned text and new
 * pages. The point-size cap, rule drawing and line splitting are tested on their own. The fixed
 * metrics make every coordinate an exact integer that the tests can trace by hand.
 */
#include "console/logic/text_print_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorpanel {
namespace {

using Step = TextPrintStep;
using Kind = TextPrintStep::Kind;

// Fixed metrics: 10 units per character, every text 20 units high; the line step is 24.
const TextPrintMetrics kMetrics{
    [](const std::string& text) { return static_cast<int>(text.size()) * 10; },
    [](const std::string&) { return 20; },
};

// Y0 = 20 + 2 * 20 + 10 = 70; Y1 = 300 - 20 - 10 - 20 = 250.
constexpr TextPrintPage kPage{200, 300};
// On the first page of each copy this header is expected at (10, 20).
const std::string kHeader = "Zentor International - wydruk z Vorpanel v3.2";

// The names are zero-padded to three characters up to "L99", so each is 30 units wide and the
// column width is 50.
std::vector<std::string> numberedLines(int count) {
    std::vector<std::string> lines;
    for (int i = 1; i <= count; ++i)
        lines.push_back("L" + std::string(i < 10 ? "0" : "") + std::to_string(i));
    return lines;
}

std::vector<Step> textsOf(const std::vector<Step>& steps) {
    std::vector<Step> texts;
    for (const Step& s : steps)
        if (s.kind == Kind::Text)
            texts.push_back(s);
    return texts;
}

// Returns a pointer into steps, valid only while that vector lives, or nullptr when no text step
// matches.
const Step* findText(const std::vector<Step>& steps, const std::string& text) {
    for (const Step& s : steps)
        if (s.kind == Kind::Text && s.text == text)
            return &s;
    return nullptr;
}

TEST(TextPrintLayout, ThreeShortLinesOnePageWithHeaderNumberAndThreeRules) {
    // W = 30 + 10 + 10 = 50: four columns across 200 units, three rules.
    const std::vector<std::string> lines{"abc", "de", "f"};
    const TextPrintGeometry g = textPrintGeometry(lines, kMetrics, kPage);
    // Rules stand at k*W + 5, giving 55, 110 and 165, with 200 / 50 - 1 = 3 of them.
    EXPECT_EQ(g.columnWidth, 50);
    EXPECT_EQ(g.ruleCount, 3);
    EXPECT_EQ(g.textTop, 70);
    EXPECT_EQ(g.textBottom, 250);

    const std::vector<Step> expected{
        Step::line(55, 70, 55, 250),
        Step::line(110, 70, 110, 250),
        Step::line(165, 70, 165, 250),
        Step::textAt(10, 20, kHeader),
        // "Strona nr 1" is 110 wide: 200 - 10 - 110; top at 300 - 20 - 20.
        Step::textAt(80, 260, "Strona nr 1"),
        Step::textAt(12, 94, "abc"),
        Step::textAt(12, 118, "de"),
        Step::textAt(12, 142, "f"),
    };
    EXPECT_EQ(layoutTextPrint(lines, kMetrics, kPage, 1), expected);
}

TEST(TextPrintLayout, FullColumnContinuesAtTopOfNextColumn) {
    // Lines stand at 94, 118, ..., 238 (seven); the eighth reaches 262 >= 250.
    const std::vector<std::string> lines = numberedLines(9);
    const std::vector<Step> steps = layoutTextPrint(lines, kMetrics, kPage, 1);
    const Step* seventh = findText(steps, "L07");
    const Step* eighth = findText(steps, "L08");
    const Step* ninth = findText(steps, "L09");
    ASSERT_TRUE(seventh && eighth && ninth);
    EXPECT_EQ(seventh->x, 12);
    EXPECT_EQ(seventh->y, 238);
    // W = 30 + 20 = 50: column 2 at W + 12, starting at Y0 itself.
    EXPECT_EQ(eighth->x, 62);
    EXPECT_EQ(eighth->y, 70);
    EXPECT_EQ(ninth->x, 62);
    EXPECT_EQ(ninth->y, 94);
}

TEST(TextPrintLayout, FullPageStartsNewPageWithRulesOnly) {
    // Column 1 holds 7 lines, columns 2 to 4 hold 8 each: 31 lines on page 1.
    const std::vector<std::string> lines = numberedLines(33);
    const std::vector<Step> steps = layoutTextPrint(lines, kMetrics, kPage, 1);
    const Step* last = findText(steps, "L31");
    ASSERT_TRUE(last);
    // Column 4 starts at 3*W + 12, and 7 + 3*8 = 31 lines end there at the bottom slot, 238.
    EXPECT_EQ(last->x, 3 * 50 + 12);
    EXPECT_EQ(last->y, 238);

    std::size_t newPage = 0;
    // The loop expects a NewPage step; 33 lines overflow page 1, so one exists.
    while (steps[newPage].kind != Kind::NewPage)
        ++newPage;
    const std::vector<Step> page2(steps.begin() + static_cast<std::ptrdiff_t>(newPage) + 1,
                                  steps.end());
    const std::vector<Step> expected{
        Step::line(55, 70, 55, 250), Step::line(110, 70, 110, 250), Step::line(165, 70, 165, 250),
        Step::textAt(12, 70, "L32"), Step::textAt(12, 94, "L33"),
    };
    // Page 2 repeats the rules but not the header or the page number, and its first line starts at
    // Y0 itself.
    EXPECT_EQ(page2, expected);
    EXPECT_EQ(findText(page2, kHeader), nullptr);
    EXPECT_EQ(findText(page2, "Strona nr 1"), nullptr);
}

TEST(TextPrintLayout, SecondCopyStartsOnNewPageWithItsOwnHeaderAndNumberOne) {
    const std::vector<std::string> lines{"abc", "de", "f"};
    const std::vector<Step> one = layoutTextPrint(lines, kMetrics, kPage, 1);
    const std::vector<Step> two = layoutTextPrint(lines, kMetrics, kPage, 2);
    // The second copy is a new page followed by exactly the first copy's steps, including the
    // header and "Strona nr 1" again.
    std::vector<Step> expected = one;
    expected.push_back(Step::newPage());
    expected.insert(expected.end(), one.begin(), one.end());
    EXPECT_EQ(two, expected);
}

TEST(TextPrintLayout, PointSizeIsCappedAtFourteen) {
    struct Case {
        int page;
        int printed;
    };
    // The point size is the page's size up to 14, so 20 and 15 become 14, and 8 stays 8.
    for (const Case& c : {Case{20, 14}, Case{14, 14}, Case{8, 8}, Case{15, 14}})
        EXPECT_EQ(textPrintPointSize(c.page), c.printed) << c.page;
}

TEST(TextPrintLayout, LineWiderThanPageGivesOneColumnPerPageAndNoRules) {
    // W = 300 + 20 > 200: C = 0 - 1, so every full column starts a new page.
    std::vector<std::string> lines = numberedLines(8);
    lines[0] = std::string(30, 'x');
    const TextPrintGeometry g = textPrintGeometry(lines, kMetrics, kPage);
    EXPECT_EQ(g.columnWidth, 320);
    EXPECT_EQ(g.ruleCount, -1);
    const std::vector<Step> steps = layoutTextPrint(lines, kMetrics, kPage, 1);
    for (const Step& s : steps)
        EXPECT_NE(s.kind, Kind::Line);
    const std::vector<Step> texts = textsOf(steps);
    // The header and page number come first, so texts[2] is the first body line, at the usual 94.
    EXPECT_EQ(texts[2], Step::textAt(12, 94, std::string(30, 'x')));
    const std::vector<Step> tail(steps.end() - 2, steps.end());
    // The wide line and L02 to L07 fill the first column's seven slots, so L08 opens page 2 at Y0.
    EXPECT_EQ(tail, (std::vector<Step>{Step::newPage(), Step::textAt(12, 70, "L08")}));
}

TEST(TextPrintLayout, EmptyTextPagePrintsNothing) {
    const std::vector<std::string> none;
    const TextPrintGeometry g = textPrintGeometry(none, kMetrics, kPage);
    // With no lines the width is 0 rather than 20, and no steps are produced at all, not even a
    // header, even for two copies.
    EXPECT_EQ(g.columnWidth, 0);
    EXPECT_EQ(g.ruleCount, 0);
    EXPECT_TRUE(layoutTextPrint(none, kMetrics, kPage, 2).empty());
}

TEST(TextPrintLayout, EmptyLinesStillHaveAColumnWidth) {
    const std::vector<std::string> lines{"", ""};
    const TextPrintGeometry g = textPrintGeometry(lines, kMetrics, kPage);
    // Empty lines still get the 20-unit addition, and 200 / 20 - 1 gives 9 rules.
    EXPECT_EQ(g.columnWidth, 20);
    EXPECT_EQ(g.ruleCount, 9);
}

TEST(TextPrintLayout, PageTooLowForAnyLineStillEnds) {
    // Y1 below Y0: every line begins a new column; the layout still terminates.
    const std::vector<Step> steps = layoutTextPrint(numberedLines(5), kMetrics, {200, 80}, 1);
    // Header and page number plus all five lines: the layout still places every line even with Y1
    // above Y0.
    EXPECT_EQ(textsOf(steps).size(), 2u + 5u);
}

TEST(DrawColumnRules, DrawsCountRulesAtMultiplesOfWidthPlusFive) {
    struct Case {
        int count;
        std::vector<Step> expected;
    };
    const std::vector<Case> cases{
        {0, {}},
        {-1, {}},
        {1, {Step::line(105, 7, 105, 90)}},
        {2, {Step::line(105, 7, 105, 90), Step::line(210, 7, 210, 90)}},
    };
    for (const Case& c : cases) {
        std::vector<Step> steps;
        // The arguments are the top 7, the bottom 90, a column width of 100 and the count. Rule i
        // stands at i*100 + 5, and a count of zero or less draws nothing.
        DrawColumnRules(steps, 7, 90, 100, c.count);
        EXPECT_EQ(steps, c.expected) << c.count;
    }
}

TEST(SplitTextPageLines, SplitsAtEveryKindOfBreak) {
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases{
        {"", {}},
        {"a", {"a"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb\rc", {"a", "b", "c"}},
        {"\r\n\r\nx", {"", "", "x"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(splitTextPageLines(c.text), c.lines) << c.text;
}

} // namespace
} // namespace vorpanel
