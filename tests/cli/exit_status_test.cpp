// vorpanel-cli's exit statuses, the same for every command: 2 for a wrong command line
// (with the usage on standard error), 1 for input that is refused or cannot be read.

#include "support/run_program.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorpanel {
namespace {

// Runs vorpanel-cli once per case in a temporary directory with standard input from /dev/null,
// across the top-level command, records, table and zdf. Each case pairs an argument list with the
// exit status expected and a piece of standard error: a usage or unknown-command line for status
// 2, and the text of a failed open or decode for status 1. For every case standard output must
// stay empty, so error reports go only to standard error. ASSERT stops the whole test at the first
// run that could not start, while EXPECT lets later cases run after a wrong status or message.
struct StatusCase {
    std::vector<std::string> args;
    int status;
    std::string message; // part of standard error
};

TEST(CliExitStatus, UsageErrorsGiveTwoAndRefusedInputOne) {
    const std::string capture = VORPANEL_SOURCE_DIR "/tests/data/captures/fst_download.txt";
    const std::string langFile = VORPANEL_SOURCE_DIR "/data/lang.ini";
    const StatusCase cases[] = {
        {{}, 2, "usage: vorpanel-cli COMMAND"},
        {{"bogus"}, 2, "unknown command 'bogus'"},
        {{"records"}, 2, "usage: vorpanel-cli records"},
        {{"records", "--grammar", "xyz"}, 2, "usage: vorpanel-cli records"},
        {{"records", "--grammar", "fst", "--chunk", "0"}, 2, "usage: vorpanel-cli records"},
        {{"records", "--grammar", "fst", "a", "b"}, 2, "usage: vorpanel-cli records"},
        {{"table"}, 2, "usage: vorpanel-cli table"},
        {{"table", "--csv", "out.csv"}, 2, "usage: vorpanel-cli table"},
        {{"table", "--xlsx", "-", capture}, 2, "usage: vorpanel-cli table"},
        {{"zdf"}, 2, "usage: vorpanel-cli zdf"},
        {{"zdf", "decode"}, 2, "usage: vorpanel-cli zdf"},
        {{"zdf", "encode", "--bogus"}, 2, "usage: vorpanel-cli zdf"},
        {{"records", "--grammar", "fst", "/nonexistent/capture"}, 1, "cannot open"},
        {{"table", "--lang-file", langFile, "--csv", "-", "/nonexistent/capture"},
         1,
         "cannot open"},
        {{"zdf", "decode", "/nonexistent/file.zdf"}, 1, "Nieprawid"},
    };
    test::TempDir dir("vorpanel-cli-status");
    for (const StatusCase& c : cases) {
        std::string shown;
        for (const std::string& arg : c.args) {
            shown += " " + arg;
        }
        const auto r = test::runProgram(VORPANEL_CLI, c.args, "/dev/null", dir.path());
        ASSERT_TRUE(r.started) << r.err;
        EXPECT_EQ(r.status, c.status) << shown << ": " << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << shown << ": " << r.err;
        EXPECT_EQ(r.out, "") << shown;
    }
}

} // namespace
} // namespace vorpanel
