// vorpanel-cli archive run as a program: import (new and already archived, a parser error
// keeping what came before), list as the records command names the fields, with each
// filter, export as the table command writes the same tests, and the exit statuses.

#include "sim/fst_download.h"
#include "sim/iv_printout.h"
#include "support/files.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace vorpanel {
namespace {

namespace fs = std::filesystem;
using test::fileBytes;
using test::putFile;
using Result = test::ProgramResult;

const fs::path kSource = VORPANEL_SOURCE_DIR;
const fs::path kLangIni = kSource / "data" / "lang.ini";
const fs::path kCaptures = kSource / "tests" / "data" / "captures";

// Splits on '\n' and drops one trailing '\r' per line, so CRLF output from the table command and
// LF output compare alike. A last line without a newline is kept, and an empty text gives no
// lines.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(line);
    }
    return lines;
}

// The first `n` cells of a CSV line (a quoted cell may hold commas).
std::string firstCells(const std::string& line, int n) {
    // The flag flips on every double quote, so a doubled quote inside a quoted cell flips it twice
    // and leaves it unchanged. Each unquoted comma counts n down, and at zero the text before that
    // comma is returned. Example: firstCells("a,\"b,c\",d", 2) skips the quoted comma and returns
    // "a,\"b,c\"".
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"') {
            quoted = !quoted;
        } else if (line[i] == ',' && !quoted && --n == 0) {
            return line.substr(0, i);
        }
    }
    // A line with n cells or fewer comes back whole. The export test relies on this to notice a
    // line with no extra archive columns.
    return line;
}

class ArchiveCommand : public ::testing::Test {
protected:
    fs::path path(const std::string& name) const { return dir_.path(name); }
    std::string db() const { return path("archive.sqlite").string(); }

    // Standard input defaults to /dev/null, so the program never waits on a terminal. If the
    // program fails to start, a nonfatal failure is recorded and the result is still returned, so
    // the caller's status check fails as well.
    Result run(const std::vector<std::string>& args, const fs::path& input = "/dev/null") const {
        Result result = test::runProgram(VORPANEL_CLI, args, input, dir_.path());
        if (!result.started) {
            ADD_FAILURE() << result.err;
        }
        return result;
    }
    // Example: {"import","--grammar","fst",F} becomes
    // {"archive","import","--db",<dir>/archive.sqlite,"--grammar","fst",F}. The --db pair is
    // inserted at position 1 before "archive" is prepended; doing it the other way round would put
    // --db ahead of the subcommand. args must hold at least the subcommand.
    Result archive(std::vector<std::string> args, const fs::path& input = "/dev/null") const {
        args.insert(args.begin() + 1, {"--db", db()});
        args.insert(args.begin(), "archive");
        return run(args, input);
    }
    std::vector<std::string> list(std::vector<std::string> filters = {}) const {
        filters.insert(filters.begin(), "list");
        const Result r = archive(filters);
        // EXPECT rather than ASSERT, so the lines are still returned and the caller's count or
        // order check also runs.
        EXPECT_EQ(r.status, 0) << r.err;
        return linesOf(r.out);
    }

    test::TempDir dir_{"vorpanel-archive-cli"};
};

// The same 40-test download is imported first from a file and then through "-" on standard input.
// The second import reports all 40 as already archived, so duplicates are recognised whatever the
// source.
TEST_F(ArchiveCommand, ImportStoresEachTestOnceAndCountsTheRest) {
    putFile(path("fst.txt"), sim::fstDownloadText(40, 3));
    Result r = archive({"import", "--grammar", "fst", path("fst.txt").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "40 new, 0 already archived\n");
    // From standard input, the same download again.
    r = archive({"import", "--grammar", "fst", "-"}, path("fst.txt"));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "0 new, 40 already archived\n");
    // Still 40 after both imports: the second import added no rows.
    EXPECT_EQ(list().size(), 40u);

    // Five tests in memory-list form plus one single test give the 6 new iv tests. The grammar
    // filter then keeps them apart from the 40 fst tests.
    putFile(path("iv.txt"), sim::ivPrintoutText(sim::IvForm::MemoryList, 5, 4) +
                                sim::ivPrintoutText(sim::IvForm::SingleTest, 1, 4));
    r = archive({"import", "--grammar", "iv", path("iv.txt").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "6 new, 0 already archived\n");
    EXPECT_EQ(list({"--grammar", "iv"}).size(), 6u);
    EXPECT_EQ(list({"--grammar", "fst"}).size(), 40u);
}

// Expects a partial import: the records before the unreadable one are stored, the summary counts
// them, and the status is still 1 with a message on standard error.
TEST_F(ArchiveCommand, ParserErrorKeepsTheTestsBeforeItAndFails) {
    const std::string download = sim::fstDownloadText(10, 2);
    // The fourth record line gets a number column longer than any number.
    std::vector<std::string> lines = linesOf(download);
    // The column-type line is found first, because the record to break is counted from it. ASSERT
    // stops the test if it is absent, since columns + 4 would then point past the end.
    const auto columns = std::find(lines.begin(), lines.end(), "I,S,I,S,D,T,F,D,T,F,S");
    ASSERT_NE(columns, lines.end());
    std::string broken;
    for (auto it = lines.begin(); it != lines.end(); ++it) {
        // Every line is copied unchanged except the fourth after the column-type line, whose third
        // cell becomes 40 sevens.
        broken +=
            (it == columns + 4 ? std::string("4,Subject,") + std::string(40, '7') + ",x" : *it) +
            "\n";
    }
    putFile(path("broken.txt"), broken);
    const Result r = archive({"import", "--grammar", "fst", path("broken.txt").string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "3 new, 0 already archived\n");
    EXPECT_NE(r.err, "");
    // The three earlier tests remain in the database after the failed run.
    EXPECT_EQ(list().size(), 3u);
}

TEST_F(ArchiveCommand, ListNamesTheFieldsAsTheRecordsCommandDoes) {
    const fs::path capture = kCaptures / "fst_download.txt";
    ASSERT_EQ(archive({"import", "--grammar", "fst", capture.string()}).status, 0);
    const Result records = run({"records", "--grammar", "fst", capture.string()});
    ASSERT_EQ(records.status, 0) << records.err;
    std::vector<std::string> expected;
    // Each records line starting with {"event":"record", keeps only its fields, with "{" put back
    // in front and the closing brace dropped. Example: {"event":"record","a":1} becomes {"a":1,
    // which is the prefix a list line should have before its own ,"serial": fields.
    for (std::string line : linesOf(records.out)) {
        const std::string event = "{\"event\":\"record\",";
        if (line.rfind(event, 0) == 0) {
            expected.push_back("{" + line.substr(event.size(), line.size() - event.size() - 1));
        }
    }
    ASSERT_EQ(expected.size(), 3u);
    std::vector<std::string> listed;
    for (const std::string& line : list()) {
        // The archive's own fields start at ,"serial":. Everything before it must equal the
        // record's fields, and download and archived_at must follow it, with archived_at starting
        // "20".
        const auto archive = line.find(",\"serial\":");
        ASSERT_NE(archive, std::string::npos) << line;
        EXPECT_NE(line.find(",\"download\":\"", archive), std::string::npos) << line;
        EXPECT_NE(line.find(",\"archived_at\":\"20", archive), std::string::npos) << line;
        EXPECT_NE(line.find("\"serial\":12345"), std::string::npos) << line;
        listed.push_back(line.substr(0, archive));
    }
    // Both sides are sorted because list gives the oldest first while records gives the order of
    // the capture.
    std::sort(expected.begin(), expected.end());
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, expected);
}

TEST_F(ArchiveCommand, ListsWithEachFilterOldestFirst) {
    // Two instruments; the generator's dates run forward with the test numbers.
    sim::FstDownload a = sim::generateFstDownload(6, 1);
    a.serialNumber = 111;
    for (std::size_t i = 0; i < a.tests.size(); ++i) {
        // Tests of a fall on 1 to 6 March 2024, each at 10:00. b's first test at 12:00 on 2 March
        // falls between a's second and third.
        a.tests[i].time = {2024, 3, static_cast<int>(1 + i), 10, 0, 0};
    }
    sim::FstDownload b = sim::generateFstDownload(2, 2);
    b.serialNumber = 222;
    b.tests[0].time = {2024, 3, 2, 12, 0, 0};
    b.tests[1].time = {2025, 1, 1, 0, 0, 0};
    putFile(path("a.txt"), sim::formatFstDownload(a));
    putFile(path("b.txt"), sim::formatFstDownload(b));
    // b is imported before a, so the oldest-first order must come from the test times, not from
    // the import order.
    ASSERT_EQ(archive({"import", "--grammar", "fst", path("b.txt").string()}).status, 0);
    ASSERT_EQ(archive({"import", "--grammar", "fst", path("a.txt").string()}).status, 0);

    // Any line without serial 111 counts as "b".
    auto serialsOf = [](const std::vector<std::string>& lines) {
        std::string out;
        for (const std::string& line : lines) {
            out += line.find("\"serial\":111") != std::string::npos ? "a" : "b";
        }
        return out;
    };
    struct Case {
        std::vector<std::string> filters;
        const char* expected;
    };
    // Traces, oldest first: a 03-01, a 03-02 10:00, b 03-02 12:00, a 03-03 to 03-06, b 2025 gives
    // "aabaaaab". A date-only --to includes the whole day, so b at 12:00 counts. The bounds are
    // inclusive: a at exactly 03-04 10:00 is in "baa".
    const Case cases[] = {
        {{}, "aabaaaab"},
        {{"--serial", "222"}, "bb"},
        {{"--from", "2024-03-02"}, "abaaaab"},
        {{"--to", "2024-03-02"}, "aab"},
        {{"--from", "2024-03-02T11:00", "--to", "2024-03-04 10:00:00"}, "baa"},
        {{"--serial", "111", "--from", "2024-03-05"}, "aa"},
        {{"--grammar", "iv"}, ""},
    };
    for (const Case& c : cases) {
        std::string name;
        for (const std::string& f : c.filters) {
            name += f + " ";
        }
        // The joined filters name the failing case in the message.
        EXPECT_EQ(serialsOf(list(c.filters)), c.expected) << name;
    }
}

TEST_F(ArchiveCommand, ExportWritesTheTableTheTableCommandWritesForTheSameTests) {
    const fs::path capture = kCaptures / "fst_download.txt";
    ASSERT_EQ(archive({"import", "--grammar", "fst", capture.string()}).status, 0);
    // Exporting in both languages must match the table command exactly, so the archive uses the
    // same words and number formatting.
    for (const char* language : {"Polski", "Slovensky"}) {
        const Result table = run({"table", "--lang-file", kLangIni.string(), "--lang", language,
                                  "--csv", "-", capture.string()});
        ASSERT_EQ(table.status, 0) << table.err;
        const Result exported =
            archive({"export", "--lang-file", kLangIni.string(), "--lang", language, "--csv", "-"});
        ASSERT_EQ(exported.status, 0) << exported.err;
        // Same header, same rows (the archive lists oldest first, the table as received) in
        // the table's seven columns; the archive page's five more follow.
        std::vector<std::string> want = linesOf(table.out);
        std::vector<std::string> got = linesOf(exported.out);
        ASSERT_FALSE(got.empty());
        // Every exported line must have more than seven cells. It is then cut to the table's seven
        // for the comparison.
        for (std::string& line : got) {
            EXPECT_NE(firstCells(line, 7), line) << "the archive's columns are missing";
            line = firstCells(line, 7);
        }
        // The header is compared before sorting. Sorting only from the second line keeps the
        // header in place while the rows are compared as sets.
        EXPECT_EQ(got[0], want[0]);
        std::sort(want.begin() + 1, want.end());
        std::sort(got.begin() + 1, got.end());
        EXPECT_EQ(got, want) << language;
    }
    // An xlsx file is a zip archive, which starts with the bytes "PK". The --serial filter uses
    // the capture's serial 12345.
    const Result xlsx = archive({"export", "--lang-file", kLangIni.string(), "--serial", "12345",
                                 "--xlsx", path("out.xlsx").string()});
    ASSERT_EQ(xlsx.status, 0) << xlsx.err;
    EXPECT_EQ(fileBytes(path("out.xlsx")).substr(0, 2), "PK");
}

// Usage errors give 2 and must mention "usage" on standard error. A missing input file or a file
// that is not a database gives 1. Listing with only --db gives 0.
TEST_F(ArchiveCommand, ExitStatuses) {
    struct Case {
        std::vector<std::string> args;
        int status;
    };
    // 4096 bytes of 'x' stand in place of a database file, to get status 1 from list.
    putFile(path("not-a-database"), std::string(4096, 'x'));
    const Case cases[] = {
        {{"archive"}, 2},
        {{"archive", "compact"}, 2},
        {{"archive", "import", path("x").string()}, 2},
        {{"archive", "import", "--grammar", "xml", "-"}, 2},
        {{"archive", "import", "--grammar", "fst"}, 2},
        {{"archive", "list", "--from", "5.3.2024"}, 2},
        {{"archive", "list", "--serial", "abc"}, 2},
        {{"archive", "list", "--csv", "x"}, 2},
        {{"archive", "list", "--result", "maybe"}, 2},
        {{"archive", "list", "--at-least", "0,5"}, 2},
        {{"archive", "list", "--decimal-separator", ","}, 2},
        {{"archive", "export", "--csv", "-", "--decimal-separator", ";"}, 2},
        {{"archive", "export", "--db", db()}, 2},
        {{"archive", "export", "--xlsx", "-"}, 2},
        {{"archive", "import", "--db", db(), "--grammar", "fst", path("missing").string()}, 1},
        {{"archive", "list", "--db", path("not-a-database").string()}, 1},
        {{"archive", "list", "--db", db()}, 0},
    };
    for (const Case& c : cases) {
        std::string name;
        for (const std::string& a : c.args) {
            name += a + " ";
        }
        // run is called directly rather than archive, so --db appears only where a case supplies
        // it.
        const Result r = run(c.args);
        EXPECT_EQ(r.status, c.status) << name << "\n" << r.err;
        if (c.status == 2) {
            EXPECT_NE(r.err.find("usage"), std::string::npos) << name;
        }
    }
}

} // namespace
} // namespace vorpanel
