#pragma once
// Finding in the FST table: a row matches when any of its cells holds the search text. The
// find bar only moves between matching rows; the table keeps every row.

#include "console/logic/find_query.h"

#include <cstddef>
#include <optional>

namespace vorpanel {

class FstTable;

enum class FindDirection { Forward, Backward };

bool tableRowMatches(const FstTable& table, std::size_t row, const FindQuery& query);
// The first column of the row whose cell holds the text, if any.
std::optional<std::size_t> firstMatchingColumn(const FstTable& table, std::size_t row,
                                               const FindQuery& query);

// The nearest matching data row from `from` on (Forward) or back from it (Backward), `from`
// included, going round the table's end; nothing when no row matches. Data rows are 1 to
// rowCount() - 1; a `from` outside them starts at the first row (Forward) or the last.
std::optional<std::size_t> findTableRow(const FstTable& table, const FindQuery& query,
                                        std::size_t from, FindDirection direction);

// The number of matching data rows, and of those before `row`.
std::size_t countTableRows(const FstTable& table, const FindQuery& query);
std::size_t countTableRowsBefore(const FstTable& table, const FindQuery& query, std::size_t row);

} // namespace vorpanel
