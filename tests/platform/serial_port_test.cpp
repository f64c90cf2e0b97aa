/*
 * Exercises openSerialDevice and the port it returns. Most tests use a PtyPair: the test writes
 * and reads the master side while the port opens the slave path. A few use a plain file or a
 * directory instead. The tests cover bytes in both directions, the termios state left by
 * setLineState and setTimeouts, and how reads report a quiet line, a hang-up and end of file. They
 * also check how open failures are sorted into OpenFailureKind, along with the errno, path and
 * message. termios checks go through the slave descriptor that PtyPair keeps open, because it
 * shares the terminal's settings with the port.
 */
#include "platform/serial_port.h"

#include "pty_pair.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>

namespace vorpanel {
namespace {

using testing::PtyPair;
using namespace std::chrono_literals;

// Sets only the read total constant, to 100. The timeout test expects VMIN 0 and VTIME 1 on the
// terminal; VTIME counts tenths of a second, so this value is read as 100 ms.
SerialTimeouts readTimeout100() {
    SerialTimeouts t;
    t.readTotalConstant = 100;
    return t;
}

// The process id in the name keeps concurrent test processes apart. Binary mode writes the content
// byte for byte.
std::filesystem::path tempFile(const std::string& name, const std::string& content) {
    const auto path = std::filesystem::temp_directory_path() /
                      ("vorpanel-serial-" + std::to_string(::getpid()) + "-" + name);
    std::ofstream(path, std::ios::binary) << content;
    return path;
}

TEST(SerialPort, OpensAPseudoTerminalAndCarriesBytesBothWays) {
    PtyPair pty;
    SerialOpenError error;
    auto port = openSerialDevice(pty.slavePath(), SerialAccess::ReadWrite, error);
    ASSERT_TRUE(port) << error.message();
    EXPECT_FALSE(error.failed());
    EXPECT_TRUE(port->isTerminal());
    ASSERT_TRUE(port->setTimeouts(readTimeout100()));
    SerialLineState line;
    line.baudRate = 57600;
    ASSERT_TRUE(port->setLineState(line));

    pty.send("Running\n");
    char buffer[256];
    const ReadResult r = port->read(buffer, 255);
    EXPECT_EQ(r.status, ReadStatus::Ok);
    EXPECT_EQ(std::string(buffer, r.count), "Running\n");

    const WriteResult w = port->write("U\n", 2);
    EXPECT_TRUE(w.ok);
    EXPECT_EQ(w.count, 2u);
    // receive polls the master for up to five seconds until two bytes have come back.
    EXPECT_EQ(pty.receive(2, 5000ms), "U\n");
}

TEST(SerialPort, LineStateIsRawEightNoneOneAtTheAskedSpeed) {
    PtyPair pty;
    SerialOpenError error;
    auto port = openSerialDevice(pty.slavePath(), SerialAccess::Read, error);
    ASSERT_TRUE(port);
    // Both speeds are set in turn on the same open port and read back through the slave
    // descriptor.
    for (const std::uint32_t baud : {9600u, 57600u}) {
        SerialLineState line;
        line.baudRate = baud;
        ASSERT_TRUE(port->setLineState(line));
        termios tio{};
        ASSERT_EQ(::tcgetattr(pty.slave(), &tio), 0);
        EXPECT_EQ(::cfgetospeed(&tio), baud == 9600 ? B9600 : B57600);
        EXPECT_EQ(tio.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
        // Requires no parity, one stop bit, no hardware flow control, no XON/XOFF, and
        // non-canonical input without echo, so bytes pass through as they arrive.
        EXPECT_FALSE(tio.c_cflag & (PARENB | CSTOPB | CRTSCTS));
        EXPECT_FALSE(tio.c_iflag & (IXON | IXOFF));
        EXPECT_FALSE(tio.c_lflag & (ICANON | ECHO));
    }
}

// 12345 has no termios speed constant, and nine data bits cannot be expressed in CSIZE. Each
// should make setLineState return false.
TEST(SerialPort, RejectsALineStateTheDeviceCannotTake) {
    PtyPair pty;
    SerialOpenError error;
    auto port = openSerialDevice(pty.slavePath(), SerialAccess::Read, error);
    ASSERT_TRUE(port);
    SerialLineState line;
    line.baudRate = 12345;
    EXPECT_FALSE(port->setLineState(line));
    line.baudRate = 9600;
    line.dataBits = 9;
    EXPECT_FALSE(port->setLineState(line));
}

TEST(SerialPort, TimeoutsRoundTripAndReachTheDevice) {
    PtyPair pty;
    SerialOpenError error;
    auto port = openSerialDevice(pty.slavePath(), SerialAccess::Read, error);
    ASSERT_TRUE(port);
    ASSERT_TRUE(port->setTimeouts(readTimeout100()));
    SerialTimeouts back;
    ASSERT_TRUE(port->getTimeouts(back));
    EXPECT_EQ(back, readTimeout100());
    termios tio{};
    ASSERT_EQ(::tcgetattr(pty.slave(), &tio), 0);
    EXPECT_EQ(tio.c_cc[VMIN], 0);
    EXPECT_EQ(tio.c_cc[VTIME], 1);
}

// Time-outs read from the device and given back put back the device's own VMIN and VTIME,
// also those that no time-out value stands for.
TEST(SerialPort, EarlierTimeoutsComeBackAsTheDeviceHeldThem) {
    // Each VMIN/VTIME pair gets a fresh PtyPair, so no settings carry over from one case to the
    // next.
    const std::pair<cc_t, cc_t> cases[] = {{5, 0}, {0, 0}, {1, 0}, {2, 7}, {0, 25}, {255, 255}};
    for (const auto& [vmin, vtime] : cases) {
        PtyPair pty;
        termios tio{};
        ASSERT_EQ(::tcgetattr(pty.slave(), &tio), 0);
        tio.c_cc[VMIN] = vmin;
        tio.c_cc[VTIME] = vtime;
        ASSERT_EQ(::tcsetattr(pty.slave(), TCSANOW, &tio), 0);
        SerialOpenError error;
        // Opened only after the pair is in place, so getTimeouts reads the device's own values.
        auto port = openSerialDevice(pty.slavePath(), SerialAccess::Read, error);
        ASSERT_TRUE(port);
        SerialTimeouts earlier;
        ASSERT_TRUE(port->getTimeouts(earlier));
        ASSERT_TRUE(port->setTimeouts(readTimeout100()));
        ASSERT_EQ(::tcgetattr(pty.slave(), &tio), 0);
        EXPECT_EQ(tio.c_cc[VMIN], 0);
        EXPECT_EQ(tio.c_cc[VTIME], 1);
        // Giving back what getTimeouts returned must restore the exact pair. For example, 2/7 is
        // set to 0/1 by setTimeouts in between and must return as 2/7.
        ASSERT_TRUE(port->setTimeouts(earlier));
        ASSERT_EQ(::tcgetattr(pty.slave(), &tio), 0);
        EXPECT_EQ(tio.c_cc[VMIN], vmin) << int(vmin) << "/" << int(vtime);
        EXPECT_EQ(tio.c_cc[VTIME], vtime) << int(vmin) << "/" << int(vtime);
    }
}

// With VMIN 0 and VTIME 1 and nothing sent, read returns after the timeout with Ok and a count of
// zero.
TEST(SerialPort, AQuietLineGivesAnEmptyReadNotAnError) {
    PtyPair pty;
    SerialOpenError error;
    auto port = openSerialDevice(pty.slavePath(), SerialAccess::Read, error);
    ASSERT_TRUE(port);
    ASSERT_TRUE(port->setTimeouts(readTimeout100()));
    char buffer[16];
    const ReadResult r = port->read(buffer, sizeof buffer);
    EXPECT_EQ(r.status, ReadStatus::Ok);
    EXPECT_EQ(r.count, 0u);
}

TEST(SerialPort, AReadCollectsWhatArrivesWithinTheTimeout) {
    PtyPair pty;
    SerialOpenError error;
    auto port = openSerialDevice(pty.slavePath(), SerialAccess::Read, error);
    ASSERT_TRUE(port);
    ASSERT_TRUE(port->setTimeouts(readTimeout100()));
    // 300 bytes do not fit the 255-byte buffer: the first read fills it and the second returns the
    // remaining 300 − 255 = 45.
    pty.send(std::string(300, 'x'));
    char buffer[255];
    const ReadResult first = port->read(buffer, sizeof buffer);
    EXPECT_EQ(first.count, 255u);
    const ReadResult second = port->read(buffer, sizeof buffer);
    EXPECT_EQ(second.count, 45u);
}

TEST(SerialPort, HangUpIsReportedAsGoneNotAsSilence) {
    PtyPair pty;
    SerialOpenError error;
    auto port = openSerialDevice(pty.slavePath(), SerialAccess::ReadWrite, error);
    ASSERT_TRUE(port);
    ASSERT_TRUE(port->setTimeouts(readTimeout100()));
    pty.send("tail");
    pty.closeMaster();
    char buffer[16];
    ReadResult r = port->read(buffer, sizeof buffer);
    // The bytes sent before the hang-up may or may not be readable first. The test accepts both,
    // but any data must be exactly "tail", and the next read must then report Gone.
    if (r.status == ReadStatus::Ok && r.count > 0) {
        EXPECT_EQ(std::string(buffer, r.count), "tail"); // what came before the hang-up
        r = port->read(buffer, sizeof buffer);
    }
    EXPECT_EQ(r.status, ReadStatus::Gone);
    EXPECT_EQ(r.count, 0u);
}

// The device node hangs up under the open port while the other end stays (a pulled USB
// adapter): the read reports the device gone, not silence.
TEST(SerialPort, TheDeviceHangingUpIsGoneNotSilence) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "hanging up the device under the port's exclusive hold needs root";
    }
    PtyPair pty;
    SerialOpenError error;
    auto port = openSerialDevice(pty.slavePath(), SerialAccess::ReadWrite, error);
    ASSERT_TRUE(port);
    ASSERT_TRUE(port->setTimeouts(readTimeout100()));
    // Opened non-blocking so the open cannot wait on the line. TIOCVHANGUP hangs up the terminal
    // itself while the master stays open, so only the device side goes away.
    const int second = ::open(pty.slavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(second, 0);
    ASSERT_EQ(::ioctl(second, TIOCVHANGUP), 0);
    ::close(second);
    char buffer[16];
    const ReadResult r = port->read(buffer, sizeof buffer);
    EXPECT_EQ(r.status, ReadStatus::Gone);
    EXPECT_EQ(r.count, 0u);
}

// While the first port holds the device, a second open must fail as Busy and record the path. Once
// the first is closed, the same path must open again.
TEST(SerialPort, SecondOpenOfAHeldDeviceIsBusy) {
    PtyPair pty;
    SerialOpenError error;
    auto first = openSerialDevice(pty.slavePath(), SerialAccess::ReadWrite, error);
    ASSERT_TRUE(first);
    auto second = openSerialDevice(pty.slavePath(), SerialAccess::ReadWrite, error);
    EXPECT_FALSE(second);
    EXPECT_EQ(error.kind, OpenFailureKind::Busy);
    EXPECT_EQ(error.path, pty.slavePath());
    first->close();
    EXPECT_FALSE(first->isOpen());
    auto third = openSerialDevice(pty.slavePath(), SerialAccess::ReadWrite, error);
    EXPECT_TRUE(third) << error.message();
}

TEST(SerialPort, MissingDeviceSaysSoWithItsPath) {
    SerialOpenError error;
    auto port = openSerialDevice("/dev/ttyVorpanelNoSuchDevice", SerialAccess::Read, error);
    EXPECT_FALSE(port);
    EXPECT_EQ(error.kind, OpenFailureKind::Missing);
    EXPECT_EQ(error.errnoValue, ENOENT);
    EXPECT_EQ(error.path, "/dev/ttyVorpanelNoSuchDevice");
    // The message must name the path followed by ": ", and the description must not be empty.
    EXPECT_NE(error.message().find("/dev/ttyVorpanelNoSuchDevice: "), std::string::npos);
    EXPECT_FALSE(error.description.empty());
}

TEST(SerialPort, PermissionDeniedIsItsOwnClass) {
    const auto path = tempFile("locked", "x");
    ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
    int kind = -1;
    // As root, permission bits do not stop the open, so a forked child drops to an unprivileged
    // group and user. It reports the result through its exit status.
    if (::geteuid() == 0) {
        // Root opens anything: try as an unprivileged user in a child.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Exit status 100 means the privileges could not be dropped and the test is skipped.
            // 101 means the open succeeded. Any other value is the OpenFailureKind as an int.
            // _exit leaves the child without running gtest teardown or exit handlers.
            if (::setgid(65534) != 0 || ::setuid(65534) != 0) {
                ::_exit(100);
            }
            SerialOpenError e;
            auto port = openSerialDevice(path.string(), SerialAccess::Read, e);
            ::_exit(port ? 101 : static_cast<int>(e.kind));
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        kind = WEXITSTATUS(status);
    } else {
        // Not root, so mode 0 is enough to refuse the open.
        ASSERT_EQ(::chmod(path.c_str(), 0), 0);
        SerialOpenError e;
        auto port = openSerialDevice(path.string(), SerialAccess::Read, e);
        kind = port ? 101 : static_cast<int>(e.kind);
    }
    std::filesystem::remove(path);
    if (kind == 100) {
        GTEST_SKIP() << "this machine lets no process drop root";
    }
    EXPECT_EQ(kind, static_cast<int>(OpenFailureKind::Permission));
}

TEST(SerialPort, ErrnoClasses) {
    const struct {
        int e;
        OpenFailureKind kind;
    } cases[] = {
        {0, OpenFailureKind::None},
        {ENOENT, OpenFailureKind::Missing},
        {ENODEV, OpenFailureKind::Missing},
        {ENXIO, OpenFailureKind::Missing},
        {EACCES, OpenFailureKind::Permission},
        {EPERM, OpenFailureKind::Permission},
        {EBUSY, OpenFailureKind::Busy},
        {EWOULDBLOCK, OpenFailureKind::Busy},
        {EINVAL, OpenFailureKind::Other},
    };
    // Zero must map to None, and an errno outside every class, EINVAL here, to Other.
    for (const auto& c : cases) {
        EXPECT_EQ(classifyOpenErrno(c.e), c.kind) << c.e;
    }
}

// A regular file opens but is not a terminal, so every termios-based call returns false. Reads
// return the file's bytes, then Ok with zero at end of file.
TEST(SerialPort, APlainFileReadsToItsEndAndHasNoLineSettings) {
    const auto path = tempFile("plain", "Tests: 2\n");
    SerialOpenError error;
    auto port = openSerialDevice(path.string(), SerialAccess::Read, error);
    ASSERT_TRUE(port) << error.message();
    EXPECT_FALSE(port->isTerminal());
    EXPECT_FALSE(port->setTimeouts(readTimeout100()));
    EXPECT_FALSE(port->setLineState(SerialLineState{}));
    SerialTimeouts t;
    EXPECT_FALSE(port->getTimeouts(t));
    char buffer[255];
    ReadResult r = port->read(buffer, sizeof buffer);
    EXPECT_EQ(std::string(buffer, r.count), "Tests: 2\n");
    r = port->read(buffer, sizeof buffer);
    EXPECT_EQ(r.status, ReadStatus::Ok);
    EXPECT_EQ(r.count, 0u);
    // Releases the port before the file is removed.
    port.reset();
    std::filesystem::remove(path);
}

TEST(SerialPort, ADirectoryIsNoDevice) {
    SerialOpenError error;
    auto port = openSerialDevice(std::filesystem::temp_directory_path().string(),
                                 SerialAccess::Read, error);
    EXPECT_FALSE(port);
    EXPECT_TRUE(error.failed());
}

TEST(SerialPort, ClosedPortFailsEveryCall) {
    PtyPair pty;
    SerialOpenError error;
    auto port = openSerialDevice(pty.slavePath(), SerialAccess::ReadWrite, error);
    ASSERT_TRUE(port);
    port->close();
    char buffer[4];
    // Any status other than Ok is accepted; only success is ruled out.
    EXPECT_NE(port->read(buffer, sizeof buffer).status, ReadStatus::Ok);
    EXPECT_FALSE(port->write("x", 1).ok);
    EXPECT_FALSE(port->setTimeouts(readTimeout100()));
}

} // namespace
} // namespace vorpanel
