// vorpanel-cli table run as a program: the CSV bytes of captures in two languages and both
// decimal separators, the workbook read back against the CSV, the language file lookup, and
// the failures that must leave nothing under the output name.

#include "console/logic/fst_language.h"
#include "support/files.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace vorpanel {
namespace {

namespace fs = std::filesystem;
using test::fileBytes;
using test::putFile;

// Runs vorpanel-cli table as a child process and compares the bytes it writes with golden CSV
// files under tests/data/cli, for the download capture and a second capture in several languages
// and decimal separators. Workbooks are checked by a Python script with openpyxl, when one was
// found at configure time, against the CSV of the same run. The language file is looked up from a
// copied program in its own prefix. Parameterised failure cases check the exit status and message,
// and check that an existing output file is kept and that a missing one is never created. Last,
// the mapping from language-file keys to the table's headers and words is tested directly.
const fs::path kSource = VORPANEL_SOURCE_DIR;
const fs::path kLangIni = kSource / "data" / "lang.ini";
const fs::path kDownload = kSource / "tests" / "data" / "captures" / "fst_download.txt";
const fs::path kWords = kSource / "tests" / "data" / "cli" / "fst_words.txt";

// EXPECT records a missing golden file by its path, then reads it anyway, so the byte comparison
// also fails.
std::string expected(const std::string& name) {
    const fs::path file = kSource / "tests" / "data" / "cli" / name;
    EXPECT_TRUE(fs::exists(file)) << file;
    return fileBytes(file);
}

using Result = test::ProgramResult;

class TableCommand : public ::testing::Test {
protected:
    fs::path path(const std::string& name) const { return dir_.path(name); }

    // Runs `program` with `args`, standard input from `input`; both outputs kept.
    Result runProgram(const fs::path& program, const std::vector<std::string>& args,
                      const fs::path& input = "/dev/null") const {
        // A program that cannot start is recorded as a nonfatal failure, and the result is still
        // returned.
        Result result = test::runProgram(program, args, input, dir_.path());
        if (!result.started) {
            ADD_FAILURE() << result.err;
        }
        return result;
    }

    Result run(const std::vector<std::string>& args, const fs::path& input = "/dev/null") const {
        return runProgram(VORPANEL_CLI, args, input);
    }

    // The command with the source tree's language file.
    Result table(std::vector<std::string> args, const fs::path& input = "/dev/null") const {
        // Example: {"--csv","-",F} becomes
        // {"table","--lang-file",<src>/data/lang.ini,"--csv","-",F}, with the language file ahead
        // of the caller's options.
        args.insert(args.begin(), {"table", "--lang-file", kLangIni.string()});
        return run(args, input);
    }

    test::TempDir dir_{"vorpanel-table"};
};

// ---- CSV bytes ----------------------------------------------------------------------------

struct CsvCase {
    // Used as the parameterised test's name, so it may hold only letters, digits and underscores.
    const char* name;
    fs::path capture;
    std::vector<std::string> options;
    const char* expectedFile;
};

// gtest prints a failing parameter as its name instead of dumping the struct.
void PrintTo(const CsvCase& c, std::ostream* os) {
    *os << c.name;
}

class TableCsv : public TableCommand, public ::testing::WithParamInterface<CsvCase> {};

TEST_P(TableCsv, WritesTheConsoleCsvOfTheCapture) {
    const CsvCase& c = GetParam();
    std::vector<std::string> args = c.options;
    args.insert(args.end(), {"--csv", path("out.csv").string(), c.capture.string()});
    const Result r = table(args);
    ASSERT_EQ(r.status, 0) << r.err;
    // A successful run writes nothing to standard error.
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(fileBytes(path("out.csv")), expected(c.expectedFile));
}

TEST_P(TableCsv, ReadsTheCaptureFromStandardInputAsFromAFile) {
    const CsvCase& c = GetParam();
    std::vector<std::string> args = c.options;
    args.insert(args.end(), {"--csv", path("out.csv").string(), "-"});
    // The capture is passed as standard input and "-" stands for it, so the same golden file must
    // result.
    const Result r = table(args, c.capture);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(fileBytes(path("out.csv")), expected(c.expectedFile));
}

// With no --lang the output is the Polish file, the same as --lang Polski. The last case puts
// --decimal-separator before --lang to show option order does not matter.
INSTANTIATE_TEST_SUITE_P(
    Captures, TableCsv,
    ::testing::Values(
        CsvCase{"DownloadPolishByDefault", kDownload, {}, "fst_download.polski.csv"},
        CsvCase{"DownloadPolish", kDownload, {"--lang", "Polski"}, "fst_download.polski.csv"},
        CsvCase{"DownloadSlovak", kDownload, {"--lang", "Slovensky"}, "fst_download.slovensky.csv"},
        CsvCase{"WordsPolishPoint",
                kWords,
                {"--lang", "Polski", "--decimal-separator", "."},
                "fst_words.polski.csv"},
        CsvCase{"WordsSlovakComma",
                kWords,
                {"--decimal-separator", ",", "--lang", "Slovensky"},
                "fst_words.slovensky.comma.csv"}),
    [](const ::testing::TestParamInfo<CsvCase>& info) { return std::string(info.param.name); });

TEST_F(TableCommand, DownloadWithoutTestsGivesTheHeaderAndOneEmptyRow) {
    // Zero tests still give the header and one row of seven empty quoted cells, with CRLF line
    // ends.
    putFile(path("empty.txt"), "Tests: 0 Protocol: P Alco-Sensor FST S/N: 5\nUnits: mg/L\n"
                               "I,S,I,S,D,T,F,D,T,F,S\nEND\nSUCCESS\nLOGOFF");
    const Result r = table({"--csv", path("out.csv").string(), path("empty.txt").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(fileBytes(path("out.csv")),
              "Numer seryjny,Protok\xF3\xB3,Numer testu,Wynik,Data i czas,Typ testu,Status "
              "testu\r\n\"\",\"\",\"\",\"\",\"\",\"\",\"\"\r\n");
}

TEST_F(TableCommand, ReplacesAnExistingOutputFile) {
    // The old file is longer than the new output, so equal bytes show it was replaced, not written
    // over in place.
    putFile(path("out.csv"), std::string(10000, 'x'));
    const Result r = table({"--csv", path("out.csv").string(), kDownload.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(fileBytes(path("out.csv")), expected("fst_download.polski.csv"));
}

TEST_F(TableCommand, CsvDashWritesTheTableToStandardOutput) {
    const Result r = table({"--csv", "-", kDownload.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, expected("fst_download.polski.csv"));
    // "-" means standard output, so no file named "-" appears.
    EXPECT_FALSE(fs::exists(path("-")));
}

TEST_F(TableCommand, CsvToDevStdoutOnAPipeIsWrittenIntoThePipe) {
    // /dev/stdout names the pipe here: it is written to, never replaced.
    const Result r = test::runShellCommand(
        "'" + std::string(VORPANEL_CLI) + "' table --lang-file '" + kLangIni.string() +
            "' --csv /dev/stdout '" + kDownload.string() + "' | cat",
        "/dev/null", dir_.path());
    // A POSIX shell takes a pipeline's status from its last command, cat. The byte check on r.out
    // is what shows the table went through the pipe.
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, expected("fst_download.polski.csv"));
}

TEST_F(TableCommand, ReadmeExampleRunsFromTheBuildTree) {
    // As the README gives it: no --lang-file, so the program finds lang.ini by itself.
    const Result r =
        run({"table", "--lang", "Polski", "--csv", path("tests.csv").string(), kDownload.string()});
    // The working directory is the temporary one, which holds no lang.ini, so the file cannot be
    // found there.
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(fileBytes(path("tests.csv")), expected("fst_download.polski.csv"));
}

// ---- workbook -----------------------------------------------------------------------------

struct XlsxCase {
    const char* name;
    fs::path capture;
    std::vector<std::string> options;
};

void PrintTo(const XlsxCase& c, std::ostream* os) {
    *os << c.name;
}

class TableXlsx : public TableCommand, public ::testing::WithParamInterface<XlsxCase> {};

// Numbers and dates are cells a spreadsheet computes with, and LibreOffice shows each cell as
// the CSV holds it.
TEST_P(TableXlsx, WorkbookHoldsTheRowsOfTheCsv) {
#ifndef VORPANEL_OPENPYXL_PYTHON
    // Without the Python interpreter the test fails rather than skips.
    FAIL() << "no python3 with openpyxl was found when the build was configured";
#else
    const XlsxCase& c = GetParam();
    std::vector<std::string> args = c.options;
    // The CSV and the workbook come from the same options and capture, so the script can compare
    // them cell by cell. The test passes when the script exits 0.
    args.insert(args.end(), {"--csv", path("out.csv").string(), c.capture.string()});
    Result r = table(args);
    ASSERT_EQ(r.status, 0) << r.err;
    args = c.options;
    args.insert(args.end(), {"--xlsx", path("out.xlsx").string(), c.capture.string()});
    r = table(args);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_TRUE(fs::exists(path("out.xlsx")));

    r = runProgram(VORPANEL_OPENPYXL_PYTHON,
                   {(kSource / "tests" / "support" / "workbook_judge.py").string(),
                    path("out.xlsx").string(), path("out.csv").string()});
    EXPECT_EQ(r.status, 0) << r.err;
#endif
}

// The first language name is split into two literals because a hex escape keeps taking hex digits,
// and 'e' is one.
INSTANTIATE_TEST_SUITE_P(
    Captures, TableXlsx,
    ::testing::Values(XlsxCase{"DownloadPolish", kDownload, {}},
                      XlsxCase{"DownloadSlovak", kDownload, {"--lang", "Slovensky"}},
                      XlsxCase{"WordsCzechComma",
                               kWords,
                               {"--lang",
                                "\xC4\x8C"
                                "esky",
                                "--decimal-separator", ","}},
                      XlsxCase{"WordsEnglish", kWords, {"--lang", "English"}}),
    [](const ::testing::TestParamInfo<XlsxCase>& info) { return std::string(info.param.name); });

#ifdef VORPANEL_OPENPYXL_PYTHON
// A Polish workbook is judged against the Slovak CSV. The script must exit 1 and name cell A1 both
// in the header check and in the LibreOffice check.
TEST_F(TableCommand, WorkbookComparisonSeesADifferentCell) {
    Result r = table({"--xlsx", path("out.xlsx").string(), kDownload.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    r = runProgram(VORPANEL_OPENPYXL_PYTHON,
                   {(kSource / "tests" / "support" / "workbook_judge.py").string(),
                    path("out.xlsx").string(),
                    (kSource / "tests" / "data" / "cli" / "fst_download.slovensky.csv").string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("A1: header 'Numer seryjny'"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("A1: LibreOffice shows 'Numer seryjny'"), std::string::npos) << r.err;
}
#endif

// ---- language file ------------------------------------------------------------------------

// A copy of the program in a prefix of its own, as an installation lays it out.
class InstalledTable : public TableCommand {
protected:
    // The binary is copied to <dir>/bin with owner read, write and execute permissions. The prefix
    // holds no lang.ini until a test puts one there.
    void SetUp() override {
        TableCommand::SetUp();
        fs::create_directories(path("bin"));
        fs::copy_file(VORPANEL_CLI, path("bin") / "vorpanel-cli");
        fs::permissions(path("bin") / "vorpanel-cli", fs::perms::owner_all);
    }
    Result runInstalled(const std::vector<std::string>& args) const {
        return runProgram(path("bin") / "vorpanel-cli", args);
    }
};

TEST_F(InstalledTable, FindsTheLanguageFileInTheInstalledDataFolder) {
    // share/vorpanel sits under the prefix that holds bin, which is where an installed program
    // finds its data.
    fs::create_directories(path("share") / "vorpanel");
    fs::copy_file(kLangIni, path("share") / "vorpanel" / "lang.ini");
    const Result r = runInstalled(
        {"table", "--lang", "Slovensky", "--csv", path("out.csv").string(), kDownload.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(fileBytes(path("out.csv")), expected("fst_download.slovensky.csv"));
}

TEST_F(InstalledTable, PrefersTheLanguageFileBesideTheProgram) {
    fs::create_directories(path("share") / "vorpanel");
    fs::copy_file(kLangIni, path("share") / "vorpanel" / "lang.ini");
    // This file has a Polski section with only keys 43 and 64. With no --lang the Polish texts
    // come from it, not from the copy under share.
    putFile(path("bin") / "lang.ini", "[Polski]\n43=Nr\n64=Badanie\n");
    const Result r = runInstalled({"table", "--csv", path("out.csv").string(), kWords.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string csv = fileBytes(path("out.csv"));
    // Key 43 gives the first header, and the other six headers are empty because their keys are
    // missing.
    EXPECT_EQ(csv.substr(0, csv.find("\r\n")), "Nr,\"\",\"\",\"\",\"\",\"\",\"\"");
    EXPECT_NE(csv.find(",Badanie,Operator Abort\r\n"), std::string::npos) << csv;
}

TEST_F(InstalledTable, WithoutALanguageFileFailsAndWritesNothing) {
    // With no lang.ini beside the program or under share, the run fails with status 1, the message
    // names lang.ini, and no output is created.
    const Result r = runInstalled({"table", "--csv", path("out.csv").string(), kDownload.string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("lang.ini"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(path("out.csv")));
}

// ---- failures -----------------------------------------------------------------------------

struct FailureCase {
    const char* name;
    std::string capture; // bytes of the capture file
    // When empty, the options are "--csv out.csv capture.txt". Otherwise "OUT" and "CAPTURE" are
    // replaced with those two paths.
    std::vector<std::string> options;
    int status;
    std::string message; // part of the error output (UTF-8)
};

// The header declares two tests, so a capture that ends or breaks early does not match it.
const std::string kHeader = "\nTests: 2 Protocol: P Alco-Sensor FST S/N: 1\nUnits: mg/L\n";
// Eleven cells, one for each type in the column-type line I,S,I,S,D,T,F,D,T,F,S.
const std::string kGoodRecord = "1,Subject,0,Completed,,,,01/02/2010,10:00,0.1,\n";

void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

class TableFailure : public TableCommand, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(TableFailure, ExitsWithItsStatusAndLeavesTheOutputAlone) {
    const FailureCase& c = GetParam();
    putFile(path("capture.txt"), c.capture);
    // The output name is filled with "old" first, so any write or replacement of it would show.
    putFile(path("out.csv"), "old");
    std::vector<std::string> args = c.options;
    if (args.empty()) {
        args = {"--csv", path("out.csv").string(), path("capture.txt").string()};
    }
    for (std::string& arg : args) {
        if (arg == "OUT") {
            arg = path("out.csv").string();
        } else if (arg == "CAPTURE") {
            arg = path("capture.txt").string();
        }
    }
    const Result r = table(args);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    // Only usage errors must print the usage line.
    if (c.status == 2) {
        EXPECT_NE(r.err.find("usage: vorpanel-cli table"), std::string::npos) << r.err;
    }
    EXPECT_EQ(fileBytes(path("out.csv")), "old");
    EXPECT_EQ(r.out, "");
    // Only the capture, the output and the files named stdout and stderr may be in the directory;
    // any other name is a leftover file.
    for (const auto& entry : fs::directory_iterator(dir_.path())) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "capture.txt" || name == "out.csv" || name == "stdout" ||
                    name == "stderr")
            << "left behind: " << name;
    }
    // Without a file there before, nothing is made under the output name.
    fs::remove(path("out.csv"));
    // The second run repeats the first one with no file at the output name, to show a failing run
    // never creates it.
    const Result again = table(args);
    EXPECT_EQ(again.status, c.status) << again.err;
    EXPECT_FALSE(fs::exists(path("out.csv")));
}

// Status 1 covers refused input: types outside the grammar, a LOGON where LOGOFF should end a
// download, even after two good records, a capture cut inside a record or before LOGOFF, a missing
// file, and text with no download. Status 2 covers command-line errors, including an unknown
// language, where the spelling of a name is case-sensitive.
INSTANTIATE_TEST_SUITE_P(
    Cases, TableFailure,
    ::testing::Values(
        FailureCase{"ColumnTypesOutOfGrammar",
                    kHeader + "I,S,Q\n" + kGoodRecord + "END\nSUCCESS\nLOGOFF",
                    {},
                    1,
                    "B\xC5\x81\xC4\x84"
                    "D: Dane wej\xC5\x9B"
                    "ciowe niezgodne z definicjami parsera! Kod rozszerzony: 45"},
        FailureCase{"ErrorAfterGoodRecords",
                    kHeader + "I,S,I,S,D,T,F,D,T,F,S\n" + kGoodRecord + kGoodRecord +
                        "END\nSUCCESS\nLOGON",
                    {},
                    1,
                    "Kod rozszerzony: 300"},
        FailureCase{"CaptureCutInsideARecord",
                    kHeader + "I,S,I,S,D,T,F,D,T,F,S\n" + kGoodRecord + "2,Subject,0,Comp",
                    {},
                    1,
                    "ends inside a download"},
        FailureCase{"CaptureCutBeforeLogoff",
                    kHeader + "I,S,I,S,D,T,F,D,T,F,S\n" + kGoodRecord + "END\nSUCCESS\n",
                    {},
                    1,
                    "ends inside a download"},
        FailureCase{
            "MissingCapture", "", {"--csv", "OUT", "no-such-capture.txt"}, 1, "cannot open"},
        FailureCase{"EmptyCapture", "", {}, 1, "no complete FST download"},
        FailureCase{"TextFile",
                    "Wynik: 0.00 mg/L\r\nNo download here.\r\n",
                    {},
                    1,
                    "no complete FST download"},
        FailureCase{"FirstFiveBytesOfADownload",
                    fileBytes(kDownload).substr(0, 5),
                    {},
                    1,
                    "no complete FST download"},
        FailureCase{
            "XlsxToStandardOutput", "", {"--xlsx", "-", "CAPTURE"}, 2, "--xlsx needs a file name"},
        FailureCase{"NoArguments", "", {"--lang", "Polski"}, 2, "FILE"},
        FailureCase{"NoOutput", "", {"CAPTURE"}, 2, "--csv OUT or --xlsx OUT"},
        FailureCase{
            "TwoOutputs", "", {"--csv", "OUT", "--xlsx", "OUT", "CAPTURE"}, 2, "one output"},
        FailureCase{"TwoCaptures", "", {"--csv", "OUT", "CAPTURE", "CAPTURE"}, 2, "unexpected"},
        FailureCase{"UnknownOption", "", {"--csv", "OUT", "--sheet", "CAPTURE"}, 2, "--sheet"},
        FailureCase{"OptionWithoutValue", "", {"CAPTURE", "--csv"}, 2, "--csv needs a value"},
        FailureCase{"BadDecimalSeparator",
                    "",
                    {"--decimal-separator", ";", "--csv", "OUT", "CAPTURE"},
                    2,
                    "--decimal-separator"},
        FailureCase{"LanguageNotInTheFile",
                    "",
                    {"--lang", "Klingon", "--csv", "OUT", "CAPTURE"},
                    2,
                    "languages: Polski, \xC4\x8C"
                    "esky, Slovensky, English"},
        FailureCase{"LanguageNameCaseMatters",
                    "",
                    {"--lang", "polski", "--csv", "OUT", "CAPTURE"},
                    2,
                    "'polski'"}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

TEST_F(TableCommand, OutputFolderThatDoesNotExistFailsAndCreatesNothing) {
    // A missing parent folder fails with status 1, and the folder is not created.
    const Result r = table({"--xlsx", path("missing/out.xlsx").string(), kDownload.string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(fs::exists(path("missing")));
}

// ---- the table's words from the language file -----------------------------------------------

TEST(FstLanguage, HeaderTargetsNameTheirColumn) {
    struct Case {
        const char* target;
        std::optional<std::size_t> column;
    };
    // Only "Grid.Columns[N].Header" with N from 0 to 6 names a column. N of 7 or 10, a non-digit,
    // another suffix, other text and the empty string all give no column.
    const Case cases[] = {
        {"Grid.Columns[0].Header", 0},
        {"Grid.Columns[6].Header", 6},
        {"Grid.Columns[7].Header", {}},
        {"Grid.Columns[x].Header", {}},
        {"Grid.Columns[1].Hint", {}},
        {"Grid.Columns[10].Header", {}},
        {"PassiveText", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fstHeaderColumn(c.target), c.column) << c.target;
    }
}

TEST(FstLanguage, TakesHeadersAndWordsFromTheirNumbers) {
    LanguageTexts texts;
    // Keys 43 to 49 fill the seven headers, and keys 63 to 69 fill the seven words. Key 50 lies
    // between the two ranges and must not be used for anything.
    for (int n = 43; n <= 49; ++n) {
        texts.add(std::to_string(n), "h" + std::to_string(n));
    }
    for (int n = 63; n <= 69; ++n) {
        texts.add(std::to_string(n), "w" + std::to_string(n));
    }
    texts.add("50", "not a header");
    const FstTexts t = fstLanguageTexts(texts);
    for (std::size_t c = 0; c < kFstColumnCount; ++c) {
        // Header c comes from key 43 + c; for example c = 2 gives "h45".
        EXPECT_EQ(t.headers[c], "h" + std::to_string(43 + c));
    }
    EXPECT_EQ(t.passive, "w63");
    EXPECT_EQ(t.subject, "w64");
    EXPECT_EQ(t.roadBlock, "w65");
    EXPECT_EQ(t.calibration, "w66");
    EXPECT_EQ(t.accuracyCheck, "w67");
    EXPECT_EQ(t.criteriaMet, "w68");
    EXPECT_EQ(t.operatorAbort, "w69");
}

TEST(FstLanguage, MissingNumbersGiveEmptyTexts) {
    LanguageTexts texts;
    // Only key 44 is present, so headers[1] is set and every other text is empty rather than an
    // error.
    texts.add("44", "Protocol");
    const FstTexts t = fstLanguageTexts(texts);
    EXPECT_EQ(t.headers[0], "");
    EXPECT_EQ(t.headers[1], "Protocol");
    EXPECT_EQ(t.passive, "");
    EXPECT_EQ(t.operatorAbort, "");
}

} // namespace
} // namespace vorpanel
