/*
 * Keeps the header texts apart from the data rows while numbering rows from the header at 0, so
 * row r of cell() is rows_[r-1]. addRecord fills the single placeholder row while its first cell
 * is empty, then appends; every change to the data rows raises revision_. sortBy computes one key
 * per row up front and reorders the rows with a stable sort of indices. toRows and sheetValues
 * give matching grids, header first, for export.
 */
#include "console/logic/fst_table.h"

#include "console/logic/cp1250_case.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>

namespace vorpanel {

namespace {

// The headers the table shows until setHeader replaces them.
const std::array<std::string, kFstColumnCount> kDefaultHeaders = {
    "Numer seryjny", "Protok\xF3\xB3", "Numer testu", "Wynik",
    "Data i czas",   "Typ testu",      "Status testu"};

// Skips leading spaces only and accepts a numeric prefix, so "12abc" gives 12; a cell with no
// number gives nothing.
std::optional<double> numberOf(const std::string& text) {
    double value = 0;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    while (first < last && *first == ' ') {
        ++first;
    }
    const auto [ptr, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() || ptr == first) {
        return std::nullopt;
    }
    return value;
}

// A whole cell of decimal digits (an optional minus first), as the table writes numbers.
std::optional<double> integerOf(const std::string& text) {
    std::int64_t value = 0;
    const char* last = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), last, value);
    if (ec != std::errc() || ptr != last || text.empty()) {
        return std::nullopt;
    }
    return static_cast<double>(value);
}

} // namespace

SortStyle fstColumnSortStyle(std::size_t column) {
    switch (column) {
    case 0:
    case 2:
        return SortStyle::Numeric;
    case 4:
        return SortStyle::Date;
    default:
        return SortStyle::Alphabetic;
    }
}

// One empty data row from the start keeps rowCount() at 2 or more.
FstTable::FstTable() : headers_(kDefaultHeaders), rows_(1) {}

const std::string& FstTable::cell(std::size_t column, std::size_t row) const {
    // row counts the header, so the largest valid row is rows_.size().
    if (column >= kFstColumnCount || row >= rowCount()) {
        throw std::out_of_range("FST table cell out of range");
    }
    return row == 0 ? headers_[column] : rows_[row - 1].cells[column];
}

void FstTable::setHeader(std::size_t column, std::string text) {
    // at() throws std::out_of_range for a column of 7 or more.
    headers_.at(column) = std::move(text);
}

void FstTable::clear() {
    // The headers stay; only the data rows return to one empty row.
    rows_.assign(1, Row{});
    ++revision_;
}

std::size_t FstTable::addRecord(const FstBlock& block) {
    Row row;
    // Copies at most seven cells; cells missing from a short row stay empty.
    for (std::size_t c = 0; c < kFstColumnCount && c < block.row.size(); ++c) {
        row.cells[c] = block.row[c];
    }
    row.dateKey = block.dateKey;
    row.resultNumber = block.resultNumber;
    ++revision_;
    // An empty first cell marks the placeholder row, which is reused instead of appended after.
    if (rows_.front().cells[0].empty()) {
        rows_.front() = std::move(row);
        return 1;
    }
    rows_.push_back(std::move(row));
    // The new row's number counting the header, which equals rows_.size() after the push.
    return rows_.size();
}

void FstTable::sortBy(std::size_t column, bool ascending) {
    if (column >= kFstColumnCount) {
        return;
    }
    const SortStyle style = fstColumnSortStyle(column);
    // Keys first, so a comparison costs no parsing; rows without a key go first.
    std::vector<std::size_t> order(rows_.size());
    std::vector<std::optional<double>> numbers(rows_.size());
    std::vector<std::string> texts(rows_.size());
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        order[i] = i;
        if (style == SortStyle::Numeric) {
            // A cell that does not parse keeps no key and sorts first when ascending.
            numbers[i] = numberOf(rows_[i].cells[column]);
        } else if (style == SortStyle::Date) {
            if (rows_[i].dateKey) {
                // Sorts on the stored key rather than the shown text, so an impossible date has no
                // key.
                numbers[i] = static_cast<double>(*rows_[i].dateKey);
            }
        } else {
            // Compares bytes after Windows-1250 lower-casing, so case does not decide the order.
            texts[i] = cp1250Lower(rows_[i].cells[column]);
        }
    }
    const auto less = [&](std::size_t a, std::size_t b) {
        if (style == SortStyle::Alphabetic) {
            return texts[a] < texts[b];
        }
        return numbers[a] < numbers[b]; // nullopt orders first
    };
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        // Descending swaps the arguments, so rows without a key move to the end and equal keys
        // still keep their order.
        return ascending ? less(a, b) : less(b, a);
    });
    std::vector<Row> sorted;
    sorted.reserve(rows_.size());
    for (const std::size_t i : order) {
        // Moves each row into its new place, so every row of rows_ is rebuilt.
        sorted.push_back(std::move(rows_[i]));
    }
    rows_ = std::move(sorted);
    ++revision_;
}

TableRows FstTable::toRows() const {
    TableRows out;
    out.reserve(rowCount());
    out.emplace_back(headers_.begin(), headers_.end());
    for (const Row& row : rows_) {
        out.emplace_back(row.cells.begin(), row.cells.end());
    }
    return out;
}

} // namespace vorpanel

namespace vorpanel {

SheetValues FstTable::sheetValues() const {
    SheetValues out;
    out.reserve(rowCount());
    out.emplace_back(kFstColumnCount); // the header row is text
    for (const Row& row : rows_) {
        std::vector<SheetValue>& values = out.emplace_back(kFstColumnCount);
        // Only the serial and test-number columns, and only when the whole cell is an integer.
        for (const std::size_t c : {std::size_t{0}, std::size_t{2}}) {
            if (const auto number = integerOf(row.cells[c])) {
                values[c] = {SheetValue::Kind::Integer, *number};
            }
        }
        // Only a row that shows a numeric result gets a number here; a result text stays text.
        if (row.resultNumber) {
            values[3] = {SheetValue::Kind::Decimal3, *row.resultNumber};
        }
        if (row.dateKey) {
            // The date key is turned into a spreadsheet date by sheetTestDate; rows without a key
            // keep a text cell.
            values[4] = sheetTestDate(*row.dateKey);
        }
    }
    return out;
}

} // namespace vorpanel
