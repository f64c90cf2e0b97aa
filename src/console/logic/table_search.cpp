/*
 * Searches the FST table by rows: a data row matches when the query is found in any of its
 * kFstColumnCount cells, and row 0, the header, never matches. findTableRow walks the data rows as
 * a ring so a search wraps at either end. The counting functions test rows from 1 up to a limit,
 * so a position among the matches and their total come from the same test.
 */
#include "console/logic/table_search.h"

#include "console/logic/fst_table.h"

#include <algorithm>

namespace vorpanel {

std::optional<std::size_t> firstMatchingColumn(const FstTable& table, std::size_t row,
                                               const FindQuery& query) {
    // Row 0 is the header and rows from rowCount() on have no cells, so neither can match.
    if (row == 0 || row >= table.rowCount()) {
        return std::nullopt;
    }
    for (std::size_t column = 0; column < kFstColumnCount; ++column) {
        if (query.foundIn(table.cell(column, row))) {
            return column;
        }
    }
    return std::nullopt;
}

bool tableRowMatches(const FstTable& table, std::size_t row, const FindQuery& query) {
    return firstMatchingColumn(table, row, query).has_value();
}

std::optional<std::size_t> findTableRow(const FstTable& table, const FindQuery& query,
                                        std::size_t from, FindDirection direction) {
    const std::size_t rows = table.rowCount() - 1;
    // A query that matches nothing, or a table with only its header, ends the search before any
    // row is read.
    if (query.matchesNothing() || rows == 0) {
        return std::nullopt;
    }
    // Data row r sits at place r - 1 of a ring of `rows` places.
    // Outside the data rows, a search starts at the end it goes from.
    std::size_t place = from - 1;
    // With 5 data rows, `from` 0 going Backward starts at place 4 (row 5), and `from` 7 going
    // Forward starts at place 0 (row 1).
    if (from == 0 || from > rows) {
        place = direction == FindDirection::Forward ? 0 : rows - 1;
    }
    // At most `rows` steps, so each data row is tested once, the starting row first.
    for (std::size_t step = 0; step < rows; ++step) {
        if (tableRowMatches(table, place + 1, query)) {
            return place + 1;
        }
        // Adding `rows` before subtracting keeps the unsigned place from going below zero: place 0
        // Backward with 5 rows gives (0 + 4) % 5 = 4, row 5.
        place =
            direction == FindDirection::Forward ? (place + 1) % rows : (place + rows - 1) % rows;
    }
    return std::nullopt;
}

std::size_t countTableRowsBefore(const FstTable& table, const FindQuery& query, std::size_t row) {
    std::size_t count = 0;
    // Clamping to rowCount() keeps a `row` past the end from reading rows that do not exist; a
    // `row` of 0 or 1 counts nothing.
    for (std::size_t r = 1; r < std::min(row, table.rowCount()); ++r) {
        count += tableRowMatches(table, r, query) ? 1 : 0;
    }
    return count;
}

std::size_t countTableRows(const FstTable& table, const FindQuery& query) {
    // A limit of rowCount() counts every data row.
    return countTableRowsBefore(table, query, table.rowCount());
}

} // namespace vorpanel
