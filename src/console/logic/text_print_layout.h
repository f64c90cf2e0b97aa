#pragma once
// The printed form of the text page: its lines in as many side-by-side columns as fit
// across the page, a header line and a page number on the first page of each copy, and
// vertical rules between the columns. Every length is in printer device units.
//
// The layout only computes drawing steps; the printer side executes them, so the
// positions can be checked with fixed metrics.

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorpanel {

inline constexpr int kTextPrintLeftMargin = 10;
inline constexpr int kTextPrintTopMargin = 20;
inline constexpr int kTextPrintBottomMargin = 20;
inline constexpr int kTextPrintMaxPointSize = 14;
inline constexpr std::string_view kTextPrintHeader =
    "Zentor International - wydruk z Vorpanel v3.2";
inline constexpr std::string_view kTextPrintPagePrefix = "Strona nr ";

// The point size the text page prints at: its own, but never above 14.
int textPrintPointSize(int pagePointSize);

// Measures Windows-1250 text in the print font.
struct TextPrintMetrics {
    std::function<int(const std::string&)> width;
    std::function<int(const std::string&)> height;
};

struct TextPrintPage {
    int width = 0;
    int height = 0;
};

// One drawing step. Text: top-left corner at (x, y). Line: from (x, y) to (x2, y2).
// NewPage: a further page begins.
struct TextPrintStep {
    enum class Kind { NewPage, Text, Line };
    Kind kind = Kind::NewPage;
    int x = 0;
    int y = 0;
    int x2 = 0;
    int y2 = 0;
    std::string text;

    static TextPrintStep newPage() { return {}; }
    static TextPrintStep textAt(int x, int y, std::string text) {
        return {Kind::Text, x, y, 0, 0, std::move(text)};
    }
    static TextPrintStep line(int x1, int y1, int x2, int y2) {
        return {Kind::Line, x1, y1, x2, y2, {}};
    }
    bool operator==(const TextPrintStep&) const = default;
};

// The vertical rules of one page: for i from 1 to count, a line at x = i * (W + 5) from
// top to bottom. Nothing when count is below 1.
void DrawColumnRules(std::vector<TextPrintStep>& steps, int top, int bottom, int columnWidth,
                     int count);

// Quantities of one print, exposed for the printer side and for checks.
struct TextPrintGeometry {
    int columnWidth = 0; // W
    int ruleCount = 0;   // C
    int textTop = 0;     // Y0
    int textBottom = 0;  // Y1
};

TextPrintGeometry textPrintGeometry(const std::vector<std::string>& lines,
                                    const TextPrintMetrics& metrics, const TextPrintPage& page);

// The drawing steps of `copies` copies of the text page. The document begins before the
// first step; a NewPage step starts a further page. An empty text page gives no steps:
// nothing is printed.
std::vector<TextPrintStep> layoutTextPrint(const std::vector<std::string>& lines,
                                           const TextPrintMetrics& metrics,
                                           const TextPrintPage& page, int copies);

// The lines of a text page held as one text, split the way the page shows them: at
// CR LF, a lone CR or a lone LF; a break at the very end starts no further line.
std::vector<std::string> splitTextPageLines(std::string_view text);

} // namespace vorpanel
