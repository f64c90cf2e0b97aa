#pragma once
// The FST table: a header row and data rows of seven text cells. Row 1 always exists; an
// empty first cell in row 1 marks the table as empty.

#include "console/logic/fst_block.h"
#include "console/logic/table_rows.h"
#include "console/logic/xlsx_export.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vorpanel {

enum class SortStyle { Numeric, Alphabetic, Date };

// The sort style of each column: serial number and test number numeric, the date column
// by date, the others alphabetic.
SortStyle fstColumnSortStyle(std::size_t column);

class FstTable {
public:
    FstTable();

    // Rows including the header row (at least 2).
    std::size_t rowCount() const { return rows_.size() + 1; }
    // Row 0 is the header row.
    const std::string& cell(std::size_t column, std::size_t row) const;
    void setHeader(std::size_t column, std::string text);
    const std::array<std::string, kFstColumnCount>& headers() const { return headers_; }

    // Empties every data cell and leaves the header row and one empty data row.
    void clear();

    // Puts a record's row into row 1 when the table is empty, else into a new last row.
    // Returns the row used.
    std::size_t addRecord(const FstBlock& block);

    // Reorders the data rows by a column, in its sort style; rows with equal keys keep
    // their order.
    void sortBy(std::size_t column, bool ascending);

    // The header row followed by every data row (for export and printing).
    TableRows toRows() const;
    // What each cell of toRows() is to a spreadsheet: serial and test numbers as integers,
    // a numeric result as a number of three decimals, the date as a date, the rest as text.
    SheetValues sheetValues() const;

    // Grows with every change of the data rows, so a view can tell whether to redraw.
    std::uint64_t revision() const { return revision_; }

private:
    struct Row {
        std::array<std::string, kFstColumnCount> cells;
        std::optional<std::int64_t> dateKey;
        std::optional<double> resultNumber;
    };
    std::array<std::string, kFstColumnCount> headers_;
    std::vector<Row> rows_;
    std::uint64_t revision_ = 0;
};

} // namespace vorpanel
