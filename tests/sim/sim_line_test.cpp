#include "sim/sim_line.h"

#include "host_side.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <ctime>
#include <thread>

#include <sys/ioctl.h>

namespace vorpanel::sim {
namespace {

using namespace std::chrono_literals;
using testing::HostSide;
using testing::kPatience;

TEST(SimLine, HangUpLimitSpansSeveralSends) {
    PseudoTerminal pty;
    HostSide host(pty);
    SimLine line(pty.releaseMaster());
    line.setHangupAfter(10);
    // The line hangs up once the far end has read what was sent, so read alongside.
    bool hungUp = false;
    std::thread reader([&] { hungUp = host.readToHangUp(); });
    EXPECT_EQ(line.send("Running\n", false), SendResult::Sent); // not counted
    EXPECT_EQ(line.send("abcdef", true), SendResult::Sent);
    EXPECT_EQ(line.payloadSent(), 6u);
    EXPECT_EQ(line.send("ghijkl", true), SendResult::HungUp);
    EXPECT_FALSE(line.isOpen());
    EXPECT_EQ(line.send("x", true), SendResult::Failed);
    reader.join();
    EXPECT_TRUE(hungUp);
    EXPECT_EQ(host.received, "Running\nabcdefghij");
}

// The far end holds the line exclusively, as the console does, and is slow to read (a
// busy machine): the hang-up still waits until it has read everything, for any user.
TEST(SimLine, HangUpWaitsForASlowExclusiveReader) {
    PseudoTerminal pty;
    SimLine line(pty.releaseMaster()); // the simulator's line is there before the console
    HostSide host(pty);
    ASSERT_EQ(ioctl(host.fd(), TIOCEXCL), 0);
    line.setHangupAfter(6);
    std::atomic<bool> sending{false};
    bool hungUp = false;
    std::thread reader([&] {
        while (!sending.load())
            std::this_thread::yield();
        // Longer than any fixed grace a hang-up could allow itself.
        std::this_thread::sleep_for(800ms);
        hungUp = host.readToHangUp();
    });
    sending.store(true);
    EXPECT_EQ(line.send("abcdef", true), SendResult::HungUp);
    reader.join();
    EXPECT_TRUE(hungUp);
    EXPECT_EQ(host.received, "abcdef");
}

TEST(SimLine, WaitInputReturnsWhatArrives) {
    PseudoTerminal pty;
    HostSide host(pty);
    SimLine line(pty.releaseMaster());
    std::string in;
    EXPECT_EQ(line.waitInput(in, SimClock::now() + 5ms), WaitResult::Timeout);
    host.write("U\n");
    while (in.size() < 2)
        ASSERT_EQ(line.waitInput(in, SimClock::now() + kPatience), WaitResult::Input);
    EXPECT_EQ(in, "U\n");
}

TEST(SimLine, StopEndsWaitsAndSends) {
    PseudoTerminal pty;
    HostSide host(pty);
    SimLine line(pty.releaseMaster());
    std::thread stopper([&] { line.requestStop(); });
    std::string in;
    EXPECT_EQ(line.waitInput(in, SimClock::now() + std::chrono::hours(1)), WaitResult::Stopped);
    stopper.join();
    EXPECT_TRUE(line.stopRequested());
    line.setPace(9600);
    EXPECT_EQ(line.send(std::string(100000, 'x'), true), SendResult::Stopped);
}

TEST(SimLine, FarEndClosedMeansNoListenerAndNothingQueued) {
    PseudoTerminal pty;
    SimLine line(pty.releaseMaster());
    {
        HostSide host(pty);
        EXPECT_EQ(line.send("first", true), SendResult::Sent);
    }
    EXPECT_TRUE(line.listenerGone());
    EXPECT_EQ(line.send("lost", true), SendResult::NoListener);
    HostSide again(pty);
    EXPECT_FALSE(line.listenerGone());
    line.dropUnread();
    EXPECT_EQ(line.send("heard", true), SendResult::Sent);
    ASSERT_TRUE(again.readUntil([](const std::string& s) { return s.size() >= 5; }));
    EXPECT_EQ(again.received, "heard");
}

TEST(SimLine, NothingWaitsForAListenerThatCameLate) {
    PseudoTerminal pty;
    SimLine line(pty.releaseMaster());
    EXPECT_EQ(line.send("Running\n", false), SendResult::NoListener);
    EXPECT_EQ(line.send("Running\n", false), SendResult::NoListener);
    HostSide host(pty);
    EXPECT_EQ(line.send("Running\n", false), SendResult::Sent);
    ASSERT_TRUE(host.readUntil([](const std::string& s) { return s.size() >= 8; }));
    EXPECT_EQ(host.received, "Running\n");
}

double threadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

TEST(SimLine, WaitingWithoutAListenerDoesNotSpin) {
    PseudoTerminal pty;
    SimLine line(pty.releaseMaster());
    { HostSide host(pty); } // opened and closed: the master now reports a hang-up
    ASSERT_TRUE(line.listenerGone());
    const double before = threadCpuSeconds();
    std::string in;
    EXPECT_EQ(line.waitInput(in, SimClock::now() + 300ms), WaitResult::Timeout);
    // A spinning loop would burn the whole 0.3 s; a few wake-ups cost microseconds.
    EXPECT_LT(threadCpuSeconds() - before, 0.1);
}

TEST(SimLine, PacedSendDeliversEveryByte) {
    PseudoTerminal pty;
    HostSide host(pty);
    SimLine line(pty.releaseMaster());
    line.setPace(57600);
    std::string data;
    for (int i = 0; i < 600; ++i)
        data.push_back(static_cast<char>(i % 251));
    EXPECT_EQ(line.send(data, true), SendResult::Sent);
    ASSERT_TRUE(host.readUntil([&](const std::string& s) { return s.size() >= data.size(); }));
    EXPECT_EQ(host.received, data);
}

TEST(SimLine, DeviceThatIsNotATerminalFailsCleanly) {
    std::signal(SIGPIPE, SIG_IGN); // the write below must fail, not end the test program
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    SimLine line(fds[1]);
    EXPECT_FALSE(line.isPseudoTerminal());
    ::close(fds[0]);
    EXPECT_EQ(line.send("x", true), SendResult::Failed);
    EXPECT_FALSE(line.error().empty());
}

} // namespace
} // namespace vorpanel::sim
