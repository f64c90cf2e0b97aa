// The components against the instrument simulator on pseudo-terminals.

#include "devicelink/alcosensor_texts.h"
#include "link_test_support.h"
#include "platform/pseudo_terminal.h"
#include "sim/fst_download.h"
#include "sim/fst_simulator.h"
#include "sim/iv_printout.h"
#include "sim/iv_simulator.h"

namespace vorpanel {
namespace {

using testing::EventLog;
using testing::LinkTest;

// The simulator drives the master end of a pseudo-terminal, and the component opens the slave end
// through the resolver.
class SimLink : public LinkTest {
protected:
    PseudoTerminal pty;
    EventLog log;

    // The slave path is captured by value, so the resolver ignores the port number it is given.
    PortResolver toPty() {
        return [path = pty.slavePath()](std::uint32_t) { return path; };
    }

    // The fixed seed lets a test rebuild, with generateFstDownload, the same memory the simulator
    // sends.
    static sim::FstSimulatorOptions fstOptions(std::size_t records) {
        sim::FstSimulatorOptions o;
        o.records = records;
        o.seed = 11;
        // Apart by more than one read: two announcements in one read are no handshake.
        o.interval = std::chrono::milliseconds(250);
        return o;
    }
};

// Items are awaited until two full downloads have arrived. Item i is compared with memory.tests[i
// % kRecords], so item 45 is checked against test 5 of the second download.
TEST_F(SimLink, PacedDownloadsFromTheFstSimulatorArriveWhole) {
    constexpr std::size_t kRecords = 40;
    auto options = fstOptions(kRecords);
    options.pace = true; // 57600 baud
    const sim::FstDownload memory = sim::generateFstDownload(kRecords, options.seed);
    sim::FstSimulator device(pty.releaseMaster(), options);
    device.start();

    TAlcosensorFST fst(ui, toPty());
    log.watch(fst);
    std::vector<std::string> types;
    fst.OnItem = [&](TAlcosensor*, TASFSTData* item) {
        log.events.push_back("item");
        log.testNumbers.push_back(item->TestNumber);
        types.emplace_back(item->TestType.view());
    };
    fst.SetActive(true);
    ASSERT_TRUE(serveUntil([&] { return log.count("item") == 2 * kRecords; }));
    fst.SetActive(false);
    ASSERT_TRUE(serveUntilReadersEnded());
    device.stop();
    device.wait();

    EXPECT_FALSE(log.has("error")) << log.error;
    EXPECT_GE(device.downloads(), 2u);
    for (std::size_t i = 0; i < 2 * kRecords; ++i) {
        const auto& expected = memory.tests[i % kRecords];
        EXPECT_EQ(log.testNumbers[i], expected.number) << i;
        EXPECT_EQ(types[i], expected.type) << i;
    }
}

// The simulator hangs up partway through a paced 200-record download. Some records but not all
// must arrive, and the link must end with disconnectedText for port 6, zero codes, and
// OnDeactivate as its last event.
TEST_F(SimLink, SimulatorHangUpMidDownloadEndsTheLink) {
    auto options = fstOptions(200);
    options.pace = true;
    options.hangupAfter = 2000;
    sim::FstSimulator device(pty.releaseMaster(), options);
    device.start();

    TAlcosensorFST fst(ui, toPty());
    log.watch(fst);
    fst.PortSzeregowy = 6;
    fst.SetActive(true);
    ASSERT_TRUE(serveUntil([&] { return log.has("deactivate"); }));
    EXPECT_EQ(log.error, disconnectedText(6));
    EXPECT_EQ(log.errorCode, 0);
    EXPECT_EQ(log.errorCodeExt, 0);
    EXPECT_GT(log.count("item"), 0u);
    EXPECT_LT(log.count("item"), 200u);
    EXPECT_EQ(log.withoutData().back(), "deactivate");
    EXPECT_EQ(device.wait(), sim::RunEnd::HungUp);
}

// Garbage from the simulator must end the link through the parser: code 30, the message prefix,
// then error followed by deactivate as the last two events.
TEST_F(SimLink, GarbageFromTheSimulatorIsAParserError) {
    auto options = fstOptions(20);
    options.garbage = true;
    sim::FstSimulator device(pty.releaseMaster(), options);
    device.start();

    TAlcosensorFST fst(ui, toPty());
    log.watch(fst);
    fst.SetActive(true);
    ASSERT_TRUE(serveUntil([&] { return log.has("deactivate"); }));
    device.stop();
    device.wait();
    EXPECT_EQ(log.errorCode, 30);
    EXPECT_EQ(log.error.rfind("B\xA3\xA5"
                              "D: ",
                              0),
              0u);
    const auto events = log.withoutData();
    EXPECT_EQ(events[events.size() - 2], "error");
    EXPECT_EQ(events.back(), "deactivate");
}

TEST_F(SimLink, IvPrintoutsArriveRawAsSent) {
    sim::IvSimulatorOptions options;
    options.interval = std::chrono::milliseconds(50);
    options.pace = true; // 9600 baud
    sim::IvSimulator device(pty.releaseMaster(), options);
    std::vector<std::string> printouts;
    // The printout texts are taken by index before the simulator starts, so they can be searched
    // for in what arrives.
    for (std::size_t k = 0; k < 40; ++k) {
        printouts.push_back(device.printoutText(k));
    }
    device.start();

    TAlcosensorIV iv(ui, toPty());
    log.watch(iv);
    iv.ParserEnabled = false;
    iv.SetActive(true);
    // Printouts sent before the port was open are lost, as on a real line: look for any
    // whole one.
    ASSERT_TRUE(serveUntil([&] {
        const std::string all = log.allData();
        return std::any_of(printouts.begin(), printouts.end(),
                           [&](const std::string& p) { return all.find(p) != std::string::npos; });
    }));
    iv.SetActive(false);
    ASSERT_TRUE(serveUntilReadersEnded());
    device.stop();
    device.wait();
    EXPECT_FALSE(log.has("error"));
    EXPECT_FALSE(log.has("deactivate"));
}

// A bare pseudo-terminal pair is used here, so the test writes the printouts itself. Each of the
// four forms is followed by a 0x18, and the records' kinds must come out in the order sent.
TEST_F(LinkTest, IvPrintoutsOfEveryFormBecomeRecords) {
    testing::PtyPair line;
    EventLog log;
    TAlcosensorIV iv(ui, [&](std::uint32_t) { return line.slavePath(); });
    log.watch(iv);
    std::vector<int> kinds;
    iv.OnItem = [&](TAlcosensor*, TASIVData* item) {
        log.events.push_back("item");
        kinds.push_back(item->RecordKind);
    };
    iv.SetActive(true);
    // Sent once the line is set up, as a printer would while the console listens.
    const auto deadline = std::chrono::steady_clock::now() + testing::kBound;
    for (;;) {
        termios tio{};
        ::tcgetattr(line.slave(), &tio);
        // The slave's output speed reading 9600 shows the component has configured the line. The
        // deadline keeps the wait bounded if it never does.
        if (::cfgetospeed(&tio) == B9600 || std::chrono::steady_clock::now() > deadline) {
            break;
        }
        ui.serveUntil([] { return false; }, std::chrono::milliseconds(10));
    }
    std::size_t expected = 0;
    std::vector<int> expectedKinds;
    for (const auto form : {sim::IvForm::SingleTest, sim::IvForm::MemoryList,
                            sim::IvForm::ResultsList, sim::IvForm::CalibrationFirst}) {
        const sim::IvPrintout printout = sim::generateIvPrintout(form, 3, 7);
        expected += sim::ivRecordCount(printout);
        // Each form adds one entry per record it holds, all of that form's kind.
        expectedKinds.insert(expectedKinds.end(), sim::ivRecordCount(printout),
                             sim::ivRecordKind(printout));
        line.send(sim::formatIvPrintout(printout));
        line.send("\x18"); // the cancel byte between printouts: the mouthpiece signal
    }
    // Four mouthpiece events mean every printout and its following 0x18 have been read.
    ASSERT_TRUE(serveUntil([&] { return log.count("mouthpiece") == 4; })) << log.error;
    iv.SetActive(false);
    ASSERT_TRUE(serveUntilReadersEnded());
    EXPECT_EQ(log.count("item"), expected);
    EXPECT_EQ(kinds, expectedKinds);
    EXPECT_FALSE(log.has("error")) << log.error;
    EXPECT_FALSE(log.has("deactivate"));
}

} // namespace
} // namespace vorpanel
