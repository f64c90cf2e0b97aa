// Finding in the FST table: rows match on any cell; the steps go round the table.

#include "console/logic/fst_table.h"
#include "console/logic/table_search.h"
#include "platform/cp1250.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorpanel {
namespace {

// Cells are converted from UTF-8 to CP1250 to match the table's encoding. Each row is padded with
// empty cells to kFstColumnCount, so short rows fill every column.
FstTable tableOf(const std::vector<std::vector<std::string>>& rows) {
    FstTable table;
    for (const auto& cells : rows) {
        FstBlock block;
        for (const std::string& cell : cells) {
            block.row.push_back(utf8ToCp1250(cell).value());
        }
        block.row.resize(kFstColumnCount);
        table.addRecord(block);
    }
    return table;
}

// Rows 1 to 4.
FstTable sample() {
    // Rows 2 and 3 spell the same word with Polish letters in different cases, for the
    // case-sensitivity cases.
    return tableOf({{"4711", "Policja", "1", "0.000", "01.02.2026", "Pasywny", "OK"},
                    {"4711", "Policja", "2", "0.046", "01.02.2026", "Ilościowy", "OK"},
                    {"4712", "Straż", "3", "0.120", "02.02.2026", "ILOŚCIOWY", "Przerwane"},
                    {"4712", "Straż", "14", "0.000", "03.02.2026", "Kalibracja", "OK"}});
}

// from is the 1-based row where the search starts, and row is the expected 1-based hit or nullopt.
// count is the number of matching rows in the whole table.
struct RowCase {
    const char* name;
    std::string text; // UTF-8
    bool matchCase;
    std::size_t from;
    FindDirection direction;
    std::optional<std::size_t> row;
    std::size_t count;
};

std::ostream& operator<<(std::ostream& out, const RowCase& c) {
    return out << c.name;
}

// The starting row itself is checked first, then the search wraps. "4711" from row 3 forward fails
// on rows 3 and 4 and wraps to row 1. "4712" from row 2 backward fails on rows 2 and 1 and wraps
// to row 4. A start of 5, past the last row, starts at row 1.
const RowCase kRowCases[] = {
    {"AnyColumnMatches", "Kalibr", false, 1, FindDirection::Forward, 4, 1},
    {"FromRowIncluded", "4711", false, 2, FindDirection::Forward, 2, 2},
    {"GoesRoundTheEnd", "4711", false, 3, FindDirection::Forward, 1, 2},
    {"BackwardGoesRoundTheTop", "4712", false, 2, FindDirection::Backward, 4, 2},
    {"PolishLettersOfEitherCase", "ilościowy", false, 3, FindDirection::Forward, 3, 2},
    {"WithCase", "ILOŚCIOWY", true, 1, FindDirection::Forward, 3, 1},
    {"PartOfACell", "14", false, 1, FindDirection::Forward, 4, 1},
    {"PastTheLastRowStartsAtTheTop", "OK", false, 5, FindDirection::Forward, 1, 3},
    {"NoMatch", "Kontrola", false, 1, FindDirection::Forward, std::nullopt, 0},
    {"EmptySearch", "", false, 1, FindDirection::Forward, std::nullopt, 0},
};

class TableSearch : public testing::TestWithParam<RowCase> {};

TEST_P(TableSearch, FindsTheRowAndCounts) {
    const FstTable table = sample();
    const RowCase& c = GetParam();
    const FindQuery query(utf8ToCp1250(c.text).value(), c.matchCase);
    EXPECT_EQ(findTableRow(table, query, c.from, c.direction), c.row);
    EXPECT_EQ(countTableRows(table, query), c.count);
}

INSTANTIATE_TEST_SUITE_P(Cases, TableSearch, testing::ValuesIn(kRowCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TableSearchEmpty, AnEmptyTableHasNoMatch) {
    const FstTable table;
    EXPECT_EQ(findTableRow(table, FindQuery("a", false), 1, FindDirection::Forward), std::nullopt);
    EXPECT_EQ(countTableRows(table, FindQuery("a", false)), 0u);
}

TEST(TableSearchEmpty, MatchingRowsBeforeARow) {
    const FstTable table = sample();
    const FindQuery query("ok", false);
    // Only rows before the given row count: before row 4, rows 1 and 2 contain "OK" and row 3 does
    // not. The lowercase query still matches because matchCase is false.
    EXPECT_EQ(countTableRowsBefore(table, query, 1), 0u);
    EXPECT_EQ(countTableRowsBefore(table, query, 4), 2u);
    // The column is zero-based: "OK" in row 4 is its seventh cell, index 6.
    EXPECT_EQ(firstMatchingColumn(table, 4, query), 6u);
    EXPECT_EQ(firstMatchingColumn(table, 3, query), std::nullopt);
}

} // namespace
} // namespace vorpanel
