/*
 * Runs IvSimulator against the test's own end of a pseudo-terminal and checks the exact bytes it
 * sends. In each test the slave is opened through HostSide, then the master is handed to the
 * simulator with releaseMaster, and the expected text is taken from printoutText before start().
 * HostSide reads with bounded waits until enough bytes have arrived, and only that prefix is
 * compared, because a running simulator keeps sending. stop(), wait(), printouts() and finished()
 * are used to check how a run ends.
 */
#include "sim/iv_simulator.h"

#include "host_side.h"
#include "sim/garbage.h"

#include <gtest/gtest.h>

namespace vorpanel::sim {
namespace {

using namespace std::chrono_literals;
using testing::HostSide;

// These options give two tests per printout, base seed 9 and a 20 ms interval, which keeps each
// test short.
IvSimulatorOptions quick() {
    IvSimulatorOptions o;
    o.tests = 2;
    o.seed = 9;
    o.interval = 20ms;
    return o;
}

TEST(IvSimulator, SendsTheFourFormsInTurn) {
    PseudoTerminal pty;
    HostSide host(pty);
    IvSimulator sim(pty.releaseMaster(), quick());
    std::string expected;
    for (std::size_t k = 0; k < 5; ++k)
        expected += sim.printoutText(k);
    for (std::size_t k = 0; k < 4; ++k)
        EXPECT_EQ(sim.printoutText(k),
                  ivPrintoutText(static_cast<IvForm>(k + 1), 2, 9 + static_cast<std::uint32_t>(k)));
    sim.start();
    // Waiting only for at least the expected length lets the comparison below use just the prefix,
    // even though more bytes may follow.
    ASSERT_TRUE(host.readUntil([&](const std::string& s) { return s.size() >= expected.size(); }));
    EXPECT_EQ(host.received.substr(0, expected.size()), expected);
    // printouts() counts completed printouts; after five the simulator is still running, so
    // finished() stays false until stop().
    EXPECT_TRUE(sim.waitUntil([&] { return sim.printouts() >= 5; }, testing::kPatience));
    EXPECT_FALSE(sim.finished());
    sim.stop();
    EXPECT_EQ(sim.wait(), RunEnd::Stopped);
    EXPECT_TRUE(sim.finished());
}

TEST(IvSimulator, ChosenFormOnly) {
    PseudoTerminal pty;
    HostSide host(pty);
    IvSimulatorOptions o = quick();
    // With only ResultsList allowed, every printout uses that form, and the second one uses seed
    // 9+1 = 10.
    o.forms = {IvForm::ResultsList};
    IvSimulator sim(pty.releaseMaster(), o);
    const std::string expected = sim.printoutText(0) + sim.printoutText(1);
    EXPECT_EQ(sim.printoutText(1), ivPrintoutText(IvForm::ResultsList, 2, 10));
    sim.start();
    ASSERT_TRUE(host.readUntil([&](const std::string& s) { return s.size() >= expected.size(); }));
    EXPECT_EQ(host.received.substr(0, expected.size()), expected);
}

TEST(IvSimulator, GivenTextAndGarbageBeforeEachPrintout) {
    PseudoTerminal pty;
    HostSide host(pty);
    IvSimulatorOptions o = quick();
    // The given text replaces the generated printout, and with garbage on, garbageBytes of the
    // seed plus the printout index comes before each copy, as the expected string spells out.
    o.printout = std::string("PRINTOUT\r\n");
    o.garbage = true;
    IvSimulator sim(pty.releaseMaster(), o);
    const std::string expected =
        garbageBytes(9) + "PRINTOUT\r\n" + garbageBytes(10) + "PRINTOUT\r\n";
    sim.start();
    ASSERT_TRUE(host.readUntil([&](const std::string& s) { return s.size() >= expected.size(); }));
    EXPECT_EQ(host.received.substr(0, expected.size()), expected);
}

TEST(IvSimulator, HangsUpAfterExactlyTheGivenBytes) {
    PseudoTerminal pty;
    HostSide host(pty);
    IvSimulatorOptions o = quick();
    // This probe simulator is never started; it only measures the first printout, and its
    // pseudo-terminal is a temporary.
    IvSimulator probe(PseudoTerminal().releaseMaster(), o);
    const std::size_t first = probe.printoutText(0).size();
    o.hangupAfter = first + 33; // in the middle of the second printout
    IvSimulator sim(pty.releaseMaster(), o);
    sim.start();
    ASSERT_TRUE(host.readToHangUp());
    // Exactly first+33 bytes arrive before the hangup: the whole first printout plus the start of
    // the second.
    EXPECT_EQ(host.received, (sim.printoutText(0) + sim.printoutText(1)).substr(0, first + 33));
    ASSERT_TRUE(sim.waitUntil([&] { return sim.finished(); }, testing::kPatience));
    EXPECT_EQ(sim.wait(), RunEnd::HungUp);
    // Only the first printout counts as completed, because the hangup cut the second one short.
    EXPECT_EQ(sim.printouts(), 1u);
}

TEST(IvSimulator, PacedAt9600BaudArrivesWhole) {
    PseudoTerminal pty;
    HostSide host(pty);
    IvSimulatorOptions o = quick();
    o.forms = {IvForm::MemoryList};
    o.tests = 1;
    // With pacing on, a one-test memory list must still arrive complete and unchanged.
    o.pace = true;
    IvSimulator sim(pty.releaseMaster(), o);
    const std::string expected = sim.printoutText(0);
    sim.start();
    ASSERT_TRUE(host.readUntil([&](const std::string& s) { return s.size() >= expected.size(); }));
    EXPECT_EQ(host.received.substr(0, expected.size()), expected);
}

TEST(IvSimulator, StopCutsAPacedPrintoutShort) {
    PseudoTerminal pty;
    HostSide host(pty);
    IvSimulatorOptions o = quick();
    o.forms = {IvForm::ResultsList};
    o.tests = 5000; // minutes at 9600 baud
    o.pace = true;
    IvSimulator sim(pty.releaseMaster(), o);
    sim.start();
    // Waiting for only ten bytes makes the stop land in the middle of the long paced printout.
    ASSERT_TRUE(host.readUntil([](const std::string& s) { return s.size() >= 10; }));
    sim.stop();
    EXPECT_EQ(sim.wait(), RunEnd::Stopped);
    // No printout counts as done, because stop() interrupted the first.
    EXPECT_EQ(sim.printouts(), 0u);
}

TEST(IvSimulator, InputIsReadAndDropped) {
    PseudoTerminal pty;
    HostSide host(pty);
    IvSimulator sim(pty.releaseMaster(), quick());
    sim.start();
    std::string lots(20000, 'x'); // more than the line holds unread
    // All of this is written before reading starts; if the simulator stopped reading its input,
    // this write could stall before the host ever reads a printout.
    host.write(lots);
    const std::string expected = sim.printoutText(0) + sim.printoutText(1);
    ASSERT_TRUE(host.readUntil([&](const std::string& s) { return s.size() >= expected.size(); }));
    EXPECT_EQ(host.received.substr(0, expected.size()), expected);
}

TEST(IvSimulator, RejectsNoForms) {
    IvSimulatorOptions o = quick();
    o.forms.clear();
    // An empty forms list is rejected when the simulator is constructed, before start().
    EXPECT_THROW(IvSimulator(PseudoTerminal().releaseMaster(), o), std::invalid_argument);
}

} // namespace
} // namespace vorpanel::sim
