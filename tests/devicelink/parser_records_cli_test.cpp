// vorpanel-cli records: the captures through the command, in chunks, from a file and
// from standard input; errors and bad arguments.

#include "parser_support.h"
#include "support/files.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace vorpanel {
namespace {

#ifdef VORPANEL_CLI

// Fixture that runs the built command in a temporary folder; run() reads the command's standard
// output back from the "stdout" file in that folder.
class RecordsCommand : public ::testing::Test {
protected:
    std::string path(const std::string& name) const { return dir_.path(name).string(); }

    // Runs vorpanel-cli with args (quoted for the shell); returns the exit status.
    int run(const std::string& args, const std::string& input = "/dev/null") {
        // The program path is single-quoted here; the arguments must already be quoted by the
        // caller.
        const auto result = test::runShellCommand("'" + std::string(VORPANEL_CLI) + "' " + args,
                                                  input, dir_.path());
        out_ = test::readLines(dir_.path("stdout").string());
        err_ = result.err;
        return result.status;
    }
    void put(const std::string& name, const std::string& bytes) {
        test::putFile(path(name), bytes);
    }

    test::TempDir dir_{"vorpanel-records"};
    std::vector<std::string> out_;
    std::string err_;
};

TEST_F(RecordsCommand, CapturesInAnyChunkingGiveTheWrittenRecords) {
    struct Case {
        const char* name;
        const char* grammar;
    };
    const Case cases[] = {{"fst_download", "fst"},       {"iv_single_test", "iv"},
                          {"iv_memory_list", "iv"},      {"iv_results_list", "iv"},
                          {"iv_calibration_list", "iv"}, {"iv_single_blank_error", "iv"}};
    for (const Case& c : cases) {
        const std::string capture = test::capturePath(std::string(c.name) + ".txt");
        const auto expected = test::readLines(test::capturePath(std::string(c.name) + ".jsonl"));
        // No option (the default), 1, 13, and 65535, the largest chunk the command accepts (65536
        // is refused below).
        for (const std::string chunk : {"", " --chunk 1", " --chunk 13", " --chunk 65535"}) {
            EXPECT_EQ(
                run(std::string("records --grammar ") + c.grammar + chunk + " '" + capture + "'"),
                0)
                << c.name << chunk << err_;
            EXPECT_EQ(out_, expected) << c.name << chunk;
        }
        // "-" reads standard input, which here is the capture file itself, fed 3 bytes at a time.
        EXPECT_EQ(run(std::string("records --chunk 3 --grammar ") + c.grammar + " -", capture), 0);
        EXPECT_EQ(out_, expected) << c.name << " from standard input";
    }
}

TEST_F(RecordsCommand, MouthpieceAndError) {
    // Per the expected output, this input gives a mouthpiece event, then error 30 with ext 45
    // where the column line breaks off; a parser error gives exit status 1, after the events
    // already written.
    put("in", "\x18\nTests: 1 Protocol: P Alco-Sensor FST S/N: 1\nx\nI,S,X");
    EXPECT_EQ(run("records --grammar fst '" + path("in") + "'"), 1);
    ASSERT_EQ(out_.size(), 2u);
    EXPECT_EQ(out_[0], R"({"event":"mouthpiece"})");
    EXPECT_EQ(out_[1], R"({"event":"error","code":30,"ext":45,"message":"BŁĄD: Dane wejściowe )"
                       R"(niezgodne z definicjami parsera! Kod rozszerzony: 45"})");
}

// With the default input /dev/null, the command writes nothing and exits 0.
TEST_F(RecordsCommand, EmptyInputIsNoRecord) {
    EXPECT_EQ(run("records --grammar iv"), 0);
    EXPECT_TRUE(out_.empty());
}

// Each of these exits with 2, writes nothing on standard output and prints the usage text: a
// missing or unknown grammar, a chunk of 0, of 65536, missing, or with trailing characters, two
// files, or an unknown option.
TEST_F(RecordsCommand, BadArgumentsAreRefused) {
    for (const char* args : {"records", "records --grammar xyz", "records --grammar fst --chunk 0",
                             "records --grammar fst --chunk 65536", "records --grammar fst --chunk",
                             "records --grammar fst --chunk 5x", "records --grammar iv a b",
                             "records --grammar iv --verbose"}) {
        EXPECT_EQ(run(args), 2) << args;
        EXPECT_TRUE(out_.empty()) << args;
        EXPECT_NE(err_.find("usage: vorpanel-cli records"), std::string::npos)
            << args << ": " << err_;
    }
    // A capture that cannot be read is refused input, not a usage error.
    EXPECT_EQ(run("records --grammar iv /nonexistent/capture"), 1);
    // A capture that cannot be read gives no records, and the error text names the records
    // command.
    EXPECT_TRUE(out_.empty());
    EXPECT_NE(err_.find("records"), std::string::npos) << err_;
}

// VORPANEL_TRACE names where the command's chunks and parser results go; the records on
// standard output stay as they are.
TEST_F(RecordsCommand, TraceGoesToItsFileOrStandardErrorBesideTheRecords) {
    // The same fixed chunk of 100 is used for both traced runs, so the trace must hold a "chunk of
    // 100 bytes" line.
    const std::string capture = test::capturePath("fst_download.txt");
    const auto expected = test::readLines(test::capturePath("fst_download.jsonl"));
    const std::string records = "records --grammar fst --chunk 100 '" + capture + "'";
    const std::string trace = path("trace.log");
    // Without the variable, no trace file is created and standard error stays empty.
    EXPECT_EQ(run("records --grammar fst '" + capture + "'"), 0); // off: nothing anywhere
    EXPECT_FALSE(std::filesystem::exists(trace));
    EXPECT_EQ(err_, "");

    // The variable is set for this one command as a shell prefix, which run() does not do, so
    // runShellCommand is called directly here.
    const auto traced = test::runShellCommand("VORPANEL_TRACE='" + trace + "' '" +
                                                  std::string(VORPANEL_CLI) + "' " + records,
                                              "/dev/null", dir_.path());
    EXPECT_EQ(traced.status, 0) << traced.err;
    // Tracing to a file leaves standard output unchanged: the records must still match the
    // expected file line for line.
    EXPECT_EQ(test::readLines(dir_.path("stdout").string()), expected);
    const std::string lines = test::fileBytes(trace);
    EXPECT_NE(lines.find("] parser: chunk of 100 bytes: "), std::string::npos) << lines;
    EXPECT_NE(lines.find("] parser: result 10 (record)\n"), std::string::npos) << lines;
    EXPECT_NE(lines.find("] parser: result 80 (end of transmission)\n"), std::string::npos);
    // The program name in the trace prefix is vorpanel-cli, with its process id in the brackets.
    EXPECT_NE(lines.find(" vorpanel-cli["), std::string::npos);

    const auto toStandardError =
        test::runShellCommand("VORPANEL_TRACE=- '" + std::string(VORPANEL_CLI) + "' " + records,
                              "/dev/null", dir_.path());
    EXPECT_EQ(toStandardError.status, 0);
    EXPECT_EQ(test::readLines(dir_.path("stdout").string()), expected);
    // With "-", the trace lines go to standard error, while standard output still holds only the
    // records.
    EXPECT_NE(toStandardError.err.find("] parser: result 10 (record)\n"), std::string::npos);
}

#endif

} // namespace
} // namespace vorpanel
