#pragma once
// The archive page as rows of text: the seven cells of the FST table followed by the
// instrument kind, subject, operator, place and download time; and the page's filters
// as an archive query. The exports and the table printing take these rows as they are.

#include "archive/archive_store.h"
#include "console/logic/fst_block.h"
#include "console/logic/table_rows.h"
#include "console/logic/xlsx_export.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vorpanel {

inline constexpr std::size_t kArchiveColumnCount = 12;

// Headers of the five columns after the FST table's seven (Windows-1250).
struct ArchiveColumnTexts {
    std::string kind, subject, operatorName, place, downloadTime;

    bool operator==(const ArchiveColumnTexts&) const = default;
};

std::array<std::string, kArchiveColumnCount> archiveHeaders(const FstTexts& fst,
                                                            const ArchiveColumnTexts& more);

// One test's cells, Windows-1250. The first seven are what the FST table shows for the
// same record; an IV test has no protocol or status there, an FST test no subject,
// operator or place. The download time is the archiving time in local time.
TableRow archiveRow(const archive::ArchiveTest& test, const FstTexts& texts,
                    const RegionalFormat& format);

// The header row followed by a row per test.
TableRows archiveTableRows(const std::vector<archive::ArchiveTest>& tests, const FstTexts& fst,
                           const ArchiveColumnTexts& more, const RegionalFormat& format);

// What a spreadsheet gets for the rows archiveTableRows makes of the same tests (header row
// first): the serial and test numbers as integers, the result as a number and the test's
// and download's times as dates, as in the FST table's workbook.
SheetValues archiveSheetValues(const std::vector<archive::ArchiveTest>& tests);

// "2024-05-01T10:00:00Z" (UTC) as the local date and time; nothing for any other text.
std::optional<CivilDateTime> localCivilTime(const std::string& utcIso);

// "2024-05-01T10:00:00Z" (UTC) in local time through the regional format; the text as
// it is when it is no such time.
std::string localTimeText(const std::string& utcIso, const RegionalFormat& format);

// The order of a column of the page.
archive::ArchiveSort archiveSortOfColumn(std::size_t column);

// What the page's filters hold.
struct ArchiveFilter {
    enum class Result { Any, Positive, Negative, AtLeast };
    std::optional<std::int32_t> serial;
    std::optional<archive::Grammar> grammar;
    std::string from, to; // "YYYY-MM-DD", empty for no bound
    Result result = Result::Any;
    double atLeast = 0.0;
    std::optional<std::string> testType; // as received, UTF-8
    std::string text;                    // UTF-8; blanks around it do not count
    bool operator==(const ArchiveFilter&) const = default;
};

archive::ArchiveQuery archiveQueryOf(const ArchiveFilter& filter, std::size_t sortColumn,
                                     bool descending);

} // namespace vorpanel
