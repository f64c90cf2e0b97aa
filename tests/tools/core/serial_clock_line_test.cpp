// The clock exchange's line on a pseudo-terminal: the settings it gives the port, read back
// with tcgetattr, and the port's earlier read settings back once the line is closed.

#include "../../platform/pty_pair.h"
#include "tools/core/serial_clock_line.h"
#include "tools/core/set_date_thread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace vorpanel {
namespace {

using testing::PtyPair;

termios lineOf(const PtyPair& pty) {
    termios tio{};
    EXPECT_EQ(::tcgetattr(pty.slave(), &tio), 0);
    return tio;
}

ClockLineOpener openerOf(const PtyPair& pty) {
    return serialClockLineOpener([&pty](int) { return pty.slavePath(); }, openSerialDevice);
}

TEST(SerialClockLine, FstLineSettingsAndTheEarlierReadSettingsAfterwards) {
    const std::pair<cc_t, cc_t> cases[] = {{5, 0}, {1, 0}, {0, 0}, {4, 12}};
    for (const auto& [vmin, vtime] : cases) {
        PtyPair pty;
        termios tio = lineOf(pty);
        tio.c_cc[VMIN] = vmin;
        tio.c_cc[VTIME] = vtime;
        tio.c_cflag |= HUPCL | CRTSCTS | PARENB;
        tio.c_iflag |= IXON | IXOFF;
        ASSERT_EQ(::tcsetattr(pty.slave(), TCSANOW, &tio), 0);
        {
            std::unique_ptr<ClockLine> line = openerOf(pty)(4);
            ASSERT_TRUE(line);
            ASSERT_TRUE(line->applyTimeouts());
            ASSERT_TRUE(line->applyFstLineState());
            const termios set = lineOf(pty);
            EXPECT_EQ(::cfgetospeed(&set), B57600);
            EXPECT_EQ(::cfgetispeed(&set), B57600);
            EXPECT_EQ(set.c_cflag & CSIZE, tcflag_t(CS8));
            EXPECT_EQ(set.c_cflag & (PARENB | CSTOPB), 0U);      // no parity, one stop bit
            EXPECT_EQ(set.c_cflag & CRTSCTS, 0U);                // no hardware flow control
            EXPECT_EQ(set.c_iflag & (IXON | IXOFF | IXANY), 0U); // nor software
            EXPECT_NE(set.c_cflag & CLOCAL, 0U);
            EXPECT_NE(set.c_cflag & CREAD, 0U);
            EXPECT_EQ(set.c_cflag & HUPCL, 0U); // closing must not drop DTR on the FST
            EXPECT_EQ(set.c_lflag & (ICANON | ECHO | ISIG), 0U);
            EXPECT_EQ(set.c_cc[VMIN], 0); // the 100 ms read time-out
            EXPECT_EQ(set.c_cc[VTIME], 1);
        }
        const termios after = lineOf(pty);
        EXPECT_EQ(after.c_cc[VMIN], vmin) << int(vmin) << "/" << int(vtime);
        EXPECT_EQ(after.c_cc[VTIME], vtime) << int(vmin) << "/" << int(vtime);
    }
}

// A read on a quiet line comes back empty after the time-out, not as a vanished device.
TEST(SerialClockLine, AQuietLineReadsNothing) {
    PtyPair pty;
    std::unique_ptr<ClockLine> line = openerOf(pty)(1);
    ASSERT_TRUE(line->applyTimeouts());
    ASSERT_TRUE(line->applyFstLineState());
    char buffer[16];
    const ClockLineRead read = line->read(buffer, sizeof buffer);
    EXPECT_EQ(read.count, 0U);
    EXPECT_FALSE(read.gone);
    pty.send("Running\n");
    std::size_t got = 0;
    for (int i = 0; i < 200 && got == 0; ++i) {
        got = line->read(buffer, sizeof buffer).count;
    }
    EXPECT_EQ(std::string(buffer, got), "Running\n");
}

// The device hangs up under the clock line (a pulled adapter): a read says the device has
// gone, at once, not an endless run of empty reads.
TEST(SerialClockLine, TheDeviceHangingUpIsSeen) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "hanging up the device under the line's exclusive hold needs root";
    }
    PtyPair pty;
    std::unique_ptr<ClockLine> line = openerOf(pty)(1);
    ASSERT_TRUE(line->applyTimeouts());
    ASSERT_TRUE(line->applyFstLineState());
    const int second = ::open(pty.slavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(second, 0);
    ASSERT_EQ(::ioctl(second, TIOCVHANGUP), 0);
    ::close(second);
    char buffer[16];
    bool gone = false;
    for (int i = 0; i < 3 && !gone; ++i) {
        gone = line->read(buffer, sizeof buffer).gone;
    }
    EXPECT_TRUE(gone);
}

// The clock exchange once with its real pauses over a pseudo-terminal: the command goes out
// no sooner than a second after the FST's "Running\n", and the dialog hears it was sent.
TEST(SerialClockLine, RealPausesOfTheClockExchange) {
    PtyPair pty;
    std::mutex mutex;
    std::condition_variable changed;
    bool finished = false;
    bool done = false;
    SetDateCallbacks callbacks;
    callbacks.showPrompt = [] {};
    callbacks.reportError = [](const std::string& text) { ADD_FAILURE() << text; };
    callbacks.finished = [&](bool sent) {
        std::lock_guard lock(mutex);
        finished = true;
        done = sent;
        changed.notify_all();
    };
    const HandOff inPlace = [](const std::function<void()>& call) { call(); };
    TSetDateThread thread(
        2, openerOf(pty), [] { return LocalDateTime{2009, 7, 4, 9, 5, 6}; },
        SetDateTexts{"open", "timeouts", "setup"}, callbacks, inPlace);
    thread.start();
    // The line is ready once it runs at the FST's speed.
    const auto speed = [&pty] {
        const termios tio = lineOf(pty);
        return ::cfgetospeed(&tio);
    };
    const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (speed() != B57600 && std::chrono::steady_clock::now() < bound) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5)); // a look every 5 ms
    }
    ASSERT_EQ(speed(), B57600);
    const auto announced = std::chrono::steady_clock::now();
    pty.send("Running\n");
    const std::string command = pty.receive(22, std::chrono::seconds(20));
    const auto answered = std::chrono::steady_clock::now();
    EXPECT_EQ(command, "T 07/04/2009 09:05:06\n");
    EXPECT_GE(answered - announced, std::chrono::milliseconds(1000));
    std::unique_lock lock(mutex);
    ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(20), [&] { return finished; }));
    EXPECT_TRUE(done);
}

} // namespace
} // namespace vorpanel
