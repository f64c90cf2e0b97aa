// The reader's sequences on a scripted port: handshake, events and their order, the
// failure table, stopping and destruction.

#include "devicelink/alcosensor_texts.h"
#include "link_test_support.h"

#include <stdexcept>

namespace vorpanel {
namespace {

using testing::EventLog;
using testing::kFstDownload;
using testing::LinkTest;
using testing::PortScript;
using testing::scriptedOpener;

class ScriptedLink : public LinkTest {
protected:
    std::shared_ptr<PortScript> script = std::make_shared<PortScript>();
    EventLog log;

    template <typename Component> void attach(Component& c) {
        c.SetSerialOpener(scriptedOpener(script));
        log.watch(c);
    }
};

// The announcement must arrive as one whole chunk of exactly eight bytes. Reads one and two split
// "Running\n" across two chunks, and reads three and four carry it with an extra byte, so none of
// these four draws a reply. Read five is the bare "Running\n", so the single write follows it. The
// download on read six then yields the two items awaited below.
TEST_F(ScriptedLink, FstAnswersOnlyAWholeEightByteRunningAfterTwoHundredMilliseconds) {
    TAlcosensorFST fst(ui);
    attach(fst);
    script->add("Runn");
    script->add("ing\n");
    script->add("Running\nX");
    script->add("xRunning\n");
    script->add("Running\n");
    script->add(kFstDownload);
    fst.SetActive(true);
    ASSERT_TRUE(serveUntil([&] { return log.count("item") == 2; }));
    fst.SetActive(false);
    ASSERT_TRUE(serveUntilReadersEnded());

    std::lock_guard lock(script->mutex);
    ASSERT_EQ(script->writes.size(), 1u);
    EXPECT_EQ(script->writes[0].first, 5u); // after the fifth read, the whole "Running\n"
    EXPECT_EQ(script->writes[0].second, "U\n");
    // The gap between the fifth and sixth reads is the pause the reader takes before answering, so
    // it must be at least 200 ms.
    ASSERT_GE(script->readTimes.size(), 6u);
    EXPECT_GE(script->readTimes[5] - script->readTimes[4], std::chrono::milliseconds(200));
    // The FST link writes its reply, so its port must be opened for reading and writing.
    EXPECT_EQ(script->access, SerialAccess::ReadWrite);
}

// A stop asked for between "Running\n" and the reply: no reply goes out, so the FST does
// not start sending its memory to nobody.
TEST_F(ScriptedLink, AStopBeforeTheHandshakeReplySendsNoReply) {
    TAlcosensorFST fst(ui);
    attach(fst);
    // Assigned after attach, this replaces the data handler that log.watch installed, so the test
    // records the chunk into log.data itself.
    fst.OnData = [&](TAlcosensor*, const char* buffer) {
        log.data.emplace_back(buffer);
        fst.SetActive(false); // the reader is about to pause before answering
    };
    script->add("Running\n");
    script->add(kFstDownload);
    fst.SetActive(true);
    ASSERT_TRUE(serveUntilReadersEnded());
    // Only the announcement reached the host; with no reply sent, the download chunk was never
    // read.
    EXPECT_EQ(log.data, std::vector<std::string>{"Running\n"});
    std::lock_guard lock(script->mutex);
    EXPECT_TRUE(script->writes.empty());
}

// One activation gives "activate", then a "data" event for the announcement and one for the
// download. The two records parsed from the download come after its data event, with test numbers
// 1 and 2.
TEST_F(ScriptedLink, EventsComeInTheirOrder) {
    TAlcosensorFST fst(ui);
    attach(fst);
    script->add("Running\n");
    script->add(kFstDownload);
    fst.SetActive(true);
    ASSERT_TRUE(serveUntil([&] { return log.count("item") == 2; }));
    fst.SetActive(false);
    ASSERT_TRUE(serveUntilReadersEnded());
    const std::vector<std::string> expected{"activate", "data", "data", "item", "item"};
    EXPECT_EQ(log.events, expected);
    EXPECT_EQ(log.data, (std::vector<std::string>{"Running\n", kFstDownload}));
    EXPECT_EQ(log.testNumbers, (std::vector<int>{1, 2}));
}

// Each of the three announcements gets its own reply, hence three writes. Test numbers start again
// at 1 with every download. Stopping by SetActive(false) raises no OnDeactivate.
TEST_F(ScriptedLink, SeveralDownloadsInOneActivation) {
    TAlcosensorFST fst(ui);
    attach(fst);
    for (int i = 0; i < 3; ++i) {
        script->add("Running\n");
        script->add(kFstDownload);
    }
    fst.SetActive(true);
    ASSERT_TRUE(serveUntil([&] { return log.count("item") == 6; }));
    fst.SetActive(false);
    ASSERT_TRUE(serveUntilReadersEnded());
    EXPECT_EQ(log.testNumbers, (std::vector<int>{1, 2, 1, 2, 1, 2}));
    std::lock_guard lock(script->mutex);
    EXPECT_EQ(script->writes.size(), 3u);
    EXPECT_FALSE(log.has("deactivate"));
}

// The first download ends with its closing line in the same chunk as its records, and that line is
// reported after both records. The second download's header claims 5 tests against 2 records, and
// its entry shows this. The third lacks its closing line, so it adds no third entry even though
// its records still arrive.
TEST_F(ScriptedLink, ClosingLineIsReportedAfterTheRecordsOfItsChunk) {
    TAlcosensorFST fst(ui);
    attach(fst);
    std::string shortDownload = kFstDownload;
    // "Tests: 2" and "Tests: 5" are both 8 bytes long, so the rest of the download keeps its
    // offsets.
    shortDownload.replace(shortDownload.find("Tests: 2"), 8, "Tests: 5");
    script->add("Running\n");
    script->add(kFstDownload); // the records and the closing line in one chunk
    script->add("Running\n");
    script->add(shortDownload);
    script->add("Running\n");
    // Dropping the last three bytes leaves the third download without its closing line.
    script->add(kFstDownload.substr(0, kFstDownload.size() - 3)); // no closing line
    fst.SetActive(true);
    ASSERT_TRUE(serveUntil([&] { return log.count("item") == 6; }));
    fst.SetActive(false);
    ASSERT_TRUE(serveUntilReadersEnded());
    EXPECT_EQ(log.transferEnds, (std::vector<std::string>{"2:2/2", "4:2/5"}));
}

// The download arrives in 7-byte chunks, so record lines straddle chunk boundaries. Records are
// still completed and reported, and every byte reaches OnData in order.
TEST_F(ScriptedLink, RecordsAreCompletedChunkByChunk) {
    TAlcosensorFST fst(ui);
    attach(fst);
    script->add("Running\n");
    for (std::size_t i = 0; i < kFstDownload.size(); i += 7) {
        script->add(kFstDownload.substr(i, 7));
    }
    fst.SetActive(true);
    // The 8 is the length of "Running\n", which is reported ahead of the download bytes.
    ASSERT_TRUE(serveUntil([&] { return log.allData().size() == 8 + kFstDownload.size(); }));
    fst.SetActive(false);
    ASSERT_TRUE(serveUntilReadersEnded());
    EXPECT_EQ(log.allData(), "Running\n" + kFstDownload);
    EXPECT_EQ(log.testNumbers, (std::vector<int>{1, 2}));
    // Each record follows the chunk that completed it.
    const std::size_t firstItem =
        std::find(log.events.begin(), log.events.end(), "item") - log.events.begin();
    // The first event is "activate", so firstItem is at least 1 and the index cannot underflow.
    EXPECT_EQ(log.events[firstItem - 1], "data");
}

// The IV link opens read-only at 9600 baud and the FST link read-write at 57600. Both use 8N1 with
// no flow control, DTR or RTS. The line and timeouts are sampled inside OnData while the port is
// open, because the originals are put back when the link ends.
TEST_F(ScriptedLink, KindsSetTheirAccessAndSpeed) {
    const struct {
        bool fst;
        SerialAccess access;
        std::uint32_t baud;
        const char* firstChunk;
    } cases[] = {
        {false, SerialAccess::Read, 9600, "printout"},
        {true, SerialAccess::ReadWrite, 57600, "Running\n"},
    };
    for (const auto& c : cases) {
        // Each case needs a fresh script and log before attach, because attach hands the current
        // script to the opener.
        script = std::make_shared<PortScript>();
        log = EventLog{};
        std::unique_ptr<TAlcosensor> link;
        if (c.fst) {
            auto fst = std::make_unique<TAlcosensorFST>(ui);
            attach(*fst);
            link = std::move(fst);
        } else {
            auto iv = std::make_unique<TAlcosensorIV>(ui);
            attach(*iv);
            link = std::move(iv);
        }
        // With the parser off, "printout" is never parsed, so the only event the case waits for is
        // the data callback.
        link->ParserEnabled = false;
        SerialLineState line;
        SerialTimeouts timeouts;
        // The reader thread sets the line and timeouts, so they are copied under the script's
        // mutex.
        link->OnData = [&](TAlcosensor*, const char*) {
            std::lock_guard lock(script->mutex);
            line = script->line;
            timeouts = script->current;
            log.events.push_back("data");
        };
        script->add(c.firstChunk);
        link->SetActive(true);
        ASSERT_TRUE(serveUntil([&] { return log.has("data"); }));
        link->SetActive(false);
        ASSERT_TRUE(serveUntilReadersEnded());
        EXPECT_EQ(script->access, c.access);
        EXPECT_EQ(line.baudRate, c.baud);
        EXPECT_EQ(line.dataBits, 8);
        EXPECT_EQ(line.parity, SerialParity::None);
        EXPECT_EQ(line.stopBits, SerialStopBits::One);
        EXPECT_FALSE(line.hardwareFlowControl || line.softwareFlowControl || line.dtr || line.rts);
        EXPECT_EQ(timeouts.readTotalConstant, 100u);
        EXPECT_EQ(timeouts.readTotalMultiplier, 0u);
        EXPECT_EQ(timeouts.writeTotalConstant, 0u);
        EXPECT_EQ(timeouts.writeTotalMultiplier, 0u);
        // Put back when the link ended.
        EXPECT_EQ(script->current, script->original);
        EXPECT_TRUE(script->closed);
    }
}

// The resolver maps port 12 to a device path and records which number it was asked for. Once the
// resolver is cleared, the component names the device itself: port 3 opens "/dev/ttyS2".
TEST_F(ScriptedLink, PortNumberNamesTheDeviceThroughTheResolver) {
    std::uint32_t asked = 0;
    TAlcosensorIV iv(ui, [&](std::uint32_t n) -> std::string {
        asked = n;
        return n == 12 ? "/dev/ttyUSB3" : "";
    });
    attach(iv);
    iv.PortSzeregowy = 12;
    // The script is empty and the parser is off, so this activation only opens the port and raises
    // OnActivate.
    iv.ParserEnabled = false;
    iv.SetActive(true);
    ASSERT_TRUE(serveUntil([&] { return log.has("activate"); }));
    iv.SetActive(false);
    ASSERT_TRUE(serveUntilReadersEnded());
    EXPECT_EQ(asked, 12u);
    EXPECT_EQ(script->openedPath, "/dev/ttyUSB3");

    iv.SetPortResolver({});
    iv.PortSzeregowy = 3;
    iv.SetActive(true);
    ASSERT_TRUE(serveUntil([&] { return log.count("activate") == 2; }));
    iv.SetActive(false);
    ASSERT_TRUE(serveUntilReadersEnded());
    EXPECT_EQ(script->openedPath, "/dev/ttyS2");
}

// One flag is set for each line setting the scripted port refuses, along with the text the link
// must report for it.
struct FailureCase {
    const char* name;
    bool rejectTimeouts;
    bool rejectLineState;
    const char* text;
};

// A refused setting is found only after OnActivate, so the events run activate, error, deactivate.
// Both codes are zero, the component reports itself inactive, and the port gets its original
// timeouts back and is closed.
TEST_F(ScriptedLink, RejectedLineSettingsEndTheLinkAfterActivation) {
    const FailureCase cases[] = {
        {"timeouts", true, false, kTextTimeoutsRejected},
        {"line state", false, true, kTextLineStateRejected},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        script = std::make_shared<PortScript>();
        script->rejectTimeouts = c.rejectTimeouts;
        script->rejectLineState = c.rejectLineState;
        log = EventLog{};
        TAlcosensorFST fst(ui);
        attach(fst);
        fst.SetActive(true);
        ASSERT_TRUE(serveUntil([&] { return log.has("deactivate"); }));
        EXPECT_EQ(log.events, (std::vector<std::string>{"activate", "error", "deactivate"}));
        EXPECT_EQ(log.error, c.text);
        EXPECT_EQ(log.errorCode, 0);
        EXPECT_EQ(log.errorCodeExt, 0);
        EXPECT_FALSE(fst.GetActive());
        EXPECT_EQ(script->current, script->original);
        EXPECT_TRUE(script->closed);
    }
}

// A failed open raises no OnActivate, only the error and OnDeactivate. The text comes from
// portOpenFailedText with the port number, and the extended code carries that number, 5. The
// failure's kind, errno and the resolved path stay readable through LastOpenError after the link
// has ended.
TEST_F(ScriptedLink, OpenFailureKeepsItsTripleAndGivesTheReasonToTheHost) {
    script->failOpen.errnoValue = EACCES;
    script->failOpen.description = "Permission denied";
    script->failOpen.kind = OpenFailureKind::Permission;
    TAlcosensorFST fst(ui, [](std::uint32_t) { return std::string("/dev/ttyUSB0"); });
    attach(fst);
    fst.PortSzeregowy = 5;
    fst.SetActive(true);
    ASSERT_TRUE(serveUntil([&] { return log.has("deactivate"); }));
    EXPECT_EQ(log.events, (std::vector<std::string>{"error", "deactivate"}));
    EXPECT_EQ(log.error, portOpenFailedText(5));
    EXPECT_EQ(log.errorCode, 100);
    EXPECT_EQ(log.errorCodeExt, 5);
    EXPECT_EQ(log.openError.kind, OpenFailureKind::Permission);
    EXPECT_EQ(log.openError.path, "/dev/ttyUSB0");
    EXPECT_EQ(log.openError.errnoValue, EACCES);
    EXPECT_EQ(fst.LastOpenError().kind, OpenFailureKind::Permission);
}

// The first chunk begins with a zero byte, so it is dropped whole, including the 0x18 that follows
// the zero. Only the second chunk's 0x18 yields one data event and one mouthpiece.
TEST_F(ScriptedLink, ChunkStartingWithZeroIsNeitherReportedNorParsed) {
    TAlcosensorIV iv(ui);
    attach(iv);
    script->add(std::string("\0\x18", 2));
    script->add("\x18");
    iv.SetActive(true);
    ASSERT_TRUE(serveUntil([&] { return log.has("mouthpiece"); }));
    iv.SetActive(false);
    ASSERT_TRUE(serveUntilReadersEnded());
    EXPECT_EQ(log.events, (std::vector<std::string>{"activate", "data", "mouthpiece"}));
    EXPECT_EQ(log.count("mouthpiece"), 1u);
}

// With the parser off, every chunk goes to OnData except one that begins with zero. A 0x18 inside
// "second\x18" raises no mouthpiece event, and no records are made.
TEST_F(ScriptedLink, RawModeReportsEveryChunkAndNoRecords) {
    TAlcosensorIV iv(ui);
    attach(iv);
    iv.ParserEnabled = false;
    script->add("first ");
    // The length 8 is needed because the literal starts with a zero byte, which would otherwise
    // end the string at once.
    script->add(std::string("\0skipped", 8));
    script->add("second\x18");
    iv.SetActive(true);
    ASSERT_TRUE(serveUntil([&] { return log.data.size() == 2; }));
    iv.SetActive(false);
    ASSERT_TRUE(serveUntilReadersEnded());
    EXPECT_EQ(log.data, (std::vector<std::string>{"first ", "second\x18"}));
    EXPECT_FALSE(log.has("item"));
    EXPECT_FALSE(log.has("mouthpiece"));
}

// The record line "I,S,WRONG" fails to parse. That ends the link with codes 30 and 45, and the
// message must start with the given prefix, checked by rfind at position 0.
TEST_F(ScriptedLink, ParserErrorEndsTheLinkWithItsMessageAndCodes) {
    TAlcosensorFST fst(ui);
    attach(fst);
    script->add("Running\n");
    script->add("Tests: 1\nProtocol: P Alco-Sensor FST S/N:1\nM\nI,S,WRONG\n");
    fst.SetActive(true);
    ASSERT_TRUE(serveUntil([&] { return log.has("deactivate"); }));
    EXPECT_EQ(log.withoutData(), (std::vector<std::string>{"activate", "error", "deactivate"}));
    EXPECT_EQ(log.errorCode, 30);
    EXPECT_EQ(log.errorCodeExt, 45);
    // The literal is split so that the "D" is not read as part of the \xA5 hex escape.
    EXPECT_EQ(log.error.rfind("B\xA3\xA5"
                              "D: ",
                              0),
              0u)
        << log.error;
}

// Without OnItem the first download's records are dropped silently. Without OnError the parser
// failure in the second download reports nothing, yet the link still ends with OnDeactivate.
TEST_F(ScriptedLink, WithoutItemAndErrorHandlersTheLinkStillEnds) {
    TAlcosensorFST fst(ui);
    attach(fst);
    fst.OnItem = nullptr;
    fst.OnError = nullptr;
    script->add("Running\n");
    script->add(kFstDownload);
    script->add("Running\n");
    script->add("Tests: 1\nProtocol: P Alco-Sensor FST S/N:1\nM\nI,S,WRONG\n");
    fst.SetActive(true);
    ASSERT_TRUE(serveUntil([&] { return log.has("deactivate"); }));
    EXPECT_EQ(log.withoutData(), (std::vector<std::string>{"activate", "deactivate"}));
}

// A handler's std::exception ends the link with its what() text. Any other thrown type ends it
// with kTextUnknownHandlerError. Both codes are zero, and the second chunk is never read.
TEST_F(ScriptedLink, AHandlersExceptionEndsTheLink) {
    const struct {
        const char* name;
        std::function<void()> raise;
        std::string text;
    } cases[] = {
        {"exception", [] { throw std::runtime_error("handler failed"); }, "handler failed"},
        {"other", [] { throw 42; }, kTextUnknownHandlerError},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        script = std::make_shared<PortScript>();
        log = EventLog{};
        TAlcosensorIV iv(ui);
        attach(iv);
        iv.ParserEnabled = false;
        // The lambda refers to c, which lives until the end of this iteration, after the reader
        // has ended.
        iv.OnData = [&](TAlcosensor*, const char*) {
            log.events.push_back("data");
            c.raise();
        };
        script->add("chunk");
        script->add("never read");
        iv.SetActive(true);
        ASSERT_TRUE(serveUntil([&] { return log.has("deactivate"); }));
        EXPECT_EQ(log.events,
                  (std::vector<std::string>{"activate", "data", "error", "deactivate"}));
        EXPECT_EQ(log.error, c.text);
        EXPECT_EQ(log.errorCode, 0);
        EXPECT_EQ(log.errorCodeExt, 0);
        EXPECT_EQ(script->readCount(), 1u);
        EXPECT_TRUE(script->closed);
    }
}

// The throw from the first record ends the link, so the second record is never reported.
TEST_F(ScriptedLink, AnExceptionFromOnItemEndsTheLink) {
    TAlcosensorFST fst(ui);
    attach(fst);
    fst.OnItem = [&](TAlcosensor*, TASFSTData*) {
        log.events.push_back("item");
        throw std::runtime_error("table full");
    };
    script->add("Running\n");
    script->add(kFstDownload);
    fst.SetActive(true);
    ASSERT_TRUE(serveUntil([&] { return log.has("deactivate"); }));
    EXPECT_EQ(log.withoutData(),
              (std::vector<std::string>{"activate", "item", "error", "deactivate"}));
    EXPECT_EQ(log.error, "table full");
}

// A Gone read ends the link with disconnectedText for the port and zero codes. Reading stops
// there: three reads cover the announcement, the partial download and the Gone status. The port
// still gets its original settings back.
TEST_F(ScriptedLink, DeviceGoneMidDownloadEndsTheLinkWithTheDisconnectError) {
    TAlcosensorFST fst(ui);
    attach(fst);
    fst.PortSzeregowy = 4;
    script->add("Running\n");
    script->add(kFstDownload.substr(0, 60));
    script->add("", ReadStatus::Gone);
    script->add("never read");
    fst.SetActive(true);
    ASSERT_TRUE(serveUntil([&] { return log.has("deactivate"); }));
    EXPECT_EQ(log.withoutData(), (std::vector<std::string>{"activate", "error", "deactivate"}));
    EXPECT_EQ(log.error, disconnectedText(4));
    EXPECT_EQ(log.errorCode, 0);
    EXPECT_EQ(log.errorCodeExt, 0);
    ASSERT_TRUE(serveUntilReadersEnded());
    EXPECT_EQ(script->readCount(), 3u); // nothing read after the device went
    EXPECT_EQ(script->current, script->original);
}

// Each case scripts three failing reads, then empty ones once the script runs out. Every gap
// between the first six reads must be at least the case's minimum, so neither failures nor early
// empty reads turn into a busy loop.
TEST_F(ScriptedLink, FailedAndEarlyEmptyReadsWaitTheReadTimeout) {
    // Every path: the handshake, the raw path and the parser's read step.
    const struct {
        const char* name;
        bool fst;
        bool parser;
        std::chrono::milliseconds least;
    } cases[] = {
        {"handshake", true, true, std::chrono::milliseconds(100)},
        {"raw", false, false, std::chrono::milliseconds(100)},
        {"read step", false, true, std::chrono::milliseconds(350)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        script = std::make_shared<PortScript>();
        log = EventLog{};
        for (int i = 0; i < 3; ++i) {
            script->add("", ReadStatus::Error);
        }
        // Then the script is used up: reads come back empty at once.
        std::unique_ptr<TAlcosensor> link;
        if (c.fst) {
            link = std::make_unique<TAlcosensorFST>(ui);
        } else {
            link = std::make_unique<TAlcosensorIV>(ui);
        }
        link->SetSerialOpener(scriptedOpener(script));
        link->ParserEnabled = c.parser;
        link->SetActive(true);
        const auto deadline = std::chrono::steady_clock::now() + testing::kBound;
        // The host queue is served in 10 ms slices so the reader's hand-offs are answered while
        // the reads are counted.
        while (script->readCount() < 6 && std::chrono::steady_clock::now() < deadline) {
            ui.serveUntil([] { return false; }, std::chrono::milliseconds(10));
        }
        link->SetActive(false);
        ASSERT_TRUE(serveUntilReadersEnded());
        std::lock_guard lock(script->mutex);
        ASSERT_GE(script->readTimes.size(), 6u);
        for (std::size_t i = 1; i < 6; ++i) {
            EXPECT_GE(script->readTimes[i] - script->readTimes[i - 1], c.least) << i;
        }
    }
}

// The second SetActive(true) finds a reader already running, so the port is opened once and
// OnActivate fires once.
TEST_F(ScriptedLink, SetActiveTrueTwiceStartsOneReader) {
    TAlcosensorIV iv(ui);
    attach(iv);
    iv.ParserEnabled = false;
    iv.SetActive(true);
    iv.SetActive(true);
    EXPECT_TRUE(iv.GetActive());
    ASSERT_TRUE(serveUntil([&] { return log.has("activate"); }));
    iv.SetActive(false);
    ASSERT_TRUE(serveUntilReadersEnded());
    EXPECT_EQ(script->opens, 1);
    EXPECT_EQ(log.count("activate"), 1u);
}

TEST_F(ScriptedLink, SetActiveTrueIsIgnoredWhileTheReaderIsEnding) {
    TAlcosensorIV iv(ui);
    attach(iv);
    iv.ParserEnabled = false;
    iv.SetActive(true);
    ASSERT_TRUE(waitForPendingHandOff()); // the reader waits in OnActivate
    iv.SetActive(false);
    iv.SetActive(true); // still ending: nothing
    // GetActive stays true until the ending reader has been served to its end.
    EXPECT_TRUE(iv.GetActive());
    ASSERT_TRUE(serveUntilReadersEnded());
    EXPECT_FALSE(iv.GetActive());
    EXPECT_EQ(script->opens, 1);
    EXPECT_FALSE(log.has("deactivate")); // stopped on a port: no OnDeactivate

    iv.SetActive(true); // ended: a new reader
    ASSERT_TRUE(serveUntil([&] { return log.count("activate") == 2; }));
    iv.SetActive(false);
    ASSERT_TRUE(serveUntilReadersEnded());
    EXPECT_EQ(script->opens, 2);
}

TEST_F(ScriptedLink, StoppingBeforeTheParserStartsReportsItsState) {
    // Stopped between opening and the parser: the parser is not started and its idle state
    // is reported, but a stopped port link raises no OnDeactivate.
    TAlcosensorIV iv(ui);
    attach(iv);
    iv.SetActive(true);
    ASSERT_TRUE(waitForPendingHandOff());
    iv.SetActive(false);
    ASSERT_TRUE(serveUntilReadersEnded());
    // The idle state is reported as an error with both codes zero, and no OnDeactivate follows.
    EXPECT_EQ(log.events, (std::vector<std::string>{"activate", "error"}));
    EXPECT_EQ(log.errorCode, 0);
    EXPECT_EQ(log.errorCodeExt, 0);
}

TEST_F(ScriptedLink, AnEndingReaderDoesNotStopTheNextOne) {
    TAlcosensorIV iv(ui);
    attach(iv);
    iv.ParserEnabled = false;
    iv.OnData = [&](TAlcosensor*, const char*) { throw std::runtime_error("first link fails"); };
    script->add("chunk");
    iv.SetActive(true);
    ASSERT_TRUE(serveUntil([&] { return log.has("error"); }));
    // The first reader lets go of the component; before its OnDeactivate is served, the
    // host starts a new one.
    const auto deadline = std::chrono::steady_clock::now() + testing::kBound;
    while (iv.GetActive() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
    }
    ASSERT_FALSE(iv.GetActive());
    // The handler is cleared so the new reader's chunks do not throw as well.
    iv.OnData = nullptr;
    iv.SetActive(true);
    // The first reader's last hand-offs are served and it ends; it tells the host nothing
    // more, since the link it would report ended is no longer the component's.
    ASSERT_TRUE(serveUntil([] { return TAlcosensorThread::RunningCount() == 1; }));
    EXPECT_FALSE(log.has("deactivate"));
    // The new reader goes on reading.
    const std::size_t reads = script->readCount();
    const auto more = std::chrono::steady_clock::now() + testing::kBound;
    // Three more reads after the old reader ended show that the new reader was not stopped along
    // with it.
    while (script->readCount() < reads + 3 && std::chrono::steady_clock::now() < more) {
        ui.serveUntil([] { return false; }, std::chrono::milliseconds(10));
    }
    EXPECT_GE(script->readCount(), reads + 3);
    EXPECT_TRUE(iv.GetActive());
    EXPECT_EQ(script->opens, 2);
    iv.SetActive(false);
    ASSERT_TRUE(serveUntilReadersEnded());
    EXPECT_FALSE(log.has("deactivate"));
}

// A termination notice with a null thread, or with a thread that is not the component's reader,
// leaves the active state untouched.
TEST_F(ScriptedLink, ATerminationNoticeClearsOnlyItsOwnReader) {
    TAlcosensorIV iv(ui);
    attach(iv);
    iv.ParserEnabled = false;
    iv.ThreadTerminate(nullptr); // inactive: nothing to clear
    EXPECT_FALSE(iv.GetActive());
    iv.SetActive(true);
    TAlcosensorThread other(true);
    iv.ThreadTerminate(&other); // another reader's notice
    EXPECT_TRUE(iv.GetActive());
    ASSERT_TRUE(serveUntil([&] { return log.has("activate"); }));
    iv.SetActive(false);
    ASSERT_TRUE(serveUntilReadersEnded());
    EXPECT_FALSE(iv.GetActive());
}

TEST_F(ScriptedLink, DestroyingWhileAHandOffIsPendingDoesNotHang) {
    auto iv = std::make_unique<TAlcosensorIV>(ui);
    attach(*iv);
    iv->ParserEnabled = false;
    iv->SetActive(true);
    ASSERT_TRUE(waitForPendingHandOff());
    iv.reset(); // serves the pending hand-off without running the handler
    EXPECT_TRUE(log.events.empty());
    // The reader may outlive the component: it touches nothing of it (checked by ASan).
    EXPECT_TRUE(TAlcosensorThread::WaitForAllEnded(testing::kBound));
    EXPECT_TRUE(script->closed);
}

// The component is destroyed in the middle of a download, in both raw and parser mode. "Tests:
// 2\n" starts a download that never finishes. Destruction must stop the reader without raising
// OnDeactivate.
TEST_F(ScriptedLink, DestroyingAnActiveLinkStopsItsReader) {
    for (const bool parser : {false, true}) {
        script = std::make_shared<PortScript>();
        log = EventLog{};
        auto fst = std::make_unique<TAlcosensorFST>(ui);
        attach(*fst);
        fst->ParserEnabled = parser;
        script->add("Running\n");
        script->add("Tests: 2\n");
        fst->SetActive(true);
        // Two data chunks mean the handshake is done and the reader is inside its read loop.
        ASSERT_TRUE(serveUntil([&] { return log.data.size() == 2; }));
        fst.reset();
        EXPECT_FALSE(log.has("deactivate"));
        EXPECT_TRUE(TAlcosensorThread::WaitForAllEnded(testing::kBound));
    }
}

} // namespace
} // namespace vorpanel
