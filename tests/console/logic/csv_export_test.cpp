/*
 * Tests turning table rows into CSV text and writing that text to disk. csvCell quotes a cell when
 * it is empty or holds a comma, a quote or a line break, and doubles any quotes inside it.
 * tableToCsv joins cells with commas and ends every row with CR LF. writeCsvFile replaces the
 * target whole and leaves no temporary file beside it. On failure it throws std::runtime_error
 * naming the file, and an existing file keeps its old contents. The CsvFile fixture gives each
 * test its own temporary folder.
 */
#include "console/logic/csv_export.h"
#include "support/files.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace vorpanel {
namespace {

// Seven captions, matching the TableRow(7) data rows below.
const TableRow kHeader{"Numer seryjny", "Protok\xF3\xB3", "Numer testu", "Wynik",
                       "Data i czas",   "Typ testu",      "Status testu"};

TEST(CsvCell, FormsOfOneCell) {
    struct Case {
        std::string text;
        std::string cell;
    };
    // Quotes are doubled inside a quoted cell, an empty text still gets a pair of quotes, and
    // surrounding spaces alone do not force quoting.
    const std::vector<Case> cases{
        {"", "\"\""},
        {"plain", "plain"},
        {"0.045", "0.045"},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"\"", "\"\"\"\""},
        {"x,\"y\"", "\"x,\"\"y\"\"\""},
        // Inside a text with a comma, CR LF becomes 0x0B; a lone LF or CR stays.
        {"a,b\r\nc", "\"a,b\x0B"
                     "c\""},
        {"a,\r\n\r\n", "\"a,\x0B\x0B\""},
        {"a,b\nc\rd", "\"a,b\nc\rd\""},
        // A line break without a comma is quoted too, so the row stays one record.
        {"a\r\nb", "\"a\r\nb\""},
        // Windows-1250 bytes pass unchanged.
        {"\xA3\xF3\xE6", "\xA3\xF3\xE6"},
        {" spaced ", " spaced "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(csvCell(c.text), c.cell) << c.text;
}

// The empty data row shows that each empty cell is written as "" rather than as nothing.
TEST(TableToCsv, HeaderAndEmptyDataRowGiveSevenPairsOfQuotes) {
    const TableRows rows{kHeader, TableRow(7)};
    EXPECT_EQ(tableToCsv(rows), "Numer seryjny,Protok\xF3\xB3,Numer testu,Wynik,Data i czas,"
                                "Typ testu,Status testu\r\n"
                                "\"\",\"\",\"\",\"\",\"\",\"\",\"\"\r\n");
}

TEST(TableToCsv, EveryRowEndsWithCrLfAndCellsAreCommaSeparated) {
    const TableRows rows{
        kHeader,
        {"123456", "PROT,A", "0042", "0.045", "12/03/2026 10:15", "Badanie", "Ok \"1\""},
        {"7", "", "", "", "", "", ""},
    };
    EXPECT_EQ(tableToCsv(rows),
              "Numer seryjny,Protok\xF3\xB3,Numer testu,Wynik,Data i czas,Typ testu,"
              "Status testu\r\n"
              "123456,\"PROT,A\",0042,0.045,12/03/2026 10:15,Badanie,\"Ok \"\"1\"\"\"\r\n"
              "7,\"\",\"\",\"\",\"\",\"\",\"\"\r\n");
}

// No rows give no bytes at all, not even a line end.
TEST(TableToCsv, NoRowsGiveEmptyFile) {
    EXPECT_EQ(tableToCsv({}), "");
}

class CsvFile : public ::testing::Test {
protected:
    // One test takes write rights away from the folder; restoring them lets TempDir delete it.
    void TearDown() override {
        std::filesystem::permissions(dir_, std::filesystem::perms::owner_all);
    }
    static std::string read(const std::filesystem::path& path) { return test::fileBytes(path); }
    test::TempDir tmp_{"vorpanel_csv"};
    std::filesystem::path dir_ = tmp_.path();
};

TEST_F(CsvFile, ReplacesExistingFileInsteadOfExtendingIt) {
    const auto path = dir_ / "out.csv";
    // Writing 1000 bytes first means a write that kept the old length would leave trailing z's.
    std::ofstream(path, std::ios::binary) << std::string(1000, 'z');
    writeCsvFile(path, {kHeader, TableRow(7)});
    EXPECT_EQ(read(path), tableToCsv({kHeader, TableRow(7)}));
    // Only the file itself remains: no temporary file beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_),
                            std::filesystem::directory_iterator()),
              1);
}

TEST_F(CsvFile, FolderThatDoesNotExistGivesErrorNamingTheFile) {
    const auto path = dir_ / "missing" / "out.csv";
    try {
        writeCsvFile(path, {kHeader});
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("out.csv"), std::string::npos) << error.what();
    }
    // Nothing is created when the folder is missing.
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(CsvFile, ReadOnlyFolderLeavesOldFileUntouched) {
    // root ignores folder permissions, so the write would succeed and the test would prove
    // nothing.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    const auto path = dir_ / "out.csv";
    std::ofstream(path, std::ios::binary) << "old";
    // With read and enter rights only, the folder cannot take a new file or a temporary one.
    std::filesystem::permissions(dir_, std::filesystem::perms::owner_read |
                                           std::filesystem::perms::owner_exec);
    EXPECT_THROW(writeCsvFile(path, {kHeader}), std::runtime_error);
    EXPECT_EQ(read(path), "old");
}

TEST_F(CsvFile, TargetThatIsAFolderIsAnErrorAndLeavesNoTemporaryFile) {
    const auto path = dir_ / "taken";
    // A non-empty folder stands at the target path, so the file cannot replace it.
    std::filesystem::create_directories(path / "inside");
    EXPECT_THROW(writeCsvFile(path, {kHeader}), std::runtime_error);
    EXPECT_TRUE(std::filesystem::is_directory(path));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_),
                            std::filesystem::directory_iterator()),
              1);
}

} // namespace
} // namespace vorpanel
