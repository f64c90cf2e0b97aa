// The generated downloads and printouts follow the wire formats: checked here by hand on
// their text; the parser round trip is in parse_generated_test.cpp.
#include "sim/fst_download.h"
#include "sim/iv_printout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace vorpanel::sim {
namespace {

std::size_t countOf(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (auto pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + 1))
        ++n;
    return n;
}

// generateFstDownload takes the record count first and the seed second, so this builds five
// records from seed 7 and checks the header lines, the column-type line, the record lines and the
// closing lines in the formatted text.
TEST(FstDownloadText, HeaderColumnLineRecordsAndClosing) {
    FstDownload d = generateFstDownload(5, 7);
    std::string text = formatFstDownload(d);
    EXPECT_NE(text.find("Tests: 5\n"), std::string::npos);
    EXPECT_NE(text.find("Protocol: " + d.protocol +
                        " Alco-Sensor FST S/N: " + std::to_string(d.serialNumber) + "\n"),
              std::string::npos);
    // The doubled newline makes the column-type line follow an empty line, so the header block
    // must end with a blank line.
    EXPECT_NE(text.find("\n\nI,S,I,S,D,T,F,D,T,F,S\n"), std::string::npos);
    EXPECT_TRUE(text.ends_with("\nEnd of data\nSUCCESS\nLOGOFF")) << text;
    // The preamble's comma, the column-type line and one line per record: 10 commas each.
    EXPECT_EQ(countOf(text, ","), 1u + 10u + 5u * 10u);
    // The size is asserted before indexing so that tests[3] below cannot read past a shorter
    // vector.
    ASSERT_EQ(d.tests.size(), 5u);
    // The fourth record's line, formatted on its own, must appear verbatim inside the whole
    // download, so the download and the single-line formatter give the same text.
    EXPECT_NE(text.find(formatFstTestLine(d.tests[3])), std::string::npos);
}

TEST(FstDownloadText, SameSeedSameTextOtherSeedOtherText) {
    // The same count and seed must give identical text each time, and changing only the seed from
    // 3 to 4 must change it.
    EXPECT_EQ(fstDownloadText(20, 3), fstDownloadText(20, 3));
    EXPECT_NE(fstDownloadText(20, 3), fstDownloadText(20, 4));
}

TEST(FstDownloadText, NoRecordsStillClosesTheTransmission) {
    std::string text = fstDownloadText(0, 1);
    EXPECT_NE(text.find("Tests: 0\n"), std::string::npos);
    // With zero records, the column-type line runs straight into the closing lines with no record
    // line between them.
    EXPECT_TRUE(text.ends_with("I,S,I,S,D,T,F,D,T,F,S\nEnd of data\nSUCCESS\nLOGOFF"));
}

TEST(FstDownloadText, RecordLineColumns) {
    FstTest t;
    t.number = 12;
    t.type = "Passive";
    t.column3 = 2;
    t.status = "Refused";
    // Dates print month first as MM/DD/YYYY, with times padded to two digits, so this gives
    // 11/30/2026 and 08:00:00.
    t.calibration = {2026, 11, 30, 8, 0, 0};
    t.calibrationMilli = 100;
    t.time = {2009, 12, 31, 14, 5, 6};
    // Milli values print with three decimals: calibrationMilli 100 gives 0.100 and resultMilli 45
    // gives 0.045.
    t.resultMilli = 45;
    // An empty result text leaves the eleventh field empty, so the line ends in a comma before the
    // newline, which still makes 10 commas.
    t.resultText = "";
    EXPECT_EQ(formatFstTestLine(t),
              "12,Passive,2,Refused,11/30/2026,08:00:00,0.100,12/31/2009,14:05:06,0.045,\n");
}

TEST(FstDownloadText, VariedTypesStatusesAndValidDates) {
    // Three hundred records from seed 11 are expected to use every listed type and every listed
    // status at least once.
    FstDownload d = generateFstDownload(300, 11);
    std::vector<std::string> types, statuses;
    for (const FstTest& t : d.tests) {
        types.push_back(t.type);
        statuses.push_back(t.status);
        EXPECT_GE(t.time.month, 1);
        EXPECT_LE(t.time.month, 12);
        EXPECT_GE(t.time.day, 1);
        EXPECT_LE(t.time.day, 31);
        EXPECT_LT(t.time.hour, 24);
        EXPECT_LT(t.time.second, 60);
        // A comma inside the type or the result text would split that field and throw off the
        // line's eleven columns.
        EXPECT_EQ(t.type.find(','), std::string::npos);
        EXPECT_EQ(t.resultText.find(','), std::string::npos);
    }
    std::sort(types.begin(), types.end());
    std::sort(statuses.begin(), statuses.end());
    // After sorting, std::unique gathers the distinct values at the front, and the returned
    // iterator minus begin() is their count; it must equal the size of the listed types, and then
    // of the listed statuses.
    EXPECT_EQ(std::unique(types.begin(), types.end()) - types.begin(),
              static_cast<long>(fstTestTypes().size()));
    EXPECT_EQ(std::unique(statuses.begin(), statuses.end()) - statuses.begin(),
              static_cast<long>(fstTestStatuses().size()));
}

TEST(FormatNumbers, FixedDecimalsWhateverTheLocale) {
    // Each formatter puts a fixed number of digits after the point (three for milli, two for
    // centi, one for deci) and keeps the sign, so -5 gives -0.005 and 150 gives 1.50.
    EXPECT_EQ(formatMilli(45), "0.045");
    EXPECT_EQ(formatMilli(1234), "1.234");
    EXPECT_EQ(formatMilli(-5), "-0.005");
    EXPECT_EQ(formatCenti(12), "0.12");
    EXPECT_EQ(formatCenti(150), "1.50");
    EXPECT_EQ(formatDeci(35), "3.5");
}

// Every form is built with four tests and seed 5, and its text must begin and end with that form's
// exact bytes; the empty start for MemoryList accepts any beginning.
TEST(IvPrintoutText, EveryFormEndsWhereItsGrammarEnds) {
    struct Case {
        IvForm form;
        const char* start;
        const char* end;
    } cases[] = {
        {IvForm::SingleTest, "________________________\r\nINTOXIMETERS, INC.      \r\n",
         "Koniec wydruku testu\r\n\r\n________________________\r\n"},
        {IvForm::MemoryList, "", ", \r\n\r\n"},
        {IvForm::ResultsList,
         "________________________\r\nAS IV-Nr Seryjny: ", "sec\r\n________________________\r\n"},
        {IvForm::CalibrationFirst, "________________________\r\nINTOXIMETERS, INC.      \r\n",
         "sec\r\n________________________\r\n"},
    };
    for (const Case& c : cases) {
        // The form's number labels any failure inside this iteration.
        SCOPED_TRACE(static_cast<int>(c.form));
        std::string text = ivPrintoutText(c.form, 4, 5);
        EXPECT_TRUE(text.starts_with(c.start)) << text;
        EXPECT_TRUE(text.ends_with(c.end)) << text;
        // Every line ends with CR LF.
        EXPECT_EQ(countOf(text, "\n"), countOf(text, "\r\n"));
    }
}

TEST(IvPrintoutText, RecordKindAndCount) {
    // The calibration-first printout is built with six tests and seed 2; flipping repeatHeader
    // alone changes the record kind from 4 to 0.
    IvPrintout p = generateIvPrintout(IvForm::CalibrationFirst, 6, 2);
    p.repeatHeader = true;
    EXPECT_EQ(ivRecordKind(p), 4);
    p.repeatHeader = false;
    EXPECT_EQ(ivRecordKind(p), 0);
    EXPECT_EQ(ivRecordCount(p), 6u);
    // A single-test printout yields one record even though it was generated with six tests.
    EXPECT_EQ(ivRecordCount(generateIvPrintout(IvForm::SingleTest, 6, 2)), 1u);
    EXPECT_EQ(ivRecordKind(generateIvPrintout(IvForm::MemoryList, 1, 2)), 2);
}

TEST(IvPrintoutText, ListsHoldErrorsAndBladEntries) {
    // Two hundred results from seed 9 are expected to include all three outcomes.
    IvPrintout p = generateIvPrintout(IvForm::ResultsList, 200, 9);
    int tests = 0, errors = 0, blad = 0;
    for (const IvTest& t : p.tests)
        (t.outcome == IvOutcome::Test ? tests : t.outcome == IvOutcome::Error ? errors : blad)++;
    EXPECT_GT(tests, 0);
    EXPECT_GT(errors, 0);
    EXPECT_GT(blad, 0);
}

} // namespace
} // namespace vorpanel::sim
