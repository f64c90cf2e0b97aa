/*
 * Turns a table of text rows into printed pages in device units. The millimetre settings are
 * converted with the paper's dots per millimetre. The title, date and page-number bands and every
 * column and row are measured through the metrics callbacks. The table is then either scaled to
 * the page width or split into column groups that each fit one page width. Data rows are cut into
 * pages by height, and each row page is emitted once per column group, with its cell texts, border
 * lines and band texts.
 */
#include "console/logic/table_print_layout.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace vorpanel {

namespace {

bool isTop(PrintPosition p) {
    return p == PrintPosition::TopLeft || p == PrintPosition::TopCenter ||
           p == PrintPosition::TopRight;
}

bool isBottom(PrintPosition p) {
    return p == PrintPosition::BottomLeft || p == PrintPosition::BottomCenter ||
           p == PrintPosition::BottomRight;
}

// Alignment of a band item within the full width between the margins; any position that is neither
// a centre nor a right one, None included, aligns left.
PrintAlign alignOf(PrintPosition p) {
    switch (p) {
    case PrintPosition::TopCenter:
    case PrintPosition::BottomCenter:
        return PrintAlign::Center;
    case PrintPosition::TopRight:
    case PrintPosition::BottomRight:
        return PrintAlign::Right;
    default:
        return PrintAlign::Left;
    }
}

// Newlines plus one, so an empty cell still takes one line and "a\nb" takes two; the tallest cell
// sets its row's height.
std::size_t lineCount(const std::string& text) {
    return 1 + static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// The widest line of a cell.
double cellWidth(const std::string& text, PrintFontRole role, const TablePrintMetrics& m) {
    // Each '\n'-separated line is measured on its own with carriage returns stripped, so CRLF text
    // is not widened by the '\r'.
    double widest = 0;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? end : end - start);
        std::erase(line, '\r');
        widest = std::max(widest, m.width(line, role));
        if (end == std::string::npos)
            return widest;
        start = end + 1;
    }
}

// One band item (title, date, page number) and where it goes.
struct BandItem {
    PrintPosition position;
    PrintFontRole role;
    std::string text; // page number items are filled per page
    // Set only for the page-number item, whose text is built per page from its number and the page
    // count.
    bool pageNumber = false;
};

} // namespace

TablePrintLayout layoutTablePrint(const TableRows& rows, const TablePrintSettings& settings,
                                  const TablePrintMetrics& metrics, const TablePrintPaper& paper,
                                  const std::string& dateText) {
    TablePrintLayout layout;
    const double mm = paper.dotsPerMm;
    // Margins become absolute coordinates: left and top from the sheet's origin, right and bottom
    // from its far edges, so 15 mm at 10 dots per mm on a 2100-wide sheet puts right at 1950.
    const double left = settings.marginLeftMm * mm;
    const double right = paper.width - settings.marginRightMm * mm;
    const double top = settings.marginTopMm * mm;
    const double bottom = paper.height - settings.marginBottomMm * mm;
    const double padding = settings.cellPaddingMm * mm;
    const double spacing = settings.headerSpacingMm * mm;
    layout.borderWidth = settings.borderWidthMm * mm;

    // Bands above and below the table.
    std::vector<BandItem> items;
    // Title and date need a position and non-empty text; the page number only needs a position.
    if (settings.titlePosition != PrintPosition::None && !settings.title.empty())
        items.push_back({settings.titlePosition, PrintFontRole::Title, settings.title});
    if (settings.datePosition != PrintPosition::None && !dateText.empty())
        items.push_back({settings.datePosition, PrintFontRole::Footer, dateText});
    if (settings.pageNumberPosition != PrintPosition::None)
        items.push_back({settings.pageNumberPosition, PrintFontRole::Footer, {}, true});
    // Items sharing a position stack in the order title, date, page number.
    std::array<double, 7> slotHeight{};
    // An item's offset is the height already stacked at its slot (the position's numeric value),
    // so items sharing a position sit one below another.
    std::vector<double> itemOffset(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        const auto slot = static_cast<std::size_t>(items[i].position);
        itemOffset[i] = slotHeight[slot];
        slotHeight[slot] += metrics.lineHeight(items[i].role);
    }
    // Each band is as tall as its tallest slot, so a top-left title and a top-right date share one
    // height rather than adding up.
    double topBand = 0;
    double bottomBand = 0;
    for (std::size_t slot = 0; slot < slotHeight.size(); ++slot) {
        const auto p = static_cast<PrintPosition>(slot);
        if (isTop(p))
            topBand = std::max(topBand, slotHeight[slot]);
        if (isBottom(p))
            bottomBand = std::max(bottomBand, slotHeight[slot]);
    }
    // Spacing is added only when the band has content: top 100, band 40 and spacing 50 put the
    // table at 190; without a band it starts at 100.
    const double tableTop = top + (topBand > 0 ? topBand + spacing : 0);
    const double tableBottom = bottom - (bottomBand > 0 ? bottomBand + spacing : 0);

    // Column widths and row heights in unscaled units.
    std::size_t columns = 0;
    for (const TableRow& row : rows)
        columns = std::max(columns, row.size());
    // Columns start at twice the padding, so an all-empty column still has width; the column count
    // follows the longest row.
    std::vector<double> columnWidth(columns, 2 * padding);
    std::vector<double> rowHeight(rows.size());
    for (std::size_t r = 0; r < rows.size(); ++r) {
        // Row 0 is the header and uses the header font. Height is the most lines in any of the
        // row's cells times that font's line height, plus padding above and below.
        const PrintFontRole role = r == 0 ? PrintFontRole::Header : PrintFontRole::Cell;
        std::size_t lines = 1;
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            columnWidth[c] =
                std::max(columnWidth[c], cellWidth(rows[r][c], role, metrics) + 2 * padding);
            lines = std::max(lines, lineCount(rows[r][c]));
        }
        rowHeight[r] = static_cast<double>(lines) * metrics.lineHeight(role) + 2 * padding;
    }
    double tableWidth = 0;
    for (double w : columnWidth)
        tableWidth += w;

    // Clamped to one unit so margins that leave no room still give a positive width and height for
    // the scaling and page filling below.
    const double availableWidth = std::max(1.0, right - left);
    const double availableHeight = std::max(1.0, tableBottom - tableTop);

    // Column groups: one per page width when splitting, all columns at once otherwise.
    std::vector<std::pair<std::size_t, std::size_t>> groups; // [first, last)
    double scale = 1;
    // Scale shrinks everything into one group, e.g. 1500 wide on 1000 available gives 0.667; Split
    // keeps scale 1.
    if (tableWidth > availableWidth && settings.fit == TableFit::Scale) {
        scale = availableWidth / tableWidth;
        groups.push_back({0, columns});
    } else if (tableWidth > availableWidth) {
        // Greedy packing, at least one column per group: widths 40, 50, 30 on 100 available give
        // [0,2) and [2,3); widths 120, 20 give [0,1) and [1,2).
        std::size_t first = 0;
        while (first < columns) {
            std::size_t last = first;
            double width = 0;
            // A column wider than the page still gets a page of its own.
            while (last < columns && (last == first || width + columnWidth[last] <= availableWidth))
                width += columnWidth[last++];
            groups.push_back({first, last});
            first = last;
        }
    } else {
        groups.push_back({0, columns});
    }
    layout.scale = scale;
    layout.columnGroups = static_cast<int>(groups.size());

    // Row ranges per page, in scaled heights.
    const bool hasHeader = !rows.empty();
    std::vector<std::pair<std::size_t, std::size_t>> rowPages; // data rows [first, last)
    {
        // Data rows start at 1 because row 0 is the header; the do-while makes at least one row
        // page, so an empty or header-only table still prints a page.
        std::size_t r = 1;
        bool firstPage = true;
        do {
            double used = 0;
            // The header's height counts only on pages that draw it, matching the header rule used
            // when the page is built.
            if (hasHeader && (firstPage || settings.repeatHeader))
                used += rowHeight[0] * scale;
            const std::size_t first = r;
            while (r < rows.size() &&
                   (r == first || used + rowHeight[r] * scale <= availableHeight)) {
                // The first row of a page goes there even when taller than the page.
                used += rowHeight[r] * scale;
                ++r;
            }
            rowPages.push_back({first, r});
            firstPage = false;
        } while (r < rows.size());
    }

    // Numbering runs across the column groups of each row page before the next row page: two row
    // pages and three groups give pages 1 to 6, with 6 as the count on each.
    const int pageCount = static_cast<int>(rowPages.size() * groups.size());
    int pageNumber = 0;
    for (std::size_t rp = 0; rp < rowPages.size(); ++rp) {
        for (const auto& [firstColumn, lastColumn] : groups) {
            ++pageNumber;
            TablePrintPage page;
            double blockWidth = 0;
            for (std::size_t c = firstColumn; c < lastColumn; ++c)
                blockWidth += columnWidth[c] * scale;
            // Spare width is clamped at zero, so a single column wider than the page starts at the
            // left margin.
            const double x0 =
                settings.centered ? left + std::max(0.0, (availableWidth - blockWidth) / 2) : left;

            std::vector<std::size_t> pageRows;
            if (hasHeader && (rp == 0 || settings.repeatHeader))
                pageRows.push_back(0);
            for (std::size_t r = rowPages[rp].first; r < rowPages[rp].second; ++r)
                pageRows.push_back(r);

            std::vector<double> rowTops;
            double y = tableTop;
            for (std::size_t r : pageRows) {
                rowTops.push_back(y);
                double x = x0;
                const PrintFontRole role = r == 0 ? PrintFontRole::Header : PrintFontRole::Cell;
                for (std::size_t c = firstColumn; c < lastColumn; ++c) {
                    const double w = columnWidth[c] * scale;
                    // Missing or empty cells give no text, but x still advances so later cells
                    // stay in their column; each text box is the cell inset by the scaled padding.
                    if (c < rows[r].size() && !rows[r][c].empty()) {
                        std::string text = rows[r][c];
                        std::erase(text, '\r');
                        page.texts.push_back({role, x + padding * scale, y + padding * scale,
                                              w - 2 * padding * scale,
                                              rowHeight[r] * scale - 2 * padding * scale,
                                              PrintAlign::Left, scale, std::move(text)});
                    }
                    x += w;
                }
                y += rowHeight[r] * scale;
            }
            // Borders end where the last drawn row ends, not at the page's lower limit.
            const double blockBottom = y;

            // Outline draws the block's rectangle; inner draws a line atop each row after the
            // first and right of each column but the last; Grid does both.
            if (!pageRows.empty() && lastColumn > firstColumn) {
                const bool outline = settings.borders == TableBorders::Outline ||
                                     settings.borders == TableBorders::Grid;
                const bool inner = settings.borders == TableBorders::Inner ||
                                   settings.borders == TableBorders::Grid;
                if (outline) {
                    page.lines.push_back({x0, tableTop, x0 + blockWidth, tableTop});
                    page.lines.push_back({x0, blockBottom, x0 + blockWidth, blockBottom});
                    page.lines.push_back({x0, tableTop, x0, blockBottom});
                    page.lines.push_back({x0 + blockWidth, tableTop, x0 + blockWidth, blockBottom});
                }
                if (inner) {
                    for (std::size_t i = 1; i < rowTops.size(); ++i)
                        page.lines.push_back({x0, rowTops[i], x0 + blockWidth, rowTops[i]});
                    double x = x0;
                    for (std::size_t c = firstColumn; c + 1 < lastColumn; ++c) {
                        x += columnWidth[c] * scale;
                        page.lines.push_back({x, tableTop, x, blockBottom});
                    }
                }
            }

            for (std::size_t i = 0; i < items.size(); ++i) {
                const BandItem& item = items[i];
                const double h = metrics.lineHeight(item.role);
                // Top items go down from the top margin by their offset; bottom items are placed
                // so their slot's stack ends at the bottom margin. Band texts span the margins and
                // are never scaled with the table.
                const double itemY = isTop(item.position)
                                         ? top + itemOffset[i]
                                         : bottom -
                                               slotHeight[static_cast<std::size_t>(item.position)] +
                                               itemOffset[i];
                page.texts.push_back(
                    {item.role, left, itemY, right - left, h, alignOf(item.position), 1,
                     item.pageNumber ? pageNumberText(settings, pageNumber, pageCount)
                                     : item.text});
            }
            layout.pages.push_back(std::move(page));
        }
    }
    return layout;
}

} // namespace vorpanel
