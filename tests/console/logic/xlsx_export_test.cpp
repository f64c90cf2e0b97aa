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
    for (const Case& c : cases)
        EXPECT_EQ(xlsxCellText(c.cp1250), c.utf8) << c.cp1250;
}

class XlsxFile : public ::testing::Test {
protected:
    test::TempDir tmp_{"vorpanel_xlsx"};
    std::filesystem::path dir_ = tmp_.path();
};

TEST_F(XlsxFile, WritesZipWorkbookAndNothingElse) {
    const auto path = dir_ / "table.xlsx";
    writeXlsxFile(path, {{"Numer seryjny", "Wynik"}, {"1", "0.045"}});
    std::ifstream in(path, std::ios::binary);
    char magic[2]{};
    in.read(magic, 2);
    EXPECT_EQ(std::string(magic, 2), "PK");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_),
                            std::filesystem::directory_iterator()),
              1);
}

TEST_F(XlsxFile, CellTooLongIsAnErrorAndLeavesOldFile) {
    const auto path = dir_ / "table.xlsx";
    std::ofstream(path, std::ios::binary) << "old";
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
    EXPECT_THROW(writeXlsxFile(dir_ / "no" / "t.xlsx", {{"a"}}), std::runtime_error);
}

} // namespace
} // namespace vorpanel
