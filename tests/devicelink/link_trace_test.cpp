// VORPANEL_TRACE: a short session with the FST simulator on a pseudo-terminal leaves one
// line per event at the serial line, in the reader, the parser and the simulator; without
// the variable nothing is written.

#include "link_test_support.h"
#include "platform/pseudo_terminal.h"
#include "platform/trace.h"
#include "sim/fst_simulator.h"
#include "support/files.h"
#include "support/temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>

namespace vorpanel {
namespace {

using testing::EventLog;
using testing::LinkTest;

// Fixture for the trace tests: each test picks the trace target through VORPANEL_TRACE, runs a
// real session against the simulator, then reads the trace file kept in this fixture's own
// temporary folder.
class TraceLink : public LinkTest {
protected:
    // Unsets the variable and restarts the trace before the base teardown, so the next test starts
    // with tracing off whatever this test chose; the base teardown then checks that no reader is
    // left running.
    void TearDown() override {
        ::unsetenv("VORPANEL_TRACE");
        trace::restart();
        LinkTest::TearDown();
    }

    // Each change of the variable in these tests is followed by restart, which the tests rely on
    // to pick up the new target.
    void traceTo(const std::string& target) {
        ::setenv("VORPANEL_TRACE", target.c_str(), 1);
        trace::restart();
    }

    // The handshake and one download of two tests, then a stop.
    void session() {
        // The simulator gets the master side and the component opens the slave path, so both ends
        // of one pseudo-terminal show up in the same trace.
        PseudoTerminal pty;
        slavePath = pty.slavePath();
        sim::FstSimulatorOptions options;
        // Two records, to match the wait for two items below.
        options.records = 2;
        options.seed = 3;
        options.interval = std::chrono::milliseconds(250);
        sim::FstSimulator device(pty.releaseMaster(), options);
        device.start();
        // The opener ignores the port number it is given and always returns the slave path.
        // PortSzeregowy = 4 still shows in the first expected step as //./COM4.
        TAlcosensorFST fst(ui, [&](std::uint32_t) { return slavePath; });
        log.watch(fst);
        fst.PortSzeregowy = 4;
        fst.SetActive(true);
        // serveUntilReadersEnded also serves the reader's last hand-offs, so "end: stopped" and
        // the termination notice are in the trace before the file is read.
        ASSERT_TRUE(serveUntil([&] { return log.count("item") >= 2; })) << log.error;
        fst.SetActive(false);
        ASSERT_TRUE(serveUntilReadersEnded());
        device.stop();
        device.wait();
    }

    // dir is declared before file and members are built in that order, so file can take its path
    // from the folder already created.
    test::TempDir dir{"vorpanel-trace"};
    const std::string file = dir.path("trace.log").string();
    std::string slavePath;
    EventLog log;
};

// Reads the whole file and splits it at each newline; a last line without a newline still counts
// as a line.
std::vector<std::string> readLines(const std::string& path) {
    std::vector<std::string> lines;
    std::istringstream in(test::fileBytes(path));
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// The index of the first line at or after `from` that contains `text`, or npos.
std::size_t find(const std::vector<std::string>& lines, const std::string& text,
                 std::size_t from = 0) {
    // A substring match, so a step only has to appear inside a line, after its timestamp and
    // prefix.
    for (std::size_t i = from; i < lines.size(); ++i) {
        if (lines[i].find(text) != std::string::npos) {
            return i;
        }
    }
    return std::string::npos;
}

TEST_F(TraceLink, ASessionLeavesOneLinePerEventInOrder) {
    // Writing a line first checks that the trace appends to the file: lines[0] must still be that
    // line, and only lines from 1 on must match the shape.
    test::putFile(file, "an earlier line\n"); // appended to, not replaced
    traceTo(file);
    session();
    const std::vector<std::string> lines = readLines(file);
    ASSERT_GT(lines.size(), 10u);
    EXPECT_EQ(lines[0], "an earlier line");
    // Shape: a date, a time with six fractional digits, a program name with its process id in
    // brackets, one of four sources, a colon, then the text.
    const std::regex shape(
        R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{6} [\w.-]+\[\d+\] (serial|reader|parser|sim): .+)");
    for (std::size_t i = 1; i < lines.size(); ++i) {
        EXPECT_TRUE(std::regex_match(lines[i], shape)) << lines[i];
    }

    // Each step after the one before it.
    const std::string steps[] = {
        "reader: start //./COM4, FST, parser on",
        "serial: open " + slavePath + " read-write: terminal",
        "reader: hand-off activate",
        "serial: time-outs read: total 100 ms + 0 ms a byte, interval 0 ms",
        "serial: line 57600 baud 8N1, no flow control, DTR off, RTS off",
        "reader: handshake: waiting for \"Running\"",
        "serial: read 8 bytes: 52 75 6e 6e 69 6e 67 0a |Running.|",
        "reader: hand-off 1 chunk, 8 bytes",
        "reader: handshake: \"Running\" received, reply in 200 ms",
        "serial: write 2 bytes: 55 0a |U.|",
        "reader: handshake: replied, 2 bytes written",
        "parser: result 10 (record)",
        "then item",
        "parser: result 10 (record)",
        "reader: end: stopped",
        "reader: hand-off termination notice",
    };
    // at moves just past each match, so every step must appear strictly after the one before it;
    // any other lines may come between them.
    std::size_t at = 0;
    for (const std::string& step : steps) {
        const std::size_t found = find(lines, step, at);
        ASSERT_NE(found, std::string::npos) << "no \"" << step << "\" after line " << at;
        at = found + 1;
    }
    // The simulator's side, in the same file.
    const std::size_t announced = find(lines, "sim: handshake: announcing \"Running\"");
    // The simulator's lines are searched from the start of the file, not after the reader's steps,
    // because only their order among themselves is checked.
    const std::size_t replied = find(lines, "sim: read 2 bytes: 55 0a |U.|");
    const std::size_t download = find(lines, "sim: handshake: reply \"U\" received");
    ASSERT_NE(announced, std::string::npos);
    ASSERT_NE(replied, std::string::npos);
    ASSERT_NE(download, std::string::npos);
    EXPECT_LT(announced, replied);
    EXPECT_LT(replied, download);
    // The port's close must also be traced, at any place in the file.
    EXPECT_NE(find(lines, "serial: close " + slavePath), std::string::npos);
}

// With the variable unset, the trace stays off and the file is never created, even though a full
// session ran.
TEST_F(TraceLink, NothingIsWrittenWithoutTheVariable) {
    ::unsetenv("VORPANEL_TRACE");
    trace::restart();
    session();
    EXPECT_FALSE(trace::on());
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(log.count("item"), 2u); // the session itself ran
}

// An empty value counts as off. For a path in a folder that does not exist, on() is asked twice,
// but standard error must hold exactly one line: its only newline is its last character.
TEST_F(TraceLink, AnEmptyVariableIsOffAndAFileThatCannotBeOpenedIsSaidOnce) {
    traceTo("");
    EXPECT_FALSE(trace::on());
    const std::string impossible = dir.path("no-such-folder/trace.log").string();
    traceTo(impossible);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(trace::on());
    EXPECT_FALSE(trace::on());
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("VORPANEL_TRACE: cannot open " + impossible), std::string::npos) << said;
    EXPECT_EQ(said.find('\n'), said.size() - 1) << said; // one line
}

// "-" sends trace lines to standard error; the expected text shows how bytes() renders the four
// bytes given.
TEST_F(TraceLink, DashWritesToStandardError) {
    traceTo("-");
    ::testing::internal::CaptureStderr();
    trace::write("serial", "write " + trace::bytes("\x18Zx\xff", 4));
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("] serial: write 4 bytes: 18 5a 78 ff |.Zx.|\n"), std::string::npos)
        << said;
}

// The count comes first, in singular or plural. At most sixteen bytes are shown in hex, followed
// by "..." when there are more, and the text part shows the same sixteen bytes only: here 19 bytes
// give 16 in hex.
TEST(TraceBytes, PreviewShowsSixteenBytesInHexAndText) {
    EXPECT_EQ(trace::bytes(nullptr, 0), "0 bytes");
    EXPECT_EQ(trace::bytes("A", 1), "1 byte: 41 |A|");
    EXPECT_EQ(trace::bytes("0123456789abcdefXYZ", 19),
              "19 bytes: 30 31 32 33 34 35 36 37 38 39 61 62 63 64 65 66 ... "
              "|0123456789abcdef|");
}

} // namespace
} // namespace vorpanel
