#pragma once
// The FST table's column widths. The design widths were made for an 11-pixel font at
// 96 dots per inch; on another font or screen they are scaled by the font's real pixel size
// and never made narrower than what must show whole: the bold header, a full date and time,
// a serial number. Widths an operator set are kept and stored as "w0,w1,...".

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vorpanel {

inline constexpr std::size_t kTableColumns = 7;
using ColumnWidths = std::array<int, kTableColumns>;

// Serial number, protocol, test number, result, date and time, test type, test status.
inline constexpr ColumnWidths kDesignColumnWidths = {84, 54, 76, 66, 132, 61, 87};
inline constexpr double kDesignFontPixels = 11.0;
inline constexpr double kDesignDpi = 96.0;

// What the table's font measures on this screen, in device pixels.
struct ColumnMeasures {
    double fontPointSize = 0; // the table's font; 0 when it is given in pixels
    double fontPixelSize = 0; // used when fontPointSize is 0
    double dpi = kDesignDpi;  // the screen's logical dots per inch
    // Widths of what must fit in each column (the bold header with the sort indicator, the
    // widest sample content), padding included; 0 where nothing is measured.
    ColumnWidths mustFit{};
};

// The font's height in pixels on this screen.
double fontPixels(const ColumnMeasures& m);

// The starting widths: the design widths scaled by fontPixels / 11, widened where what
// must fit is wider.
ColumnWidths startColumnWidths(const ColumnMeasures& m);

// Each column as wide as `content` where that is wider, else as it is.
ColumnWidths grownToContent(const ColumnWidths& current, const ColumnWidths& content);

// The stored form "84,54,76,66,132,61,87", and back; nothing for a value that does not hold
// seven positive widths.
std::string columnWidthsSetting(const ColumnWidths& widths);
std::optional<ColumnWidths> columnWidthsOfSetting(std::string_view value);

} // namespace vorpanel
