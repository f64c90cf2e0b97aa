/*
 * Turns archived tests into what the archive page shows and exports: header and cell text, typed
 * spreadsheet values, and the query and sort the store is asked with. Each row starts with the FST
 * columns that buildFstBlock makes from an FstRecord filled from the test, then gets five archive
 * columns appended. Text fields of the store are converted from UTF-8 to Windows-1250. Archive
 * times, kept as UTC ISO text, are shown in local time.
 */
#include "console/logic/archive_rows.h"

#include "platform/cp1250.h"

#include <cstdio>
#include <ctime>

namespace vorpanel {

namespace {

FstTime fstTimeOf(const archive::ArchiveTime& t) {
    return {t.second, t.minute, t.hour, t.day, t.month, t.year};
}

// A missing value gives an empty cell.
std::string cp1250Of(const std::optional<std::string>& utf8) {
    return utf8 ? utf8ToCp1250Lossy(*utf8) : std::string();
}

} // namespace

std::array<std::string, kArchiveColumnCount> archiveHeaders(const FstTexts& fst,
                                                            const ArchiveColumnTexts& more) {
    std::array<std::string, kArchiveColumnCount> h;
    for (std::size_t c = 0; c < kFstColumnCount; ++c) {
        h[c] = fst.headers[c];
    }
    // Indices 7 to 11 are the archive's own columns, in the same order archiveRow appends them
    // after the FST cells.
    h[7] = more.kind;
    h[8] = more.subject;
    h[9] = more.operatorName;
    h[10] = more.place;
    h[11] = more.downloadTime;
    return h;
}

std::optional<CivilDateTime> localCivilTime(const std::string& utcIso) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    // All six numbers must parse. Anything after the seconds, such as a fraction, a 'Z' or an
    // offset, is ignored, and the time is always read as UTC.
    if (std::sscanf(utcIso.c_str(), "%d-%d-%dT%d:%d:%d", &y, &mo, &d, &h, &mi, &s) != 6) {
        return std::nullopt;
    }
    std::tm utc{};
    utc.tm_year = y - 1900;
    utc.tm_mon = mo - 1;
    utc.tm_mday = d;
    utc.tm_hour = h;
    utc.tm_min = mi;
    utc.tm_sec = s;
    // timegm takes the fields as UTC and normalises out-of-range values. localtime_r then gives
    // the same instant in the machine's time zone.
    const std::time_t when = timegm(&utc);
    std::tm local{};
    localtime_r(&when, &local);
    return CivilDateTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                         local.tm_hour,        local.tm_min,     local.tm_sec};
}

std::string localTimeText(const std::string& utcIso, const RegionalFormat& format) {
    const auto local = localCivilTime(utcIso);
    // Unparsable text, or a format without a date-time formatter, falls back to the raw ISO text.
    if (!local || !format.formatDateTime) {
        return utcIso;
    }
    return format.formatDateTime(*local);
}

namespace {

FstBlock blockOf(const archive::ArchiveTest& test, const FstTexts& texts,
                 const RegionalFormat& format) {
    const bool fst = test.grammar == archive::Grammar::Fst;
    const std::string protocol = cp1250Of(test.protocol);
    const std::string resultText = cp1250Of(test.resultText);
    const std::string testType = cp1250Of(test.testType);
    // For a grammar other than FST, the error text fills the status column.
    const std::string testStatus = fst ? cp1250Of(test.testStatus) : cp1250Of(test.errorText);
    FstRecord record;
    record.serialNumber = test.serial;
    record.protocol = protocol;
    record.testNumber = test.testNumber;
    record.resultText = resultText;
    // The result narrows from double to float to fit FstRecord.
    record.result = static_cast<float>(test.result);
    record.time = fstTimeOf(test.testTime);
    record.testType = testType;
    record.testStatus = testStatus;
    return buildFstBlock(record, texts, format);
}

} // namespace

TableRow archiveRow(const archive::ArchiveTest& test, const FstTexts& texts,
                    const RegionalFormat& format) {
    const bool fst = test.grammar == archive::Grammar::Fst;
    TableRow row = blockOf(test, texts, format).row;
    // The grammar column holds the fixed label "FST" for FST tests and "IV" for every other
    // grammar.
    row.push_back(fst ? "FST" : "IV");
    row.push_back(cp1250Of(test.subjectId));
    row.push_back(cp1250Of(test.operatorId));
    row.push_back(cp1250Of(test.testPlace));
    row.push_back(localTimeText(test.archivedAt, format));
    return row;
}

TableRows archiveTableRows(const std::vector<archive::ArchiveTest>& tests, const FstTexts& fst,
                           const ArchiveColumnTexts& more, const RegionalFormat& format) {
    TableRows rows;
    rows.reserve(tests.size() + 1);
    const auto headers = archiveHeaders(fst, more);
    rows.emplace_back(headers.begin(), headers.end());
    for (const archive::ArchiveTest& test : tests) {
        rows.push_back(archiveRow(test, fst, format));
    }
    return rows;
}

SheetValues archiveSheetValues(const std::vector<archive::ArchiveTest>& tests) {
    SheetValues out;
    out.reserve(tests.size() + 1);
    // The header row holds only default values, which keeps each test's values at the same row
    // index as in archiveTableRows.
    out.emplace_back(kArchiveColumnCount); // the header row is text
    // Default texts and format are enough here, because only the block's resultNumber and dateKey
    // are read, not its words.
    const FstTexts noTexts;
    const RegionalFormat format;
    for (const archive::ArchiveTest& test : tests) {
        // Columns not set below, and a result, date or archive time that is missing or unparsable,
        // keep the default value.
        std::vector<SheetValue>& values = out.emplace_back(kArchiveColumnCount);
        values[0] = {SheetValue::Kind::Integer, static_cast<double>(test.serial)};
        values[2] = {SheetValue::Kind::Integer, static_cast<double>(test.testNumber)};
        const FstBlock block = blockOf(test, noTexts, format);
        if (block.resultNumber) {
            values[3] = {SheetValue::Kind::Decimal3, *block.resultNumber};
        }
        if (block.dateKey) {
            values[4] = sheetTestDate(*block.dateKey);
        }
        if (const auto local = localCivilTime(test.archivedAt)) {
            values[11] = sheetDateTime(secondsFrom1899(*local));
        }
    }
    return out;
}

archive::ArchiveSort archiveSortOfColumn(std::size_t column) {
    using archive::ArchiveSort;
    static constexpr ArchiveSort kSorts[kArchiveColumnCount] = {
        ArchiveSort::Serial,     ArchiveSort::Protocol, ArchiveSort::TestNumber,
        ArchiveSort::Result,     ArchiveSort::TestTime, ArchiveSort::TestType,
        ArchiveSort::TestStatus, ArchiveSort::Grammar,  ArchiveSort::Subject,
        ArchiveSort::Operator,   ArchiveSort::Place,    ArchiveSort::ArchivedAt};
    // A column outside the table falls back to sorting by test time.
    return column < kArchiveColumnCount ? kSorts[column] : ArchiveSort::TestTime;
}

archive::ArchiveQuery archiveQueryOf(const ArchiveFilter& filter, std::size_t sortColumn,
                                     bool descending) {
    archive::ArchiveQuery q;
    q.serial = filter.serial;
    q.grammar = filter.grammar;
    // An empty from or to leaves that bound unset rather than passing an empty string.
    if (!filter.from.empty()) {
        q.from = filter.from;
    }
    if (!filter.to.empty()) {
        q.to = filter.to;
    }
    switch (filter.result) {
    case ArchiveFilter::Result::Any:
        break;
    case ArchiveFilter::Result::Positive:
        q.resultSign = archive::ArchiveResult::Positive;
        break;
    case ArchiveFilter::Result::Negative:
        q.resultSign = archive::ArchiveResult::Negative;
        break;
    // Only AtLeast reads filter.atLeast. Positive and Negative set a sign, and Any sets nothing.
    case ArchiveFilter::Result::AtLeast:
        q.resultFrom = filter.atLeast;
        break;
    }
    q.testType = filter.testType;
    // The free text is trimmed of spaces and tabs at both ends. "  abc\t" has its first kept
    // character at index 2 and its last at index 4, giving "abc". All-blank text leaves q.text
    // unset.
    const auto first = filter.text.find_first_not_of(" \t");
    if (first != std::string::npos) {
        q.text = filter.text.substr(first, filter.text.find_last_not_of(" \t") - first + 1);
    }
    q.sort = archiveSortOfColumn(sortColumn);
    q.descending = descending;
    return q;
}

} // namespace vorpanel
