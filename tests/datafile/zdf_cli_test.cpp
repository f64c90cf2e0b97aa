/*
 * Runs the vorpanel-cli program's "zdf" command as a separate process and checks its results.
 * Encoding must match encodeDataFile byte for byte, and decoding must give the text back. Standard
 * input is read through "-" or when no input is named, and --key chooses the key. Exit status is 0
 * on success, 1 for a refused or unreadable file or a failed write, and 2 for usage errors and a
 * text with a NUL. Each test writes its inputs into the fixture's temporary folder, runs the
 * command with that folder as the working directory, then checks the status, both outputs and the
 * files left behind.
 */
#include "datafile/datafile.h"
#include "support/files.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>

namespace vorpanel {
namespace {

#ifdef VORPANEL_CLI

// Each test gets its own temporary folder, and out_ and err_ hold only the most recent command's
// outputs.
class ZdfCommand : public ::testing::Test {
protected:
    // Gives the name's place inside the fixture's folder, which the tests wrap in single quotes on
    // the command line.
    std::string path(const std::string& name) const { return dir_.path(name).string(); }

    static std::string contents(const std::string& file) { return test::fileBytes(file); }
    static void put(const std::string& file, const std::string& bytes) {
        test::putFile(file, bytes);
    }

    // Runs vorpanel-cli with `args` (already quoted for the shell), standard input from
    // `stdinFile` when given; returns the exit status and keeps both outputs.
    int run(const std::string& args, const std::string& stdinFile = "/dev/null") {
        // The program's path is quoted as well, and the command runs in the temporary folder.
        const auto result = test::runShellCommand("'" + std::string(VORPANEL_CLI) + "' " + args,
                                                  stdinFile, dir_.path());
        out_ = result.out;
        err_ = result.err;
        return result.status;
    }

    test::TempDir dir_{"vorpanel-zdf"};
    std::string out_;
    std::string err_;
};

// The line ends are CR LF and some bytes lie outside ASCII, so the round trip shows the bytes pass
// through unchanged rather than being treated as text.
const std::string kText = "Wynik: 0.00 mg/L\r\n\xA3\xF3\xB3\xE6 \x8C\x9F\r\n";

// With no --key, encoding uses kDefaultDataFileKey, and decoding writes the original bytes to
// standard output.
TEST_F(ZdfCommand, EncodeThenDecodeGivesTheBytesBack) {
    put(path("in.txt"), kText);
    ASSERT_EQ(run("zdf encode '" + path("in.txt") + "' -o '" + path("a.zdf") + "'"), 0) << err_;
    EXPECT_EQ(contents(path("a.zdf")), encodeDataFile(kText, kDefaultDataFileKey));
    ASSERT_EQ(run("zdf decode '" + path("a.zdf") + "'"), 0) << err_;
    EXPECT_EQ(out_, kText);
}

TEST_F(ZdfCommand, EncodeReadsStandardInput) {
    put(path("in.txt"), kText);
    ASSERT_EQ(run("zdf encode - -o '" + path("a.zdf") + "'", path("in.txt")), 0) << err_;
    EXPECT_EQ(contents(path("a.zdf")), encodeDataFile(kText, kDefaultDataFileKey));
    // Leaving out the input entirely also reads standard input, and gives the same file as "-".
    ASSERT_EQ(run("zdf encode -o '" + path("b.zdf") + "'", path("in.txt")), 0) << err_;
    EXPECT_EQ(contents(path("b.zdf")), contents(path("a.zdf")));
}

TEST_F(ZdfCommand, DecodeReadsStandardInput) {
    put(path("a.zdf"), encodeDataFile(kText, kDefaultDataFileKey));
    ASSERT_EQ(run("zdf decode -", path("a.zdf")), 0) << err_;
    EXPECT_EQ(out_, kText);
}

TEST_F(ZdfCommand, KeyOptionSelectsTheDataFileKey) {
    put(path("a.zdf"), encodeDataFile(kText, "other"));
    ASSERT_EQ(run("zdf decode --key other '" + path("a.zdf") + "'"), 0) << err_;
    EXPECT_EQ(out_, kText);
}

// Decoding succeeds only when the key the command uses equals the one the file was written with,
// where no --key means the default. A key one letter short, such as "othe" for "other", is
// refused. Each refusal gives status 1, empty standard output and the fixed format error text.
TEST_F(ZdfCommand, FileOfAnotherKeyIsRefused) {
    struct Case {
        std::string written;
        std::string options; // the key as the command is given it
        int status;
    };
    const Case cases[] = {
        {std::string(kDefaultDataFileKey), "", 0},
        {std::string(kDefaultDataFileKey), "--key other", 1},
        {"other", "--key other", 0},
        {"other", "", 1},
        {"other", "--key othe", 1},
    };
    for (const Case& c : cases) {
        put(path("a.zdf"), encodeDataFile(kText, c.written));
        EXPECT_EQ(run("zdf decode " + c.options + " '" + path("a.zdf") + "'"), c.status)
            << c.written << " / " << c.options;
        if (c.status == 0) {
            EXPECT_EQ(out_, kText);
        } else {
            EXPECT_TRUE(out_.empty());
            EXPECT_NE(
                err_.find("Nieprawid\xC5\x82owy format pliku, lub plik zosta\xC5\x82 zmieniony!"),
                std::string::npos)
                << err_;
        }
    }
}

TEST_F(ZdfCommand, BadFileGivesThePolishMessageAndStatusOne) {
    // Bytes added after a valid encoding, an empty file and a missing file all get the same
    // status, message and empty output.
    put(path("bad.zdf"), encodeDataFile(kText, kDefaultDataFileKey) + "x\r\n");
    put(path("empty.zdf"), "");
    for (const std::string& file : {path("bad.zdf"), path("empty.zdf"), path("missing.zdf")}) {
        EXPECT_EQ(run("zdf decode '" + file + "'"), 1) << file;
        EXPECT_TRUE(out_.empty());
        EXPECT_NE(err_.find("Nieprawid\xC5\x82owy format pliku, lub plik zosta\xC5\x82 zmieniony!"),
                  std::string::npos)
            << err_;
    }
}

TEST_F(ZdfCommand, UsageErrorsGiveStatusTwo) {
    // The cases are no subcommand, decode without a file, encode with an input but no -o, an
    // unknown subcommand and an unknown option.
    for (const std::string args :
         {"zdf", "zdf decode", "zdf encode x", "zdf pack x", "zdf decode --bogus x"}) {
        EXPECT_EQ(run(args), 2) << args;
        EXPECT_NE(err_.find("usage"), std::string::npos) << args;
    }
}

TEST_F(ZdfCommand, EncodeRefusesATextWithANulAndWritesNothing) {
    using namespace std::string_literals;
    // The offset is that of the first NUL only. In kText + "a\0b\0" it is kText.size() + 1, just
    // after the "a".
    const std::pair<std::string, std::size_t> cases[] = {
        {"\0"s, 0}, {"\0abc"s, 0}, {"Wynik\0"s, 5}, {kText + "a\0b\0"s, kText.size() + 1}};
    for (const auto& [text, offset] : cases) {
        put(path("in.txt"), text);
        const std::string expected = "NUL byte at offset " + std::to_string(offset);
        EXPECT_EQ(run("zdf encode '" + path("in.txt") + "' -o '" + path("a.zdf") + "'"), 2);
        EXPECT_NE(err_.find(expected), std::string::npos) << err_;
        // A refused encode creates no output file.
        EXPECT_FALSE(std::filesystem::exists(path("a.zdf")));
        put(path("b.zdf"), "old");
        EXPECT_EQ(run("zdf encode -o '" + path("b.zdf") + "'", path("in.txt")), 2);
        EXPECT_NE(err_.find(expected), std::string::npos) << err_;
        // An output file that already exists keeps its old contents.
        EXPECT_EQ(contents(path("b.zdf")), "old");
    }
}

TEST_F(ZdfCommand, FailedWriteIsReported) {
    put(path("in.txt"), kText);
    // The folder "missing" does not exist, so writing fails with status 1, and the message names
    // the output file.
    EXPECT_EQ(run("zdf encode '" + path("in.txt") + "' -o '" + path("missing/a.zdf") + "'"), 1);
    EXPECT_NE(err_.find("a.zdf"), std::string::npos) << err_;
}

#else

// Compiled only when VORPANEL_CLI is not defined, so the suite reports the skip instead of passing
// silently.
TEST(ZdfCommand, NeedsTheCommandLineProgram) {
    GTEST_SKIP() << "vorpanel-cli is not part of this build";
}

#endif

} // namespace
} // namespace vorpanel
