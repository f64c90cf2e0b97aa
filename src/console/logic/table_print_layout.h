#pragma once
// Pagination of the FST table for printing: the table block between the margins, the
// header row on every page (or only the first), title, date and page numbers ("1/3")
// at their positions, borders, and columns that do not fit either continued on further
// pages or scaled down to the page width. Lengths are in device units of the printer.

#include "console/logic/table_print_settings.h"
#include "console/logic/table_rows.h"

#include <functional>
#include <string>
#include <vector>

namespace vorpanel {

enum class PrintFontRole { Header, Cell, Title, Footer };

// Measures Windows-1250 text in the font of a role, in device units.
struct TablePrintMetrics {
    std::function<double(const std::string&, PrintFontRole)> width;
    std::function<double(PrintFontRole)> lineHeight;
};

// The printable page: the whole sheet in device units and the device's resolution.
struct TablePrintPaper {
    double width = 0;
    double height = 0;
    double dotsPerMm = 1;
};

enum class PrintAlign { Left, Center, Right };

struct TablePrintText {
    PrintFontRole role = PrintFontRole::Cell;
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    PrintAlign align = PrintAlign::Left;
    // Text drawn at this fraction of its font size (the table scaled to the page).
    double scale = 1;
    std::string text;
};

struct TablePrintLine {
    double x1 = 0;
    double y1 = 0;
    double x2 = 0;
    double y2 = 0;
};

struct TablePrintPage {
    std::vector<TablePrintText> texts;
    std::vector<TablePrintLine> lines;
};

struct TablePrintLayout {
    std::vector<TablePrintPage> pages;
    double scale = 1;       // below 1 when the table was scaled to the page width
    int columnGroups = 1;   // how many page widths the columns take
    double borderWidth = 0; // device units
};

// Lays out the table (header row first). `dateText` is what the date position shows.
// A table of only the header row prints one page with the header.
TablePrintLayout layoutTablePrint(const TableRows& rows, const TablePrintSettings& settings,
                                  const TablePrintMetrics& metrics, const TablePrintPaper& paper,
                                  const std::string& dateText);

} // namespace vorpanel
