/*
 * Runs FstSimulator on the master end of a PseudoTerminal while HostSide reads and writes the
 * other end as the host would. After start, the simulator runs on its own thread. It announces
 * "Running" at its interval, answers a "U" line with downloadText, and reports "T" lines through
 * onClockCommand. Its options add hang-ups, stalls, garbage, pacing and test-mode printouts. stop
 * ends a run and wait returns its RunEnd. downloads, announcements and payloadSent change on the
 * simulator thread, so tests poll them through waitUntil. StepByStep calls announce and serve
 * directly, without start.
 */
#include "sim/fst_simulator.h"

#include "host_side.h"
#include "sim/garbage.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <vector>

namespace vorpanel::sim {
namespace {

using namespace std::chrono_literals;
using testing::HostSide;
using testing::kPatience;
using testing::withoutAnnouncements;

// Each announcement is the eight bytes "Running\n". Text made only of whole announcements
// therefore has a length divisible by eight and is empty once they are stripped.
bool onlyAnnouncements(const std::string& text) {
    return text.size() % 8 == 0 && withoutAnnouncements(text).empty();
}

// A download ends with "SUCCESS\nLOGOFF" and no final newline, as the download given in
// SendsTheGivenDownloadText shows.
bool endsDownload(const std::string& text) {
    return text.ends_with("SUCCESS\nLOGOFF");
}

// The fixed seed 5 makes downloadText reproducible; with the default it equals fstDownloadText(4,
// 5). The 25 ms interval keeps announcements coming quickly.
FstSimulatorOptions quick(std::size_t records = 4) {
    FstSimulatorOptions o;
    o.records = records;
    o.seed = 5;
    o.interval = 25ms;
    return o;
}

// Collects the set-clock commands the simulator reports from its thread.
struct ClockLog {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<ClockCommand> commands;

    // The callback runs on the simulator thread. It appends under the mutex and notifies, so
    // waitFor can wake as soon as the count changes.
    std::function<void(const ClockCommand&)> callback() {
        return [this](const ClockCommand& c) {
            std::lock_guard lock(mutex);
            commands.push_back(c);
            changed.notify_all();
        };
    }
    // Returns false if fewer than n commands arrived within kPatience.
    bool waitFor(std::size_t n) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, kPatience, [&] { return commands.size() >= n; });
    }
};

TEST(FstSimulator, AnnouncesRunningAndSendsNothingElseUntilAsked) {
    PseudoTerminal pty;
    HostSide host(pty);
    FstSimulator sim(pty.releaseMaster(), quick());
    sim.start();
    // 40 bytes is five announcements' worth of time, long enough that any unasked output would
    // have appeared among them.
    ASSERT_TRUE(host.readUntil([](const std::string& s) { return s.size() >= 40; }));
    EXPECT_TRUE(onlyAnnouncements(host.received)) << host.received;
    EXPECT_EQ(sim.downloads(), 0u);
    sim.stop();
    EXPECT_EQ(sim.wait(), RunEnd::Stopped);
}

TEST(FstSimulator, AnswersUWithTheDownloadThenAnnouncesAgain) {
    PseudoTerminal pty;
    HostSide host(pty);
    FstSimulator sim(pty.releaseMaster(), quick());
    sim.start();
    ASSERT_TRUE(host.readUntil([](const std::string& s) { return s.ends_with("Running\n"); }));
    // Cleared right after a whole announcement, so what follows is the answer plus any later
    // announcements.
    host.received.clear();
    host.write("U\n");
    ASSERT_TRUE(host.readUntil(endsDownload)) << host.received;
    // Announcements sent before the answer was read may lead; the download is whole.
    EXPECT_EQ(withoutAnnouncements(host.received), sim.downloadText());
    EXPECT_EQ(sim.downloadText(), fstDownloadText(4, 5));
    host.received.clear();
    ASSERT_TRUE(host.readUntil([](const std::string& s) { return s.size() >= 8; }));
    EXPECT_TRUE(host.received.starts_with("Running\n")) << host.received;
    EXPECT_EQ(sim.downloads(), 1u);
}

TEST(FstSimulator, ServesSeveralDownloadsOnOneLine) {
    PseudoTerminal pty;
    HostSide host(pty);
    FstSimulator sim(pty.releaseMaster(), quick(2));
    sim.start();
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(host.readUntil([](const std::string& s) { return s.ends_with("Running\n"); }));
        host.received.clear();
        // A CR before the line feed is tolerated, and each round must still get the whole
        // download.
        host.write("U\r\n"); // a CR before the line feed is tolerated
        ASSERT_TRUE(host.readUntil(endsDownload));
        EXPECT_EQ(withoutAnnouncements(host.received), sim.downloadText());
        host.received.clear();
    }
    // The count goes up once the last byte is written, which may be after it was read.
    EXPECT_TRUE(sim.waitUntil([&] { return sim.downloads() >= 3; }, kPatience));
    EXPECT_EQ(sim.downloads(), 3u);
}

TEST(FstSimulator, OtherLinesAreIgnored) {
    PseudoTerminal pty;
    HostSide host(pty);
    FstSimulator sim(pty.releaseMaster(), quick());
    sim.start();
    // "u", "UU" and "hello" are not download requests. The final "U" has no line feed yet, so it
    // is not a line until the "\n" written below.
    host.write("u\nUU\nhello\nU");
    // 80 bytes means ten announcements went by without any download.
    ASSERT_TRUE(host.readUntil([](const std::string& s) { return s.size() >= 80; }));
    EXPECT_TRUE(onlyAnnouncements(host.received));
    EXPECT_EQ(sim.downloads(), 0u);
    host.write("\n"); // completes the "U"
    ASSERT_TRUE(host.readUntil(endsDownload));
}

TEST(FstSimulator, TakesAndReportsTheSetClockCommand) {
    PseudoTerminal pty;
    HostSide host(pty);
    ClockLog log;
    FstSimulatorOptions o = quick();
    o.onClockCommand = log.callback();
    FstSimulator sim(pty.releaseMaster(), o);
    sim.start();
    host.write("T 07/04/2009 09:05:06\n");
    ASSERT_TRUE(log.waitFor(1));
    // An impossible month is still reported, with valid set to false, and triggers no download.
    host.write("T 13/04/2009 09:05:06\n");
    ASSERT_TRUE(log.waitFor(2));
    sim.stop();
    sim.wait();
    std::lock_guard lock(log.mutex);
    const ClockCommand& c = log.commands[0];
    EXPECT_EQ(c.line, "T 07/04/2009 09:05:06");
    EXPECT_TRUE(c.valid);
    EXPECT_EQ(c.month, 7);
    EXPECT_EQ(c.day, 4);
    EXPECT_EQ(c.year, 2009);
    EXPECT_EQ(c.hour, 9);
    EXPECT_EQ(c.minute, 5);
    EXPECT_EQ(c.second, 6);
    EXPECT_EQ(log.commands[1].line, "T 13/04/2009 09:05:06");
    EXPECT_FALSE(log.commands[1].valid);
    EXPECT_EQ(sim.downloads(), 0u);
}

TEST(FstSimulator, HangsUpAfterExactlyTheGivenBytes) {
    // Hang-up limits of 0, 1 and 100 payload bytes. With 0 the line drops before any download
    // byte, and with 100 it drops partway through the 20-record download.
    for (std::size_t limit : {std::size_t{0}, std::size_t{1}, std::size_t{100}}) {
        SCOPED_TRACE(limit);
        PseudoTerminal pty;
        HostSide host(pty);
        FstSimulatorOptions o = quick(20);
        o.hangupAfter = limit;
        FstSimulator sim(pty.releaseMaster(), o);
        sim.start();
        ASSERT_TRUE(host.readUntil([](const std::string& s) { return s.ends_with("Running\n"); }));
        host.received.clear();
        host.write("U\n");
        ASSERT_TRUE(host.readToHangUp());
        // Once announcements are stripped, the host must have exactly the first limit bytes of the
        // download, no more and no fewer.
        EXPECT_EQ(withoutAnnouncements(host.received), sim.downloadText().substr(0, limit));
        // wait() joins: only once the run has ended, or a failure would hang the test.
        ASSERT_TRUE(sim.waitUntil([&] { return sim.finished(); }, kPatience));
        EXPECT_EQ(sim.wait(), RunEnd::HungUp);
        EXPECT_EQ(sim.payloadSent(), limit);
    }
}

TEST(FstSimulator, StallsOnceAfterTheGivenBytesThenSendsTheRest) {
    PseudoTerminal pty;
    HostSide host(pty);
    FstSimulatorOptions o = quick(20);
    // Stalls once, for 300 ms, after 100 bytes. The next download must come through whole, with no
    // stall repeating in a way that loses data.
    o.stallAfter = 100;
    o.stallFor = 300ms;
    FstSimulator sim(pty.releaseMaster(), o);
    sim.start();
    host.write("U\n");
    ASSERT_TRUE(host.readUntil(endsDownload));
    EXPECT_EQ(withoutAnnouncements(host.received), sim.downloadText());
    host.received.clear();
    host.write("U\n");
    ASSERT_TRUE(host.readUntil(endsDownload));
    EXPECT_EQ(withoutAnnouncements(host.received), sim.downloadText());
    // The count follows the write the host has already read.
    EXPECT_TRUE(sim.waitUntil([&] { return sim.payloadSent() == 2 * sim.downloadText().size(); },
                              kPatience));
}

TEST(FstSimulator, AStopCutsTheStallShort) {
    PseudoTerminal pty;
    HostSide host(pty);
    FstSimulatorOptions o = quick(20);
    o.stallAfter = 100;
    // A one-hour stall that only stop can end within the test's patience.
    o.stallFor = std::chrono::hours(1);
    FstSimulator sim(pty.releaseMaster(), o);
    sim.start();
    host.write("U\n");
    ASSERT_TRUE(
        host.readUntil([](const std::string& s) { return withoutAnnouncements(s).size() >= 100; }));
    sim.stop();
    ASSERT_TRUE(sim.waitUntil([&] { return sim.finished(); }, kPatience));
    EXPECT_EQ(sim.wait(), RunEnd::Stopped);
    // Nothing past the stall point was sent.
    EXPECT_FALSE(host.readUntil(
        [](const std::string& s) { return withoutAnnouncements(s).size() > 100; }, 500ms));
    EXPECT_EQ(withoutAnnouncements(host.received), sim.downloadText().substr(0, 100));
}

TEST(FstSimulator, HangUpCountsAcrossDownloads) {
    PseudoTerminal pty;
    HostSide host(pty);
    FstSimulatorOptions o = quick(1);
    // hangupAfter counts payload bytes over the whole run. A limit of size + 10 lets the first
    // download through whole and cuts the second after 10 bytes.
    const std::size_t size = fstDownloadText(1, o.seed).size();
    o.hangupAfter = size + 10;
    FstSimulator sim(pty.releaseMaster(), o);
    sim.start();
    host.write("U\n");
    ASSERT_TRUE(host.readUntil(endsDownload));
    host.received.clear();
    host.write("U\n");
    ASSERT_TRUE(host.readToHangUp());
    EXPECT_TRUE(withoutAnnouncements(host.received).starts_with(sim.downloadText().substr(0, 10)))
        << host.received;
    ASSERT_TRUE(sim.waitUntil([&] { return sim.finished(); }, testing::kPatience));
    EXPECT_EQ(sim.wait(), RunEnd::HungUp);
    EXPECT_EQ(sim.downloads(), 1u);
}

// With garbage on, the bytes from garbageBytes(seed) appear once in downloadText, after the header
// row and at the start of a line. Removing them leaves the clean generated text.
TEST(FstSimulator, GarbageGoesHalfwayThroughTheDownload) {
    PseudoTerminal pty;
    HostSide host(pty);
    FstSimulatorOptions o = quick(10);
    o.garbage = true;
    FstSimulator sim(pty.releaseMaster(), o);
    const std::string clean = fstDownloadText(10, o.seed);
    const std::string junk = garbageBytes(o.seed);
    auto at = sim.downloadText().find(junk);
    ASSERT_NE(at, std::string::npos);
    EXPECT_GT(at, clean.find("I,S,I,S,D,T,F,D,T,F,S\n"));
    EXPECT_EQ(sim.downloadText().substr(0, at) + sim.downloadText().substr(at + junk.size()),
              clean);
    EXPECT_EQ(sim.downloadText()[at - 1], '\n');
    sim.start();
    host.write("U\n");
    ASSERT_TRUE(host.readUntil(endsDownload));
    EXPECT_EQ(withoutAnnouncements(host.received), sim.downloadText());
}

TEST(FstSimulator, SendsTheGivenDownloadText) {
    PseudoTerminal pty;
    HostSide host(pty);
    FstSimulatorOptions o = quick();
    // A given download replaces the generated one and is sent as it stands.
    o.download = std::string("Tests: 0\nProtocol: X Alco-Sensor FST S/N: 1\n\nI,S,I,S,D,T,F,D,T,F,"
                             "S\nEnd\nSUCCESS\nLOGOFF");
    FstSimulator sim(pty.releaseMaster(), o);
    sim.start();
    host.write("U\n");
    ASSERT_TRUE(host.readUntil(endsDownload));
    EXPECT_EQ(withoutAnnouncements(host.received), *o.download);
}

TEST(FstSimulator, PacedDownloadArrivesWhole) {
    PseudoTerminal pty;
    HostSide host(pty);
    FstSimulatorOptions o = quick(3);
    o.pace = true;
    FstSimulator sim(pty.releaseMaster(), o);
    // Pacing runs at 57600 baud, while test mode reports 9600 further below.
    EXPECT_EQ(sim.baud(), 57600u);
    sim.start();
    host.write("U\n");
    ASSERT_TRUE(host.readUntil(endsDownload));
    EXPECT_EQ(withoutAnnouncements(host.received), sim.downloadText());
}

TEST(FstSimulator, StopCutsAPacedDownloadShort) {
    PseudoTerminal pty;
    HostSide host(pty);
    // 20000 records would take minutes to send at the paced rate, so the download is still running
    // when stop arrives.
    FstSimulatorOptions o = quick(20000); // minutes at 57600 baud
    o.pace = true;
    FstSimulator sim(pty.releaseMaster(), o);
    sim.start();
    host.write("U\n");
    // "Tests: " shows the download has begun.
    ASSERT_TRUE(host.readUntil([](const std::string& s) { return s.find("Tests: ") != s.npos; }));
    sim.stop();
    EXPECT_EQ(sim.wait(), RunEnd::Stopped);
    EXPECT_EQ(sim.downloads(), 0u);
    // The cut-short download is not counted, and fewer than all its bytes were sent.
    EXPECT_LT(sim.payloadSent(), sim.downloadText().size());
}

TEST(FstSimulator, StopEndsALongWait) {
    PseudoTerminal pty;
    FstSimulatorOptions o = quick();
    // A one-hour interval, so stop has to interrupt the wait between announcements.
    o.interval = std::chrono::hours(1);
    FstSimulator sim(pty.releaseMaster(), o);
    sim.start();
    sim.stop();
    EXPECT_EQ(sim.wait(), RunEnd::Stopped);
}

TEST(FstSimulator, BytesSentWhileNobodyListensAreLost) {
    PseudoTerminal pty;
    std::mutex mutex;
    std::condition_variable changed;
    bool abandoned = false;
    FstSimulatorOptions o = quick(20000);
    o.pace = true;
    // onNote runs on the simulator thread, so the flag is set under the mutex and waiters are
    // notified.
    o.onNote = [&](std::string_view note) {
        std::lock_guard lock(mutex);
        if (note.starts_with("download abandoned"))
            abandoned = true;
        changed.notify_all();
    };
    FstSimulator sim(pty.releaseMaster(), o);
    sim.start();
    {
        // A host scoped to this block. It reads past 300 bytes of a paced download and then goes
        // away before the download ends.
        HostSide first(pty);
        first.write("U\n");
        ASSERT_TRUE(first.readUntil([](const std::string& s) { return s.size() > 300; }));
    } // leaves mid-download
    {
        std::unique_lock lock(mutex);
        // Waits until the simulator notes the abandoned download.
        ASSERT_TRUE(changed.wait_for(lock, kPatience, [&] { return abandoned; }));
    }
    // Whatever was still queued for the first listener is gone; the next one hears the
    // announcements only.
    HostSide second(pty);
    // 16 bytes is two announcements for the new listener, with nothing from the old download among
    // them.
    ASSERT_TRUE(second.readUntil([](const std::string& s) { return s.size() >= 16; }));
    EXPECT_TRUE(onlyAnnouncements(second.received)) << second.received.substr(0, 200);
    EXPECT_EQ(sim.downloads(), 0u);
}

TEST(FstSimulator, ASlowReaderStillGetsTheWholeDownload) {
    PseudoTerminal pty;
    HostSide host(pty);
    FstSimulatorOptions o = quick(30);
    FstSimulator sim(pty.releaseMaster(), o);
    sim.start();
    host.write("U\n");
    // Leave the download unread while announcements keep coming after it.
    ASSERT_TRUE(sim.waitUntil([&] { return sim.downloads() == 1; }, kPatience));
    const std::size_t after = sim.announcements();
    ASSERT_TRUE(sim.waitUntil([&] { return sim.announcements() >= after + 5; }, kPatience));
    ASSERT_TRUE(host.readUntil([](const std::string& s) {
        // The download's end directly followed by an announcement shows the queued bytes kept
        // their order.
        return s.find("SUCCESS\nLOGOFFRunning\n") != std::string::npos;
    }));
    std::string got = withoutAnnouncements(host.received);
    // Adding 6, the length of "LOGOFF", cuts the text just past the download's end before it is
    // compared.
    EXPECT_EQ(got.substr(0, got.find("LOGOFF") + 6), sim.downloadText());
}

TEST(FstSimulator, TestModeSendsPrintoutsAtTheInterval) {
    PseudoTerminal pty;
    HostSide host(pty);
    FstSimulatorOptions o = quick(3);
    o.testMode = true;
    FstSimulator sim(pty.releaseMaster(), o);
    EXPECT_EQ(sim.baud(), 9600u);
    sim.start();
    // Counts printout headers and waits for four of them. The third test's number must appear, and
    // no "Running" announcement may be sent.
    ASSERT_TRUE(host.readUntil([](const std::string& s) {
        std::size_t n = 0;
        for (auto p = s.find("Alco-Sensor FST\r\n"); p != s.npos;
             p = s.find("Alco-Sensor FST\r\n", p + 1))
            ++n;
        return n >= 4;
    }));
    FstDownload memory = generateFstDownload(3, o.seed);
    EXPECT_NE(host.received.find("Test nr: " + std::to_string(memory.tests[2].number)),
              std::string::npos);
    EXPECT_EQ(host.received.find("Running"), std::string::npos);
}

TEST(FstSimulator, StepByStep) {
    PseudoTerminal pty;
    HostSide host(pty);
    FstSimulator sim(pty.releaseMaster(), quick(1));
    EXPECT_EQ(sim.announce(), SendResult::Sent);
    ASSERT_TRUE(host.readUntil([](const std::string& s) { return s == "Running\n"; }));
    // With no input within 10 ms, serve returns Idle.
    EXPECT_EQ(sim.serve(SimClock::now() + 10ms), ServeResult::Idle);
    host.write("U\n");
    // With "U\n" waiting, one serve call sends the whole download.
    EXPECT_EQ(sim.serve(SimClock::now() + kPatience), ServeResult::Downloaded);
    ASSERT_TRUE(host.readUntil(endsDownload));
    // Only the explicit announce is counted; serve added no announcements.
    EXPECT_EQ(sim.announcements(), 1u);
}

TEST(FstSimulator, RejectsANonPositiveInterval) {
    PseudoTerminal pty;
    FstSimulatorOptions o = quick();
    o.interval = 0ms;
    // A zero interval makes the constructor throw invalid_argument.
    EXPECT_THROW(FstSimulator(pty.releaseMaster(), o), std::invalid_argument);
}

} // namespace
} // namespace vorpanel::sim
