/*
 * Tests buildFstBlock, which turns one FstRecord and a set of FstTexts into the lines of the text
 * page and one table row, with a date key. It also tests the helpers it relies on, for the result,
 * the test type, the year and the date. Then it tests FstTable, which keeps a header row and data
 * rows; records are added there, and the table is sorted per column, cleared and exported. The
 * FstTable tests feed the table with blocks built from the same fixture record, so both parts
 * depend on texts() and record().
 */
#include "console/logic/fst_block.h"
#include "console/logic/fst_table.h"

#include <gtest/gtest.h>

namespace vorpanel {
namespace {

// Fixed label texts, so that expected lines can be spelled out in full. The seven headers are the
// seven table columns, in column order.
FstTexts texts() {
    FstTexts t;
    t.headers = {"Numer seryjny", "Protok\xF3\xB3", "Numer testu", "Wynik",
                 "Data i czas",   "Typ testu",      "Status testu"};
    t.passive = "PASYWNY";
    t.subject = "ILOSCIOWY";
    t.roadBlock = "RBL";
    t.calibration = "KALIBRACJA";
    t.accuracyCheck = "DOKLADNOSC";
    t.criteriaMet = "OK";
    t.operatorAbort = "PRZERWANY";
    return t;
}

// recordsReceived = 1 makes this the first record of a download. The time fields run second,
// minute, hour, day, month, year byte, as the trailing comment shows.
FstRecord record() {
    FstRecord r;
    r.serialNumber = 12345;
    r.protocol = "PL01";
    r.testNumber = 7;
    r.result = 0.0456F;
    r.time = {5, 4, 3, 2, 1, 26}; // 02.01.2026 03:04:05
    r.testType = "Subject";
    r.testStatus = "Sample Criteria Met";
    r.recordsReceived = 1;
    return r;
}

// The first record's block has 11 lines: a separator, serial number, protocol, two blank lines,
// then test number, result, date, type, status and a closing blank. The result 0.0456 shows as
// "0.046" at three decimals.
TEST(FstBlock, FirstRecordOfADownloadWritesTheHeaderLines) {
    const FstBlock b = buildFstBlock(record(), texts(), {});
    const std::vector<std::string> expected = {"------------------",
                                               "Numer seryjny: 12345",
                                               "Protok\xF3\xB3: PL01",
                                               "",
                                               "",
                                               "Numer testu: 7",
                                               "Wynik: 0.046",
                                               "Data i czas: 02.01.2026 03:04:05",
                                               "Typ testu: ILOSCIOWY",
                                               "Status testu: OK",
                                               ""};
    EXPECT_EQ(b.lines, expected);
    // The row uses the translated test type but keeps the status exactly as received, while the
    // text line above shows "OK".
    const TableRow row = {
        "12345", "PL01", "7", "0.046", "02.01.2026 03:04:05", "ILOSCIOWY", "Sample Criteria Met"};
    EXPECT_EQ(b.row, row);
}

// A later record (recordsReceived 2) writes 6 lines, from the test number down to the closing
// blank. A count of 0 is treated like a first record and gives all 11.
TEST(FstBlock, LaterRecordsWriteOnlyTheirOwnLines) {
    auto r = record();
    r.recordsReceived = 2;
    EXPECT_EQ(buildFstBlock(r, texts(), {}).lines.size(), 6U);
    r.recordsReceived = 0;
    EXPECT_EQ(buildFstBlock(r, texts(), {}).lines.size(), 11U);
}

TEST(FstBlock, ResultText) {
    struct Case {
        const char* resultText;
        float result;
        char separator;
        const char* expected;
    };
    const Case cases[] = {
        {"", 0.0456F, '.', "0.046"},
        {"", 0.0456F, ',', "0,046"},
        {"   ", 0.0456F, '.', "0.046"},
        {" 0.081 ", 0.0F, '.', "0.081"},
        {"\t0.081\r", 0.0F, '.', "0.081"},
        {"", 0.0F, '.', "0.000"},
        {"", 1.2344F, '.', "1.234"},
        {"", -0.25F, ',', "-0,250"},
        // Exact halves of the sent number round away from zero, as the pattern "0.000" does.
        {"", 0.0625F, '.', "0.063"},
        {"", 0.0625F, ',', "0,063"},
        {"", 0.0635F, '.', "0.064"},
        {"", 0.0005F, '.', "0.001"},
        {"", 1.9995F, '.', "2.000"},
        {"", 9.9995F, '.', "10.000"},
        {"", -0.0625F, '.', "-0.063"},
        {"", 0.0624F, '.', "0.062"},
        {"", 123.4567F, '.', "123.457"},
        // A result that rounds to zero has no sign.
        {"", -0.0F, '.', "0.000"},
        {"", -0.0004F, '.', "0.000"},
        {"", -0.0005F, '.', "-0.001"},
        {"Pozitivn\xC3\xAD", 0.0F, '.', "Pozitivn\xED\xAD"},
        {"Negativn\xC3 x Negativn\xC3", 0.0F, '.', "Negativn\xED x Negativn\xED"},
        {"pozitivn\xC3", 0.0F, '.', "pozitivn\xC3"},
    };
    // Each case starts from a fresh record, so that no field set by an earlier case carries over.
    for (const Case& c : cases) {
        FstRecord r = record();
        r.resultText = c.resultText;
        r.result = c.result;
        EXPECT_EQ(fstResultText(r, c.separator), c.expected) << c.resultText << " " << c.result;
    }
}

// English names and local names of the same test map to one configured text, for example
// "Calibration" and "Adiustacja" both give "KALIBRACJA". Unknown and empty types come back
// unchanged.
TEST(FstBlock, TestTypeTranslation) {
    const auto t = texts();
    struct Case {
        const char* type;
        const char* expected;
    };
    const Case cases[] = {
        {"PASSIVE", "PASYWNY"},
        {"Pasywny", "PASYWNY"},
        {"Subject", "ILOSCIOWY"},
        {"Test Ilo\x9C"
         "ciowy",
         "ILOSCIOWY"},
        {"ROAD BLOCK", "RBL"},
        {"Tryb RBL", "RBL"},
        {"Calibration", "KALIBRACJA"},
        {"Adiustacja", "KALIBRACJA"},
        {"Accuracy Check", "DOKLADNOSC"},
        {"TEST DOK\xA3"
         "ADNO\x8C"
         "CI",
         "DOKLADNOSC"},
        {"Unknown", "Unknown"},
        {"", ""},
        {"Test aktivn\xE3", "Test aktivn\xED"},
        {"pasivn\xE3", "pasivn\xED"},
        {"Kontrola p\xE5\x99"
         "esnosti",
         "Kontrola p\xF8"
         "esnosti"},
        {"Kontrola silni\xE4\x9Dn\xE3", "Kontrola silni\xE8n\xED"},
        {"AKTIVN\xE3", "AKTIVN\xE3"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fstTestTypeText(c.type, t), c.expected) << c.type;
    }
}

// On a first-record block, lines[9] is the status line. It shows the translated text for a known
// status and the raw value otherwise, while row[6] always keeps the raw status.
TEST(FstBlock, StatusTranslatedOnTheTextPageOnly) {
    auto r = record();
    r.testStatus = "OPERATOR ABORT";
    const auto b = buildFstBlock(r, texts(), {});
    EXPECT_EQ(b.lines[9], "Status testu: PRZERWANY");
    EXPECT_EQ(b.row[6], "OPERATOR ABORT");
    r.testStatus = "Other";
    EXPECT_EQ(buildFstBlock(r, texts(), {}).lines[9], "Status testu: Other");
}

// The cases pin the year mapping: bytes 0, 26 and 90 add 2000, bytes 91 and 99 add 1900, 100 gives
// 2000, and 101 and 255 are kept as they are.
TEST(FstBlock, Years) {
    struct Case {
        int byte;
        int year;
    };
    for (const Case& c : {Case{0, 2000}, Case{26, 2026}, Case{90, 2090}, Case{91, 1991},
                          Case{99, 1999}, Case{100, 2000}, Case{101, 101}, Case{255, 255}}) {
        EXPECT_EQ(fstYear(static_cast<std::uint8_t>(c.byte)), c.year) << c.byte;
    }
}

// A valid date prints as dd.mm.yyyy and adds the time unless it is midnight. Any impossible field
// makes the text the received numbers as dd/mm/yy hh:mm:ss. All zeros give an empty text. An empty
// RegionalFormat means the built-in layout.
TEST(FstBlock, DateTexts) {
    struct Case {
        FstTime time;
        const char* expected;
    };
    const Case cases[] = {
        {{0, 0, 0, 0, 0, 0}, ""},                          // no date received
        {{0, 0, 0, 31, 12, 99}, "31.12.1999"},             // midnight: no time
        {{1, 0, 0, 29, 2, 24}, "29.02.2024 00:00:01"},     // leap day
        {{0, 0, 0, 29, 2, 25}, "29/02/25 00:00:00"},       // impossible day
        {{0, 0, 0, 1, 13, 26}, "01/13/26 00:00:00"},       // month 13
        {{0, 0, 24, 1, 1, 26}, "01/01/26 24:00:00"},       // hour 24
        {{60, 0, 0, 1, 1, 26}, "01/01/26 00:00:60"},       // second 60
        {{0, 30, 12, 0, 0, 0}, "00/00/00 12:30:00"},       // time without a date
        {{59, 59, 23, 15, 6, 100}, "15.06.2000 23:59:59"}, // year byte 100
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fstDateText(c.time, {}), c.expected) << c.expected;
    }
}

// When a formatDateTime function is set, it replaces the built-in layout. It receives the full
// year, so byte 26 arrives as 2026.
TEST(FstBlock, RegionalFormatterIsUsed) {
    RegionalFormat f;
    f.formatDateTime = [](const CivilDateTime& v) {
        return std::to_string(v.year) + "-" + std::to_string(v.month);
    };
    EXPECT_EQ(fstDateText({0, 0, 0, 2, 3, 26}, f), "2026-3");
}

// An impossible date such as 31 April still fills the row cell with the received numbers, but like
// a missing date it gives no dateKey.
TEST(FstBlock, ImpossibleOrMissingDateStillGivesARow) {
    auto r = record();
    r.time = {};
    auto b = buildFstBlock(r, texts(), {});
    EXPECT_EQ(b.lines[7], "Data i czas: ");
    EXPECT_EQ(b.row[4], "");
    EXPECT_FALSE(b.dateKey);
    r.time = {0, 0, 0, 31, 4, 26};
    b = buildFstBlock(r, texts(), {});
    EXPECT_EQ(b.row[4], "31/04/26 00:00:00");
    EXPECT_FALSE(b.dateKey);
}

// The key is in seconds, so one second later adds exactly 1. For 30.12.1999 it is 36524 days ×
// 86400 = 3155673600.
TEST(FstBlock, DateKeyOrdersByTime) {
    auto r = record();
    const auto early = buildFstBlock(r, texts(), {}).dateKey;
    r.time.second = 6;
    const auto later = buildFstBlock(r, texts(), {}).dateKey;
    ASSERT_TRUE(early && later);
    EXPECT_EQ(*later - *early, 1);
    r.time = {0, 0, 0, 30, 12, 99}; // 1899-12-30 is day 0; 1999-12-30 is day 36524
    EXPECT_EQ(*buildFstBlock(r, texts(), {}).dateKey, 36524LL * 86400);
}

// With recordsReceived 3 the block starts at the test-number line, and its label comes from
// headers[2], so a change of language changes it.
TEST(FstBlock, HeadersFollowTheLanguage) {
    auto t = texts();
    t.headers[2] = "\xC8\xEDslo testu";
    auto r = record();
    r.recordsReceived = 3;
    EXPECT_EQ(buildFstBlock(r, t, {}).lines[0], "\xC8\xEDslo testu: 7");
}

// A fresh table already has the header row and one empty row, so rowCount is 2. The first
// addRecord fills row 1 and returns 1, and each later one appends. cell takes (column, row), and
// clear goes back to the two-row start.
TEST(FstTable, FirstRecordFillsRowOneThenRowsGrow) {
    FstTable table;
    EXPECT_EQ(table.rowCount(), 2U);
    EXPECT_EQ(table.cell(0, 1), "");
    EXPECT_EQ(table.cell(0, 0), "Numer seryjny");
    const auto b = buildFstBlock(record(), texts(), {});
    EXPECT_EQ(table.addRecord(b), 1U);
    EXPECT_EQ(table.rowCount(), 2U);
    EXPECT_EQ(table.addRecord(b), 2U);
    EXPECT_EQ(table.rowCount(), 3U);
    EXPECT_EQ(table.cell(3, 2), "0.046");
    table.clear();
    EXPECT_EQ(table.rowCount(), 2U);
    EXPECT_EQ(table.cell(0, 1), "");
    EXPECT_EQ(table.addRecord(b), 1U);
    // Column 7 is past the seven columns, and row 2 is past the two rows left after clear and one
    // record.
    EXPECT_THROW((void)table.cell(7, 0), std::out_of_range);
    EXPECT_THROW((void)table.cell(0, 2), std::out_of_range);
}

// Column 2 sorts by number, giving 9 before 100. Column 4 sorts by date, so 3.1.25 (test 100)
// comes first and 1.1.27 (test 9) last. Column 6 descending puts "C" before "b" before "a", which
// a plain byte order would not.
TEST(FstTable, SortStyles) {
    FstTable table;
    auto r = record();
    const int numbers[] = {10, 9, 100};
    const FstTime times[] = {{0, 0, 0, 2, 1, 26}, {0, 0, 0, 1, 1, 27}, {0, 0, 0, 3, 1, 25}};
    const char* statuses[] = {"b", "C", "a"};
    for (int i = 0; i < 3; ++i) {
        r.testNumber = numbers[i];
        r.time = times[i];
        r.testStatus = statuses[i];
        table.addRecord(buildFstBlock(r, texts(), {}));
    }
    table.sortBy(2, true);
    EXPECT_EQ(table.cell(2, 1), "9");
    EXPECT_EQ(table.cell(2, 3), "100");
    table.sortBy(4, true);
    EXPECT_EQ(table.cell(2, 1), "100");
    EXPECT_EQ(table.cell(2, 3), "9");
    table.sortBy(6, false);
    EXPECT_EQ(table.cell(6, 1), "C");
    EXPECT_EQ(table.cell(6, 3), "a");
    EXPECT_EQ(fstColumnSortStyle(0), SortStyle::Numeric);
    EXPECT_EQ(fstColumnSortStyle(1), SortStyle::Alphabetic);
}

// Every column in both directions, over rows with a date, without one and with an
// impossible one; rows are told apart by their test number.
TEST(FstTable, SortingByEveryColumn) {
    // Rows A to D differ in every column. The expected orders show that serials sort by number (-5
    // first), that results sort by number, and that protocol and status sort without regard to
    // case.
    struct Input {
        std::int32_t serial;
        const char* protocol;
        std::int32_t test;
        float result;
        FstTime time;
        const char* type;
        const char* status;
    };
    const Input inputs[] = {
        {300, "beta", 10, 0.081F, {5, 4, 3, 2, 1, 26}, "Passive", "b"},     // A
        {20, "Alfa", 9, 0.0F, {59, 59, 23, 31, 12, 25}, "Road block", "C"}, // B
        {-5, "gamma", 100, 1.234F, {0, 0, 0, 0, 0, 0}, "Subject", "a"},     // C: no date
        {1000, "Delta", 8, 0.5F, {0, 0, 0, 31, 2, 26}, "xyz", "B2"},        // D: 31 February
    };
    FstTable table;
    for (const Input& in : inputs) {
        FstRecord r = record();
        r.serialNumber = in.serial;
        r.protocol = in.protocol;
        r.testNumber = in.test;
        r.result = in.result;
        r.time = in.time;
        r.testType = in.type;
        r.testStatus = in.status;
        table.addRecord(buildFstBlock(r, texts(), {}));
    }
    struct Case {
        std::size_t column;
        bool ascending;
        std::vector<std::string> tests; // the test numbers from row 1 down
    };
    const Case cases[] = {
        {0, true, {"100", "9", "10", "8"}},
        {0, false, {"8", "10", "9", "100"}},
        {1, true, {"9", "10", "8", "100"}},
        {1, false, {"100", "8", "10", "9"}},
        {2, true, {"8", "9", "10", "100"}},
        {2, false, {"100", "10", "9", "8"}},
        {3, true, {"9", "10", "8", "100"}},
        {3, false, {"100", "8", "10", "9"}},
        // Rows without a valid date come first, in the order they had.
        {4, true, {"100", "8", "9", "10"}},
        {4, false, {"10", "9", "100", "8"}},
        {5, true, {"100", "10", "9", "8"}},
        {5, false, {"8", "9", "10", "100"}},
        {6, true, {"100", "10", "8", "9"}},
        {6, false, {"9", "8", "10", "100"}},
    };
    for (const Case& c : cases) {
        // From the same starting order each time, so that the rows without a date show
        // the order they keep.
        FstTable sorted = table;
        sorted.sortBy(c.column, c.ascending);
        std::vector<std::string> tests;
        // Starts at row 1 to skip the header and reads column 2, the test number, which tells the
        // rows apart.
        for (std::size_t row = 1; row < sorted.rowCount(); ++row) {
            tests.push_back(sorted.cell(2, row));
        }
        EXPECT_EQ(tests, c.tests) << "column " << c.column << (c.ascending ? " up" : " down");
    }
    // Read from the unsorted table, where rows 3 and 4 are C and D in the order they were added.
    EXPECT_EQ(table.cell(4, 3), "");                  // no date: an empty cell
    EXPECT_EQ(table.cell(4, 4), "31/02/26 00:00:00"); // impossible: the numbers received
}

// The revision grows with each change to the data rows (add, sort, clear) and stays the same when
// only a header changes.
TEST(FstTable, RevisionFollowsChanges) {
    FstTable table;
    const auto start = table.revision();
    table.addRecord(buildFstBlock(record(), texts(), {}));
    const auto added = table.revision();
    EXPECT_GT(added, start);
    table.sortBy(0, true);
    EXPECT_GT(table.revision(), added);
    const auto sorted = table.revision();
    table.setHeader(0, "x"); // headers are not data rows
    EXPECT_EQ(table.revision(), sorted);
    table.clear();
    EXPECT_GT(table.revision(), sorted);
}

// An empty table exports two rows: the header row with the changed header, and the placeholder row
// of seven empty cells.
TEST(FstTable, RowsForExport) {
    FstTable table;
    table.setHeader(3, "Result");
    const auto rows = table.toRows();
    ASSERT_EQ(rows.size(), 2U);
    EXPECT_EQ(rows[0][3], "Result");
    EXPECT_EQ(rows[1], TableRow(7));
}

} // namespace
} // namespace vorpanel
