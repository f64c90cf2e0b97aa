/*
 * Tests the spreadsheet export: cell text turned from CP1250 into UTF-8 without CRs, Qt date and
 * time patterns turned into spreadsheet number formats, and the typed values an FST table hands to
 * the workbook. It also tests writing the workbook file, which must leave only the target in its
 * folder and keep an old file when writing fails.
 */
#include "console/logic/fst_table.h"
#include "console/logic/xlsx_export.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace vorpanel {
namespace {

TEST(XlsxCellText, RemovesCrKeepsLineFeedsAndConvertsToUtf8) {
    struct Case {
        std::string cp1250;
        std::string utf8;
    };
    const std::vector<Case> cases{
        {"", ""},
        {"abc", "abc"},
        {"a\r\nb", "a\nb"},
        {"\r\r", ""},
        {"Protok\xF3\xB3", "Protok\xC3\xB3\xC5\x82"},
    };
    // Every CR goes, not only those before LF, so "\r\r" becomes empty while LF stays as the
    // in-cell line break.
    for (const Case& c : cases)
        EXPECT_EQ(xlsxCellText(c.cp1250), c.utf8) << c.cp1250;
}

TEST(SheetFormatOfQtPattern, ShowsWhatTheQtPatternShows) {
    struct Case {
        const char* qt;
        const char* sheet;
    };
    const std::vector<Case> cases{
        {"dd.MM.yyyy", R"(dd\.mm\.yyyy)"},
        {"d.M.yy", R"(d\.m\.yyyy)"},       // two-digit years shown with four
        {"dd/MM/yyyy", R"(dd\/mm\/yyyy)"}, // a slash is no locale's date separator
        {"d MMM yyyy", R"(d\ mmm\ yyyy)"},
        {"yyyy-MM-dd", R"(yyyy\-mm\-dd)"},
        {"HH:mm:ss", R"(hh:mm:ss)"},
        {"H:mm:ss", R"(h:mm:ss)"},
        {"h:mm:ss AP", R"(h:mm:ss\ AM/PM)"},
        {"h:mm:ss ap", R"(h:mm:ss\ am/pm)"},
        {"HH:mm:ss t", R"(hh:mm:ss)"},       // no time zone in a table
        {"d 'de' MMMM", R"(d\ \d\e\ mmmm)"}, // quoted text stays text
        {"'o''clock' H", R"(\o\'\c\l\o\c\k\ h)"},
        {"", ""},
    };
    // Each literal character is escaped with a backslash and each token is mapped to its
    // spreadsheet form. MM becomes mm, yy is widened to yyyy, AP/ap become AM/PM and am/pm, and
    // the zone token t is dropped. Quoted text becomes escaped characters, with '' standing for
    // one quote.
    for (const Case& c : cases) {
        EXPECT_EQ(sheetFormatOfQtPattern(c.qt), c.sheet) << c.qt;
    }
}

// Which cells the table hands to the workbook as numbers and dates.
TEST(FstTableSheetValues, NumbersAndDatesAreTypedTheRestIsText) {
    using Kind = SheetValue::Kind;
    FstTexts texts;
    RegionalFormat format;
    format.decimalSeparator = ',';
    FstTable table;
    FstRecord r;
    r.serialNumber = 4711;
    r.protocol = "PL";
    r.testNumber = 10;
    r.result = 0.0456F;
    // The braces fill seconds, minutes, hours, day, month and a two-digit year, as the trailing
    // comment reads.
    r.time = {5, 4, 3, 2, 1, 26}; // 2026-01-02 03:04:05
    // The comma separator does not stop the result being typed Decimal3, with 0.0456 shown as
    // 0.046.
    table.addRecord(buildFstBlock(r, texts, format));
    r.testNumber = 2;
    // When a result text is given, the result column becomes text even though result holds a
    // number. A time of exactly midnight gives Date instead of DateTime.
    r.resultText = " Pozitivn\xED ";
    r.time = {0, 0, 0, 2, 1, 26}; // midnight
    table.addRecord(buildFstBlock(r, texts, format));
    r.resultText = {};
    // A non-finite result and an impossible date both fall back to text.
    r.result = -1.0F / 0.0F;
    r.time = {0, 0, 0, 31, 2, 26}; // no such day
    table.addRecord(buildFstBlock(r, texts, format));

    const SheetValues values = table.sheetValues();
    // One header row plus the three records.
    ASSERT_EQ(values.size(), 4u);
    for (const SheetValue& header : values[0]) {
        EXPECT_EQ(header.kind, Kind::Text);
    }
    const double day = 46024.0; // 2026-01-02 as a spreadsheet date serial
    const std::vector<std::vector<std::pair<Kind, double>>> expected{
        {{Kind::Integer, 4711},
         {Kind::Text, 0},
         {Kind::Integer, 10},
         {Kind::Decimal3, 0.046},
         {Kind::DateTime, day + (3 * 3600 + 4 * 60 + 5) / 86400.0},
         {Kind::Text, 0},
         {Kind::Text, 0}},
        {{Kind::Integer, 4711},
         {Kind::Text, 0},
         {Kind::Integer, 2},
         {Kind::Text, 0},
         {Kind::Date, day},
         {Kind::Text, 0},
         {Kind::Text, 0}},
        {{Kind::Integer, 4711},
         {Kind::Text, 0},
         {Kind::Integer, 2},
         {Kind::Text, 0},
         {Kind::Text, 0},
         {Kind::Text, 0},
         {Kind::Text, 0}},
    };
    for (std::size_t row = 1; row < values.size(); ++row) {
        ASSERT_EQ(values[row].size(), kFstColumnCount);
        for (std::size_t c = 0; c < kFstColumnCount; ++c) {
            EXPECT_EQ(values[row][c].kind, expected[row - 1][c].first) << row << "/" << c;
            if (values[row][c].kind != Kind::Text) {
                EXPECT_NEAR(values[row][c].number, expected[row - 1][c].second, 1e-9)
                    << row << "/" << c;
            }
        }
    }
    // Sorting moves the values with their rows.
    table.sortBy(2, true);
    // Ascending by test number orders the rows 2, 2, 10, so row 3 now holds the first record and
    // its Decimal3 result.
    EXPECT_EQ(table.sheetValues()[1][2].number, 2.0);
    EXPECT_EQ(table.sheetValues()[3][3].kind, Kind::Decimal3);
}

class XlsxFile : public ::testing::Test {
protected:
    // Member order matters: tmp_ must exist before dir_ reads its path.
    test::TempDir tmp_{"vorpanel_xlsx"};
    std::filesystem::path dir_ = tmp_.path();
};

TEST_F(XlsxFile, WritesZipWorkbookAndNothingElse) {
    const auto path = dir_ / "table.xlsx";
    writeXlsxFile(path, {{"Numer seryjny", "Wynik"}, {"1", "0.045"}});
    std::ifstream in(path, std::ios::binary);
    char magic[2]{};
    in.read(magic, 2);
    // "PK" is the ZIP local-file signature that opens every xlsx package.
    EXPECT_EQ(std::string(magic, 2), "PK");
    // A single entry means no temporary or side file is left next to the workbook.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_),
                            std::filesystem::directory_iterator()),
              1);
}

TEST_F(XlsxFile, CellTooLongIsAnErrorAndLeavesOldFile) {
    const auto path = dir_ / "table.xlsx";
    std::ofstream(path, std::ios::binary) << "old";
    // 40000 characters is more than a spreadsheet cell may hold, so the write throws before the
    // old file is replaced.
    EXPECT_THROW(writeXlsxFile(path, {{std::string(40000, 'x')}}), std::runtime_error);
    std::ifstream in(path, std::ios::binary);
    std::string content;
    std::getline(in, content);
    EXPECT_EQ(content, "old");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_),
                            std::filesystem::directory_iterator()),
              1);
}

TEST_F(XlsxFile, MissingFolderIsAnError) {
    // The missing parent folder is not created; the write fails instead.
    EXPECT_THROW(writeXlsxFile(dir_ / "no" / "t.xlsx", {{"a"}}), std::runtime_error);
}

} // namespace
} // namespace vorpanel
