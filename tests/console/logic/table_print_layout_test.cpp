/*
 * Tests the layout of a printed table, which turns rows of text, print settings, font metrics and
 * a paper size into pages of placed texts and border lines. Fixed metrics make every width and
 * height computable: ten units per character and a fixed line height for each font role, on a 1000
 * by 1000 page at ten units per millimetre. Each test builds a table with a header row and runs
 * the layout once. It then checks the page count, which texts land on which page, and coordinates
 * derived from the margins, padding and spacing.
 */
#include "console/logic/table_print_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorpanel {
namespace {

// 10 units per character; line heights per role. Paper 1000 x 1000 at 10 units per mm.
const TablePrintMetrics kMetrics{
    [](const std::string& text, PrintFontRole) { return 10.0 * static_cast<double>(text.size()); },
    [](PrintFontRole role) {
        // The footer's 8 units plus 30 units of spacing are what the bottom band takes from the
        // table.
        switch (role) {
        case PrintFontRole::Header:
            return 20.0;
        case PrintFontRole::Cell:
            return 10.0;
        case PrintFontRole::Title:
            return 30.0;
        case PrintFontRole::Footer:
            return 8.0;
        }
        return 0.0;
    },
};
// Width, height and units per millimetre, so a 10 mm margin is 100 units.
constexpr TablePrintPaper kPaper{1000, 1000, 10};

// Margins of 10 mm (100 units), padding 1 mm, spacing 3 mm, no title or date; page
// numbers bottom right. The table runs from y 100 to 900 - 8 - 30 = 862.
TablePrintSettings baseSettings() {
    TablePrintSettings s;
    s.marginLeftMm = s.marginTopMm = s.marginRightMm = s.marginBottomMm = 10;
    s.cellPaddingMm = 1;
    s.headerSpacingMm = 3;
    s.title.clear();
    s.datePosition = PrintPosition::None;
    s.pageNumberPosition = PrintPosition::BottomRight;
    return s;
}

// Header cells are "H", the column number and h's up to the width, so width 3 gives "H0h" and
// width 20 a 200-unit header; data cells read row.column, such as "24.0".
TableRows table(int dataRows, int columns = 7, std::size_t width = 3) {
    TableRows rows;
    TableRow header;
    for (int c = 0; c < columns; ++c)
        header.push_back("H" + std::to_string(c) + std::string(width > 2 ? width - 2 : 0, 'h'));
    rows.push_back(header);
    for (int r = 1; r <= dataRows; ++r) {
        TableRow row;
        for (int c = 0; c < columns; ++c)
            row.push_back(std::to_string(r) + "." + std::to_string(c));
        rows.push_back(row);
    }
    return rows;
}

std::vector<std::string> textsOf(const TablePrintPage& page, PrintFontRole role) {
    std::vector<std::string> texts;
    for (const TablePrintText& t : page.texts)
        if (t.role == role)
            texts.push_back(t.text);
    return texts;
}

const TablePrintText* find(const TablePrintPage& page, const std::string& text) {
    for (const TablePrintText& t : page.texts)
        if (t.text == text)
            return &t;
    return nullptr;
}

TEST(TablePrintLayout, PagesNumberedWithRepeatedHeader) {
    // Header row 20 + 20 high, data rows 10 + 20: 24 data rows fit in 762 units.
    const TablePrintLayout layout =
        layoutTablePrint(table(60), baseSettings(), kMetrics, kPaper, "");
    // At 24 rows per page, 60 rows split 24, 24 and 12, giving three pages.
    ASSERT_EQ(layout.pages.size(), 3u);
    const std::vector<std::string> numbers{"1/3", "2/3", "3/3"};
    for (std::size_t p = 0; p < 3; ++p) {
        const TablePrintPage& page = layout.pages[p];
        EXPECT_EQ(textsOf(page, PrintFontRole::Footer), std::vector<std::string>{numbers[p]});
        const TablePrintText* header = find(page, "H0h");
        ASSERT_TRUE(header) << p;
        // The header text sits one padding of 10 units inside the top and left margins.
        EXPECT_DOUBLE_EQ(header->y, 110);
        EXPECT_DOUBLE_EQ(header->x, 110);
        const TablePrintText* number = find(page, numbers[p]);
        EXPECT_EQ(number->align, PrintAlign::Right);
        // The page number sits at the bottom margin of 900 less its 8-unit line height.
        EXPECT_DOUBLE_EQ(number->y, 892);
    }
    EXPECT_TRUE(find(layout.pages[0], "24.0"));
    EXPECT_FALSE(find(layout.pages[0], "25.0"));
    const TablePrintText* first2 = find(layout.pages[1], "25.0");
    ASSERT_TRUE(first2);
    // On later pages the first data row follows the repeated 40-unit header, plus 10 units of
    // padding.
    EXPECT_DOUBLE_EQ(first2->y, 100 + 40 + 10);
    // The last page holds the remaining 12 rows of 7 cells each.
    EXPECT_EQ(textsOf(layout.pages[2], PrintFontRole::Cell).size(), 12u * 7u);
}

TEST(TablePrintLayout, HeaderOnlyOnFirstPageWhenNotRepeated) {
    TablePrintSettings s = baseSettings();
    s.repeatHeader = false;
    const TablePrintLayout layout = layoutTablePrint(table(60), s, kMetrics, kPaper, "");
    ASSERT_EQ(layout.pages.size(), 3u);
    EXPECT_TRUE(find(layout.pages[0], "H0h"));
    EXPECT_FALSE(find(layout.pages[1], "H0h"));
    // 762 / 30: 25 rows on a page without the header.
    EXPECT_TRUE(find(layout.pages[1], "49.0"));
    EXPECT_FALSE(find(layout.pages[1], "50.0"));
    // Without a header, row 25 starts at the top margin plus padding.
    EXPECT_DOUBLE_EQ(find(layout.pages[1], "25.0")->y, 110);
}

TEST(TablePrintLayout, HeaderOnlyTablePrintsOnePage) {
    const TablePrintLayout layout =
        layoutTablePrint(table(0), baseSettings(), kMetrics, kPaper, "");
    ASSERT_EQ(layout.pages.size(), 1u);
    // With no data rows the header still prints, on a single page numbered 1/1.
    EXPECT_EQ(textsOf(layout.pages[0], PrintFontRole::Header).size(), 7u);
    EXPECT_EQ(textsOf(layout.pages[0], PrintFontRole::Footer), std::vector<std::string>{"1/1"});
}

TEST(TablePrintLayout, WideColumnsSplitAcrossPages) {
    // Seven columns of 200 + 20: three fit in 800 units, so 3 + 3 + 1.
    TablePrintSettings s = baseSettings();
    s.fit = TableFit::Split;
    const TablePrintLayout layout = layoutTablePrint(table(2, 7, 20), s, kMetrics, kPaper, "");
    EXPECT_EQ(layout.columnGroups, 3);
    EXPECT_DOUBLE_EQ(layout.scale, 1);
    ASSERT_EQ(layout.pages.size(), 3u);
    const std::vector<std::size_t> headers{3, 3, 1};
    for (std::size_t p = 0; p < 3; ++p)
        EXPECT_EQ(textsOf(layout.pages[p], PrintFontRole::Header).size(), headers[p]);
    const TablePrintText* h3 = find(layout.pages[1], table(0, 7, 20)[0][3]);
    ASSERT_TRUE(h3);
    // Each column group starts again at the left margin, so H3, first in the second group, is at
    // 110.
    EXPECT_DOUBLE_EQ(h3->x, 110);
    EXPECT_EQ(textsOf(layout.pages[2], PrintFontRole::Footer), std::vector<std::string>{"3/3"});
}

TEST(TablePrintLayout, WideColumnsScaledToPageWidth) {
    TablePrintSettings s = baseSettings();
    s.fit = TableFit::Scale;
    const TablePrintLayout layout = layoutTablePrint(table(2, 7, 20), s, kMetrics, kPaper, "");
    ASSERT_EQ(layout.pages.size(), 1u);
    // All seven 220-unit columns are shrunk into the 800 units between the margins.
    const double scale = 800.0 / (7 * 220.0);
    EXPECT_DOUBLE_EQ(layout.scale, scale);
    double right = 0;
    for (const TablePrintText& t : layout.pages[0].texts) {
        if (t.role == PrintFontRole::Cell || t.role == PrintFontRole::Header) {
            EXPECT_DOUBLE_EQ(t.scale, scale);
            right = std::max(right, t.x + t.width);
        }
    }
    // The right edge of every scaled text stays within the right margin at 900, allowing for
    // rounding.
    EXPECT_LE(right, 900 + 1e-9);
    EXPECT_EQ(textsOf(layout.pages[0], PrintFontRole::Cell).size(), 14u);
}

TEST(TablePrintLayout, BordersAsChosen) {
    struct Case {
        TableBorders borders;
        std::size_t lines;
    };
    // Two columns, header and one data row: outline 4 lines, inner 1 + 1.
    for (const Case& c : {Case{TableBorders::None, 0}, Case{TableBorders::Outline, 4},
                          Case{TableBorders::Inner, 2}, Case{TableBorders::Grid, 6}}) {
        TablePrintSettings s = baseSettings();
        s.borders = c.borders;
        const TablePrintLayout layout = layoutTablePrint(table(1, 2), s, kMetrics, kPaper, "");
        EXPECT_EQ(layout.pages[0].lines.size(), c.lines) << static_cast<int>(c.borders);
    }
    TablePrintSettings s = baseSettings();
    s.borders = TableBorders::Outline;
    s.borderWidthMm = 0.3;
    const TablePrintLayout layout = layoutTablePrint(table(1, 2), s, kMetrics, kPaper, "");
    // 0.3 mm at 10 units per mm is 3 units.
    EXPECT_DOUBLE_EQ(layout.borderWidth, 3);
    // Columns 30 + 20 wide each, rows 40 and 30 high, from (100, 100).
    const TablePrintLine& top = layout.pages[0].lines[0];
    EXPECT_DOUBLE_EQ(top.x1, 100);
    EXPECT_DOUBLE_EQ(top.x2, 200);
    // The second line checked starts at y 170, which is 100 + 40 + 30, the table's bottom edge.
    EXPECT_DOUBLE_EQ(layout.pages[0].lines[1].y1, 170);
}

TEST(TablePrintLayout, TitleAndDateTakeTheirBands) {
    TablePrintSettings s = baseSettings();
    s.title = "Wyniki FST";
    s.titlePosition = PrintPosition::TopCenter;
    s.datePosition = PrintPosition::BottomLeft;
    const TablePrintLayout layout = layoutTablePrint(table(1), s, kMetrics, kPaper, "07/03/2026");
    const TablePrintPage& page = layout.pages[0];
    const TablePrintText* title = find(page, "Wyniki FST");
    ASSERT_TRUE(title);
    EXPECT_EQ(title->align, PrintAlign::Center);
    // The top-centre title starts right at the top margin.
    EXPECT_DOUBLE_EQ(title->y, 100);
    // The table starts below the title (30) and the spacing (30).
    EXPECT_DOUBLE_EQ(find(page, "H0h")->y, 100 + 30 + 30 + 10);
    const TablePrintText* date = find(page, "07/03/2026");
    ASSERT_TRUE(date);
    EXPECT_EQ(date->align, PrintAlign::Left);
    // The bottom-left date shares the footer line at 892 with the page number.
    EXPECT_DOUBLE_EQ(date->y, 892);
}

TEST(TablePrintLayout, CenteredTableAndCellsWithoutCr) {
    TablePrintSettings s = baseSettings();
    s.centered = true;
    // One header cell and one data cell, whose CR LF must come out as a bare LF.
    TableRows rows{{"AB"}, {"x\r\ny"}};
    const TablePrintLayout layout = layoutTablePrint(rows, s, kMetrics, kPaper, "");
    const TablePrintText* cell = find(layout.pages[0], "x\ny");
    ASSERT_TRUE(cell);
    // One column 20 + 20 wide in the middle of 800 units; two lines high.
    EXPECT_DOUBLE_EQ(cell->x, 100 + 380 + 10);
    // Two lines of 10-unit cell text.
    EXPECT_DOUBLE_EQ(cell->height, 20);
}

} // namespace
} // namespace vorpanel
