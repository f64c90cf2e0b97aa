/*
 * Works out the FST table's column widths from the font's real size and from what must fit, widens
 * them to content, and turns them into the stored setting and back. The setting is read strictly,
 * so a damaged value gives nothing rather than part of the widths.
 */
#include "console/logic/column_widths.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace vorpanel {

double fontPixels(const ColumnMeasures& m) {
    if (m.fontPointSize > 0) {
        // Points are 1/72 inch, so a 9-point font at 96 dpi is 12 pixels.
        return m.fontPointSize * m.dpi / 72.0;
    }
    return m.fontPixelSize > 0 ? m.fontPixelSize : kDesignFontPixels * m.dpi / kDesignDpi;
}

ColumnWidths startColumnWidths(const ColumnMeasures& m) {
    const double scale = fontPixels(m) / kDesignFontPixels;
    ColumnWidths widths{};
    for (std::size_t c = 0; c < kTableColumns; ++c) {
        // At scale 12/11 the serial column's 84 becomes 91.6, which rounds to 92 and is then
        // widened to mustFit if that is more.
        const int scaled = static_cast<int>(std::lround(kDesignColumnWidths[c] * scale));
        widths[c] = std::max(scaled, m.mustFit[c]);
    }
    return widths;
}

ColumnWidths grownToContent(const ColumnWidths& current, const ColumnWidths& content) {
    ColumnWidths widths{};
    for (std::size_t c = 0; c < kTableColumns; ++c) {
        widths[c] = std::max(current[c], content[c]);
    }
    return widths;
}

std::string columnWidthsSetting(const ColumnWidths& widths) {
    std::string text;
    for (std::size_t c = 0; c < kTableColumns; ++c) {
        text += (c == 0 ? "" : ",") + std::to_string(widths[c]);
    }
    return text;
}

std::optional<ColumnWidths> columnWidthsOfSetting(std::string_view value) {
    ColumnWidths widths{};
    const char* p = value.data();
    const char* end = value.data() + value.size();
    for (std::size_t c = 0; c < kTableColumns; ++c) {
        if (c > 0) {
            if (p == end || *p != ',') {
                return std::nullopt;
            }
            ++p;
        }
        const auto [next, ec] = std::from_chars(p, end, widths[c]);
        // An empty number, zero, a negative width or one above 10000 fails; from_chars accepts
        // neither blanks nor '+', so "84, 54,..." gives nothing, as does text left over after the
        // seventh width.
        if (ec != std::errc() || next == p || widths[c] <= 0 || widths[c] > 10000) {
            return std::nullopt;
        }
        p = next;
    }
    if (p != end) {
        return std::nullopt;
    }
    return widths;
}

} // namespace vorpanel
