/*
 * Turns the text page's lines into drawing steps. textPrintGeometry sizes one column from the
 * widest line and counts the column rules that fit across the page. layoutTextPrint then fills the
 * columns top to bottom and left to right, starting a page when the last column is full. Each copy
 * gets the header, page number and rules on its first page; its later pages get rules only.
 */
#include "console/logic/text_print_layout.h"

#include <algorithm>

namespace vorpanel {

int textPrintPointSize(int pagePointSize) {
    return std::min(pagePointSize, kTextPrintMaxPointSize);
}

void DrawColumnRules(std::vector<TextPrintStep>& steps, int top, int bottom, int columnWidth,
                     int count) {
    for (int i = 1; i <= count; ++i) {
        // With W 200 and count 2, the rules stand at x 205 and 410.
        const int x = i * (columnWidth + 5);
        steps.push_back(TextPrintStep::line(x, top, x, bottom));
    }
}

TextPrintGeometry textPrintGeometry(const std::vector<std::string>& lines,
                                    const TextPrintMetrics& metrics, const TextPrintPage& page) {
    TextPrintGeometry g;
    // W is the widest measured line plus the left margin and 10 units: a widest line of 180 gives
    // 200.
    for (const std::string& line : lines)
        g.columnWidth = std::max(g.columnWidth, metrics.width(line) + kTextPrintLeftMargin + 10);
    // An empty page has no column width; it prints nothing, so no division is made.
    g.ruleCount = g.columnWidth > 0 ? page.width / g.columnWidth - 1 : 0;
    // With a header 30 high, the text starts at 30 + 2 * 20 + 10 = 80.
    g.textTop = metrics.height(std::string(kTextPrintHeader)) + 2 * kTextPrintTopMargin + 10;
    // The bottom leaves room for the page number line and 10 units above the bottom margin.
    g.textBottom = page.height - metrics.height(std::string(kTextPrintPagePrefix)) - 10 -
                   kTextPrintBottomMargin;
    return g;
}

std::vector<TextPrintStep> layoutTextPrint(const std::vector<std::string>& lines,
                                           const TextPrintMetrics& metrics,
                                           const TextPrintPage& page, int copies) {
    std::vector<TextPrintStep> steps;
    if (lines.empty())
        return steps;
    const TextPrintGeometry g = textPrintGeometry(lines, metrics, page);
    const std::string header(kTextPrintHeader);
    // The page number appears only on the first page of each copy, so it is always 1.
    const std::string pageNumber = std::string(kTextPrintPagePrefix) + "1";
    const int prefixHeight = metrics.height(std::string(kTextPrintPagePrefix));

    for (int copy = 1; copy <= copies; ++copy) {
        if (copy > 1)
            steps.push_back(TextPrintStep::newPage());
        int k = 1;
        int x = kTextPrintLeftMargin + 2;
        int y = g.textTop;
        DrawColumnRules(steps, g.textTop, g.textBottom, g.columnWidth, g.ruleCount);
        steps.push_back(TextPrintStep::textAt(kTextPrintLeftMargin, kTextPrintTopMargin, header));
        steps.push_back(TextPrintStep::textAt(page.width - 10 - metrics.width(pageNumber),
                                              page.height - kTextPrintBottomMargin - prefixHeight,
                                              pageNumber));
        for (const std::string& line : lines) {
            // y moves down before the line is drawn, so the first line of a column sits one line
            // height plus 4 below textTop.
            y += metrics.height(line) + 4;
            if (y >= g.textBottom) {
                // k counts the columns of the page. C rules separate C + 1 columns, so a page ends
                // only after column C + 1 is full. For a page width of 650 and W 200, C = 650 /
                // 200 - 1 = 2, which gives three columns.
                if (k > g.ruleCount) {
                    steps.push_back(TextPrintStep::newPage());
                    k = 1;
                    DrawColumnRules(steps, g.textTop, g.textBottom, g.columnWidth, g.ruleCount);
                } else {
                    ++k;
                }
                // The line that overflowed is drawn at textTop of the next column.
                x = (k - 1) * g.columnWidth + kTextPrintLeftMargin + 2;
                y = g.textTop;
            }
            steps.push_back(TextPrintStep::textAt(x, y, line));
        }
    }
    return steps;
}

std::vector<std::string> splitTextPageLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.emplace_back(text.substr(start, i - start));
            // CR LF is one break; a lone CR or LF is one break each, so "a\r\n\r\nb" gives "a", ""
            // and "b".
            i += (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
            start = i;
        } else {
            ++i;
        }
    }
    // A text ending with a break adds no empty last line, unlike TextPage::line.
    if (start < text.size())
        lines.emplace_back(text.substr(start));
    return lines;
}

} // namespace vorpanel
