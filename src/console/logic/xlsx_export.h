#pragma once
// The FST table as an Excel workbook (.xlsx): one worksheet holding the whole grid,
// header row included, from cell A1 (grid row r, column c at worksheet row r + 1,
// column c + 1). Numbers and dates are stored as such so a spreadsheet can compute, sort
// and filter with them; every other cell gets the cell's text with CR bytes removed (line
// feeds stay). The header row is bold and frozen, an autofilter spans the table and the
// columns are as wide as their longest text.

#include "console/logic/table_rows.h"

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vorpanel {

// What a cell is to the spreadsheet. A Text cell is written from the table's text.
struct SheetValue {
    enum class Kind {
        Text,
        Integer,  // number format "0"
        Decimal3, // number format "0.000"
        DateTime, // a date serial (days since 1899-12-30) with the date-time format
        Date,     // a date serial at midnight with the date format
    };
    Kind kind = Kind::Text;
    double number = 0.0;
};
// By row and column, as the TableRows they go with; missing rows or cells are Text.
using SheetValues = std::vector<std::vector<SheetValue>>;

// The date-time cell of a time given in seconds from 1899-12-30 00:00.
SheetValue sheetDateTime(std::int64_t secondsFrom1899);
// A test's date cell: the date format when it is at midnight, else the date-time format.
SheetValue sheetTestDate(std::int64_t secondsFrom1899);

// Number formats of the date cells, in the spreadsheet's format-code syntax.
struct SheetDateFormats {
    std::string dateTime = "dd\\.mm\\.yyyy\\ hh:mm:ss";
    std::string date = "dd\\.mm\\.yyyy";
};

// A Qt date or time pattern ("dd.MM.yyyy", "H:mm:ss", "d MMM yyyy", "h:mm:ss AP") as a
// spreadsheet format code showing the same: months "m", minutes "m" after an hour, 12-hour
// clocks with "AM/PM", two-digit years as four digits, every other character literal.
std::string sheetFormatOfQtPattern(std::string_view qtPattern);

// The text a cell receives: Windows-1250 bytes as UTF-8, CR removed.
std::string xlsxCellText(std::string_view cp1250);

// A workbook that cannot be made. The file itself failing to be written is a FileError.
class WorkbookError : public std::runtime_error {
public:
    enum class Reason { TooManyRows, TooManyColumns, CellTooLong, Library };
    WorkbookError(Reason reason, const std::string& detail);
    Reason reason() const { return reason_; }
    // The cell ("row/column") or the library's words.
    const std::string& detail() const { return detail_; }

private:
    Reason reason_;
    std::string detail_;
};

// Writes the workbook, replacing an existing file only once the new one is complete;
// nothing is left under `path` when writing fails. Throws WorkbookError when the table
// does not fit a worksheet or the library fails, FileError when the file cannot be written.
void writeXlsxFile(const std::filesystem::path& path, const TableRows& rows,
                   const SheetValues& values = {}, const SheetDateFormats& formats = {});

} // namespace vorpanel
