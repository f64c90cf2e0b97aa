/*
 * Checks PseudoTerminal from outside with raw POSIX calls: the slave path is a character device,
 * bytes pass unchanged in both directions, the slave accepts serial-line settings, closing the
 * master hangs up the slave, and releaseMaster and move each leave one owner of the master.
 */
#include "platform/pseudo_terminal.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace vorpanel {
namespace {

// Closes the descriptor when it goes out of scope; a negative fd is skipped.
struct Fd {
    int fd;
    ~Fd() {
        if (fd >= 0)
            ::close(fd);
    }
};

// Waits up to timeoutMs for input and makes one read of at most 256 bytes; a timeout, end-of-file
// or error all give an empty string, so callers loop for longer data.
std::string readSome(int fd, int timeoutMs = 5000) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) <= 0)
        return {};
    char buf[256];
    ssize_t n = ::read(fd, buf, sizeof buf);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

TEST(PseudoTerminal, SlavePathIsACharacterDevice) {
    PseudoTerminal pty;
    ASSERT_GE(pty.master(), 0);
    struct stat st {};
    ASSERT_EQ(::stat(pty.slavePath().c_str(), &st), 0) << pty.slavePath();
    EXPECT_TRUE(S_ISCHR(st.st_mode));
}

TEST(PseudoTerminal, BytesPassUnchangedBothWays) {
    PseudoTerminal pty;
    Fd slave{pty.openSlave()};
    // Every byte value, including CR, LF, the cancel byte and ones the line discipline
    // would otherwise interpret (^C, ^D, ^S).
    std::string all;
    for (int b = 0; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    // A single write must accept all 256 bytes.
    ASSERT_EQ(::write(pty.master(), all.data(), all.size()), static_cast<ssize_t>(all.size()));
    std::string got;
    // Reads may return fewer bytes than were written, so this keeps reading; an empty piece means
    // nothing came within the wait.
    while (got.size() < all.size()) {
        std::string part = readSome(slave.fd);
        ASSERT_FALSE(part.empty()) << "after " << got.size() << " bytes";
        got += part;
    }
    EXPECT_EQ(got, all);

    // The reverse direction: bytes written to the slave come out of the master.
    ASSERT_EQ(::write(slave.fd, "U\n", 2), 2);
    EXPECT_EQ(readSome(pty.master()), "U\n");
}

TEST(PseudoTerminal, SlaveTakesSerialLineSettings) {
    PseudoTerminal pty;
    Fd slave{pty.openSlave()};
    termios tio{};
    ASSERT_EQ(tcgetattr(slave.fd, &tio), 0);
    // The slave starts non-canonical and without echo, which is why the bytes above arrived
    // uninterpreted.
    EXPECT_EQ(tio.c_lflag & (ICANON | ECHO), 0u);
    // The speed of 57600 and the VMIN 0 / VTIME 1 timing must be accepted, as on a real serial
    // port.
    cfsetispeed(&tio, B57600);
    cfsetospeed(&tio, B57600);
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 1;
    EXPECT_EQ(tcsetattr(slave.fd, TCSANOW, &tio), 0);
}

TEST(PseudoTerminal, ClosingTheMasterHangsUpTheSlave) {
    PseudoTerminal pty;
    Fd slave{pty.openSlave()};
    pty.closeMaster();
    EXPECT_EQ(pty.master(), -1);
    pollfd p{slave.fd, POLLIN, 0};
    // The slave becomes ready and reports POLLHUP within five seconds.
    ASSERT_EQ(poll(&p, 1, 5000), 1);
    EXPECT_NE(p.revents & POLLHUP, 0);
    char c;
    ssize_t n = ::read(slave.fd, &c, 1);
    // A read on the hung-up slave may give either end-of-file or EIO, and both are accepted.
    EXPECT_TRUE(n == 0 || (n < 0 && errno == EIO));
}

TEST(PseudoTerminal, ReleasedMasterBelongsToTheCaller) {
    PseudoTerminal pty;
    // After release the object no longer holds the master, so closeMaster closes nothing and the
    // caller must close the descriptor.
    int master = pty.releaseMaster();
    ASSERT_GE(master, 0);
    EXPECT_EQ(pty.master(), -1);
    // fcntl with F_GETFD returns -1 only for a descriptor that is not open.
    EXPECT_NE(fcntl(master, F_GETFD), -1);
    pty.closeMaster(); // nothing left to close
    EXPECT_NE(fcntl(master, F_GETFD), -1);
    ::close(master);
}

TEST(PseudoTerminal, MoveKeepsOneOwner) {
    PseudoTerminal a;
    const std::string path = a.slavePath();
    // The move leaves the source with no master and makes openSlave on it throw, while the
    // destination keeps the same slave path and can still open the slave.
    PseudoTerminal b(std::move(a));
    EXPECT_EQ(a.master(), -1);
    EXPECT_EQ(b.slavePath(), path);
    EXPECT_THROW(a.openSlave(), std::system_error);
    Fd slave{b.openSlave()};
    EXPECT_GE(slave.fd, 0);
}

} // namespace
} // namespace vorpanel
