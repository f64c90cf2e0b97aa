/*
 * Tests the table print settings: their defaults, the "[PRINTSETTINGS]" section that
 * printSettingsSection writes and parsePrintSettings reads back, the swap of that section inside a
 * larger text, the date, time and page number texts, and saving and loading through a file.
 * changedSettings gives one fixed non-default value that several tests compare by equality, so a
 * key lost or mixed up on the way through shows as a mismatch. Parse and load failures come out as
 * std::runtime_error, and the message names the bad key or the file.
 */
#include "console/logic/table_print_settings.h"
#include "support/files.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace vorpanel {
namespace {

// Each field gets a set value, so a round trip that loses or swaps any of them breaks equality.
// The fractional margins (12.5, 30.25) and the zero right margin check that decimals and zero
// survive.
TablePrintSettings changedSettings() {
    TablePrintSettings s;
    s.borders = TableBorders::Outline;
    s.borderWidthMm = 0.5;
    s.repeatHeader = false;
    s.centered = true;
    s.fit = TableFit::Split;
    // Across the four fonts the two trailing flags take all four true/false combinations, so
    // swapping the flags would show up.
    s.headerFont = {"Liberation Serif", 12, false, true};
    s.cellFont = {"DejaVu Sans Mono", 9, true, true};
    s.titleFont = {"Tahoma", 18, true, false};
    s.footerFont = {"Arial", 7, false, false};
    s.datePosition = PrintPosition::BottomLeft;
    s.dateFormat = "yyyy-mm-dd";
    s.showTime = true;
    s.timeFormat = "hh:nn:ss";
    s.titlePosition = PrintPosition::TopLeft;
    // The title holds the characters that the section's line syntax treats specially: a semicolon,
    // '#', '=', a backslash, double quotes, a CR LF pair and a trailing space, plus a byte above
    // 127. The writer must encode them so that parsing returns the same string.
    s.title = "Wyniki \xB3; #1 = \\ \"x\"\r\nnext ";
    s.pageNumberPosition = PrintPosition::TopRight;
    s.pageNumberPrefix = "Strona ";
    s.pageNumberSeparator = " z ";
    s.marginLeftMm = 12.5;
    s.marginTopMm = 7;
    s.marginRightMm = 0;
    s.marginBottomMm = 30.25;
    s.cellPaddingMm = 2;
    s.headerSpacingMm = 4.5;
    s.orientation = PageOrientation::Landscape;
    return s;
}

TEST(TablePrintSettings, DefaultsUseDayMonthYearAndSlashSeparator) {
    const TablePrintSettings s;
    EXPECT_EQ(s.dateFormat, "dd/mm/yyyy");
    EXPECT_EQ(s.pageNumberSeparator, "/");
    // With no prefix the text is the page, the separator and the total: 1, "/" and 3 give "1/3".
    EXPECT_EQ(pageNumberText(s, 1, 3), "1/3");
}

TEST(TablePrintSettings, SectionRoundTripsEverySetting) {
    const TablePrintSettings s = changedSettings();
    const std::string section = printSettingsSection(s);
    // rfind with position 0 only tries a match at the very start, so this checks that the section
    // opens with its header line and an LF.
    EXPECT_EQ(section.rfind("[PRINTSETTINGS]\n", 0), 0u) << section;
    EXPECT_EQ(parsePrintSettings(section), s);
    // The defaults must also survive a round trip, not only the changed settings.
    EXPECT_EQ(parsePrintSettings(printSettingsSection(TablePrintSettings{})), TablePrintSettings{});
}

TEST(TablePrintSettings, MissingKeysKeepDefaultsAndUnknownKeysAreIgnored) {
    // The "[printsettings]" header matches despite its case. CR LF endings are accepted, and the
    // Title under "[other]" is not read. The lowercase key and value with spaces around them still
    // set Landscape.
    const TablePrintSettings s = parsePrintSettings("[other]\nTitle=no\n"
                                                    "[printsettings]\r\n"
                                                    "Title=Raport\r\n"
                                                    "; comment\r\n"
                                                    "FutureKey=1\r\n"
                                                    " orientation = landscape \r\n");
    TablePrintSettings expected;
    expected.title = "Raport";
    expected.orientation = PageOrientation::Landscape;
    EXPECT_EQ(s, expected);
}

TEST(TablePrintSettings, InvalidValuesAreRejectedNamingTheKey) {
    struct Case {
        std::string line;
        std::string key;
    };
    // Each case is parsed alone under a valid header. They cover a negative margin, non-numeric
    // and "nan" numbers, a zero font size, an empty font name, an unaccepted boolean spelling, an
    // unknown backslash escape and unknown enum names.
    const std::vector<Case> cases{
        {"Borders=thick", "Borders"},
        {"MarginLeft=-1", "MarginLeft"},
        {"MarginTop=abc", "MarginTop"},
        {"MarginTop=nan", "MarginTop"},
        {"HeaderFontSize=0", "HeaderFontSize"},
        {"CellFontName=", "CellFontName"},
        {"RepeatHeader=yes", "RepeatHeader"},
        {"Title=bad\\q", "Title"},
        {"PageNumberPosition=middle", "PageNumberPosition"},
    };
    for (const Case& c : cases) {
        try {
            parsePrintSettings("[PRINTSETTINGS]\n" + c.line + "\n");
            // ADD_FAILURE records the failure and lets the loop go on to the remaining cases.
            ADD_FAILURE() << c.line << " accepted";
        } catch (const std::runtime_error& error) {
            EXPECT_NE(std::string(error.what()).find(c.key), std::string::npos) << error.what();
        }
    }
}

TEST(TablePrintSettings, MissingSectionIsAnError) {
    // A text with no print settings section is an error, not a set of defaults. This holds for
    // empty input too.
    EXPECT_THROW(parsePrintSettings("[Other]\nA=1\n"), std::runtime_error);
    EXPECT_THROW(parsePrintSettings(""), std::runtime_error);
}

TEST(TablePrintSettings, ReplacingTheSectionKeepsOtherSections) {
    const std::string before = "; Vorpanel\n[First]\nA=1\n[PRINTSETTINGS]\nTitle=old\n"
                               "Stale=1\n[Last]\nB=2\n";
    TablePrintSettings s;
    s.title = "new";
    // The stale key and the old title both go. The new section takes the old one's place between
    // "[First]" and "[Last]", and the leading comment line stays.
    const std::string after = replacePrintSettingsSection(before, s);
    EXPECT_EQ(after, "; Vorpanel\n[First]\nA=1\n" + printSettingsSection(s) + "[Last]\nB=2\n");
    EXPECT_EQ(replacePrintSettingsSection("", s), printSettingsSection(s));
    // When the section is missing it is appended after one blank line. The input already ends in
    // LF, so a single extra "\n" makes that blank line.
    EXPECT_EQ(replacePrintSettingsSection("[X]\nA=1\n", s),
              "[X]\nA=1\n\n" + printSettingsSection(s));
}

TEST(FormatPrintDateTime, Tokens) {
    // Tokens: d/dd day, m/mm month, yy/yyyy year, h/hh hour, nn and ss minutes and seconds, and
    // quoted literal text. mm right after an hour means minutes, so "hh:mm dd/mm" gives "09:05
    // 07/03".
    const CivilDateTime when{2026, 3, 7, 9, 5, 4};
    struct Case {
        std::string format;
        std::string text;
    };
    const std::vector<Case> cases{
        {"dd/mm/yyyy", "07/03/2026"},
        {"d.m.yy", "7.3.26"},
        {"yyyy-mm-dd", "2026-03-07"},
        {"hh:nn:ss", "09:05:04"},
        {"h:mm", "9:05"},
        {"hh:mm dd/mm", "09:05 07/03"},
        {"'dzie\xF1' d", "dzie\xF1 7"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatPrintDateTime(c.format, when), c.text) << c.format;
    TablePrintSettings s;
    // By default only dateFormat is used. With showTime on, a space and the default time format's
    // "09:05" follow.
    EXPECT_EQ(printDateText(s, when), "07/03/2026");
    s.showTime = true;
    EXPECT_EQ(printDateText(s, when), "07/03/2026 09:05");
}

class SettingsFile : public ::testing::Test {
protected:
    // tmp_ is declared before dir_, so it is built first and dir_ can take its path. Each test
    // gets its own fresh directory.
    test::TempDir tmp_{"vorpanel_ini"};
    std::filesystem::path dir_ = tmp_.path();
};

TEST_F(SettingsFile, SavedSettingsLoadBack) {
    const auto path = dir_ / "Vorpanel.ini";
    saveTablePrintSettings(path, changedSettings());
    EXPECT_EQ(loadTablePrintSettings(path), changedSettings());
    // Saving again replaces the section rather than adding a second one.
    saveTablePrintSettings(path, TablePrintSettings{});
    // Comparing the whole file byte for byte shows that the second save left exactly one section
    // and nothing else.
    EXPECT_EQ(test::fileBytes(path), printSettingsSection(TablePrintSettings{}));
    EXPECT_EQ(loadTablePrintSettings(path), TablePrintSettings{});
}

TEST_F(SettingsFile, MissingFileIsAnErrorNamingIt) {
    try {
        // Nothing creates this file first, so the load must fail, and the message must contain the
        // file name.
        loadTablePrintSettings(dir_ / "Vorpanel.ini");
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("Vorpanel.ini"), std::string::npos);
    }
}

} // namespace
} // namespace vorpanel
