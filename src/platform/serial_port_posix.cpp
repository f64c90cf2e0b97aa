/*
 * Implements SerialPort on POSIX descriptors. openDevice opens the path non-blocking, refuses
 * directories, takes an exclusive flock and sets TIOCEXCL on terminals, then switches the
 * descriptor back to blocking before wrapping it in PosixSerialPort; each failure closes the
 * descriptor and fills SerialOpenError through fail. The port keeps COMMTIMEOUTS-style time-outs
 * in timeouts_ and enforces them itself with poll() in readNow, while the device's VMIN/VTIME only
 * carry an approximation. Each public read, write and setting call runs a helper and then writes
 * its outcome to the trace when tracing is on.
 */
#include "platform/serial_port.h"

#include "platform/trace.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace vorpanel {

std::string SerialOpenError::message() const {
    return path + ": " + description;
}

// EWOULDBLOCK counts as Busy because a taken flock reports it; 0 maps to None, which fail turns
// into Other.
OpenFailureKind classifyOpenErrno(int errnoValue) {
    switch (errnoValue) {
    case 0:
        return OpenFailureKind::None;
    case ENOENT:
    case ENODEV:
    case ENXIO:
    case ENOTDIR:
        return OpenFailureKind::Missing;
    case EACCES:
    case EPERM:
    case EROFS:
        return OpenFailureKind::Permission;
    case EBUSY:
    case EWOULDBLOCK:
        return OpenFailureKind::Busy;
    default:
        return OpenFailureKind::Other;
    }
}

namespace {

using Clock = std::chrono::steady_clock;

// Errors after which the device is treated as gone for good (ReadStatus::Gone) instead of as a
// passing read failure.
bool isGoneErrno(int e) {
    return e == EIO || e == ENODEV || e == ENXIO || e == EBADF;
}

// Only the listed standard rates are known; 250000, for example, sets known to false and
// applyLineState rejects it with EINVAL.
speed_t speedOf(std::uint32_t baud, bool& known) {
    known = true;
    switch (baud) {
    case 300:
        return B300;
    case 600:
        return B600;
    case 1200:
        return B1200;
    case 2400:
        return B2400;
    case 4800:
        return B4800;
    case 9600:
        return B9600;
    case 19200:
        return B19200;
    case 38400:
        return B38400;
    case 57600:
        return B57600;
    case 115200:
        return B115200;
    case 230400:
        return B230400;
    default:
        known = false;
        return B0;
    }
}

class PosixSerialPort final : public SerialPort {
public:
    // A terminal starts with time-outs derived from its current VMIN/VTIME; a plain file keeps the
    // no-wait default, which readNow ignores for files anyway.
    PosixSerialPort(int fd, bool terminal, std::string path)
        : fd_(fd), terminal_(terminal), path_(std::move(path)) {
        termios tio{};
        if (terminalSettings(tio)) {
            timeouts_ = timeoutsFromTermios(tio);
        }
    }
    ~PosixSerialPort() override { close(); }

    bool getTimeouts(SerialTimeouts& timeouts) override {
        termios tio{};
        if (!terminalSettings(tio)) {
            return false;
        }
        // Returns the time-outs last set or derived at construction, not a fresh reading, plus the
        // device's actual VMIN/VTIME so that setTimeouts can restore them exactly.
        timeouts = timeouts_;
        timeouts.device = SerialTimeouts::DeviceFields{tio.c_cc[VMIN], tio.c_cc[VTIME]};
        return true;
    }

    bool setTimeouts(const SerialTimeouts& timeouts) override {
        const bool ok = applyTimeouts(timeouts);
        if (trace::on()) {
            trace::write("serial", "time-outs " + describe(timeouts) + (ok ? "" : ": rejected"));
        }
        return ok;
    }

    bool setLineState(const SerialLineState& state) override {
        const bool ok = applyLineState(state);
        if (trace::on()) {
            trace::write("serial", "line " + describe(state) + (ok ? "" : ": rejected"));
        }
        return ok;
    }

    ReadResult read(void* buffer, std::size_t size) override {
        const ReadResult result = readNow(buffer, size);
        if (trace::on()) {
            traceRead(buffer, result);
        }
        return result;
    }

    WriteResult write(const void* data, std::size_t size) override {
        const WriteResult result = writeNow(data, size);
        if (trace::on()) {
            trace::write("serial", "write " + trace::bytes(data, result.count) +
                                       (result.ok ? "" : failure(" failed", result.errnoValue)));
        }
        return result;
    }

    // Fails on a plain file or a closed port. timeouts_ changes only after tcsetattr succeeds, so
    // a rejected call leaves reads on the previous time-outs.
    bool applyTimeouts(const SerialTimeouts& timeouts) {
        // The device carries the nearest VMIN/VTIME too, so that others see the
        // time-out; reads themselves keep the exact one with poll().
        termios tio{};
        if (!terminalSettings(tio)) {
            return false;
        }
        applyToTermios(timeouts, tio);
        // DeviceFields from getTimeouts override the approximation, restoring values such as VMIN
        // 5 that applyToTermios never produces.
        if (timeouts.device) {
            tio.c_cc[VMIN] = timeouts.device->minimumCount;
            tio.c_cc[VTIME] = timeouts.device->time;
        }
        if (::tcsetattr(fd_, TCSANOW, &tio) != 0) {
            return false;
        }
        timeouts_ = timeouts;
        return true;
    }

    bool applyLineState(const SerialLineState& state) {
        termios tio{};
        if (!terminalSettings(tio)) {
            return false;
        }
        bool known = false;
        const speed_t speed = speedOf(state.baudRate, known);
        // Checked before anything changes: kSizes is indexed by dataBits - 5, so only 5 to 8 are
        // in range.
        if (!known || state.dataBits < 5 || state.dataBits > 8) {
            errno = EINVAL;
            return false;
        }
        // cfmakeraw resets VMIN and VTIME, so the time-out fields are saved here and put back
        // after it.
        const cc_t vmin = tio.c_cc[VMIN];
        const cc_t vtime = tio.c_cc[VTIME];
        ::cfmakeraw(&tio);
        tio.c_cc[VMIN] = vmin;
        tio.c_cc[VTIME] = vtime;
        // HUPCL is cleared so closing the port does not drop the modem lines; CLOCAL ignores
        // carrier detect and CREAD enables the receiver.
        tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS | HUPCL);
        static constexpr tcflag_t kSizes[] = {CS5, CS6, CS7, CS8};
        tio.c_cflag |= kSizes[state.dataBits - 5] | CLOCAL | CREAD;
        if (state.parity != SerialParity::None) {
            tio.c_cflag |= PARENB;
            // INPCK makes the receiver check parity on input.
            tio.c_iflag |= INPCK;
            if (state.parity == SerialParity::Odd) {
                tio.c_cflag |= PARODD;
            }
        }
        if (state.stopBits == SerialStopBits::Two) {
            tio.c_cflag |= CSTOPB;
        }
        if (state.hardwareFlowControl) {
            tio.c_cflag |= CRTSCTS;
        }
        // Both XON/XOFF directions are cleared first so that switching software flow control off
        // really removes it.
        tio.c_iflag &= ~(IXON | IXOFF | IXANY);
        if (state.softwareFlowControl) {
            tio.c_iflag |= IXON | IXOFF;
        }
        if (::cfsetispeed(&tio, speed) != 0 || ::cfsetospeed(&tio, speed) != 0 ||
            ::tcsetattr(fd_, TCSANOW, &tio) != 0) {
            return false;
        }
        // Modem line results are not checked, so the return value depends only on the termios
        // calls.
        setModemLine(TIOCM_DTR, state.dtr);
        setModemLine(TIOCM_RTS, state.rts);
        return true;
    }

    // Reads like ReadFile under COMMTIMEOUTS: polls in a loop and stops when size bytes arrived,
    // the total deadline passed, or the interval after the last byte passed. For example
    // readTotalConstant 100, readTotalMultiplier 10 and size 8 give a deadline 180 ms after the
    // start. A plain file reads with zero-wait polls until its end or the buffer is full.
    ReadResult readNow(void* buffer, std::size_t size) {
        ReadResult result;
        if (fd_ < 0) {
            result.status = ReadStatus::Error;
            result.errnoValue = EBADF;
            return result;
        }
        if (size == 0) {
            return result;
        }
        auto* out = static_cast<unsigned char*>(buffer);
        // Plain files ignore timeouts_: an all-zero set is used here and waitMs is forced to 0
        // below.
        const SerialTimeouts t = terminal_ ? timeouts_ : SerialTimeouts{};
        const bool noWait = t.readInterval == SerialTimeouts::kReadIntervalNoWait &&
                            t.readTotalConstant == 0 && t.readTotalMultiplier == 0;
        const std::uint64_t totalMs =
            std::uint64_t{t.readTotalConstant} + std::uint64_t{t.readTotalMultiplier} * size;
        const bool hasTotal = totalMs > 0;
        // The interval clock only runs after the first byte; before it the read waits for the
        // total deadline, or, with none, without limit (waitMs -1).
        const bool hasInterval = !noWait && t.readInterval > 0;
        const auto start = Clock::now();
        const auto deadline = start + std::chrono::milliseconds(totalMs);
        auto lastByte = start;

        while (result.count < size) {
            int waitMs = -1;
            if (!terminal_ || noWait) {
                waitMs = 0;
            } else {
                const auto now = Clock::now();
                auto until = Clock::time_point::max();
                if (hasTotal) {
                    until = deadline;
                }
                if (hasInterval && result.count > 0) {
                    until = std::min(until, lastByte + std::chrono::milliseconds(t.readInterval));
                }
                if (until != Clock::time_point::max()) {
                    if (now >= until) {
                        break;
                    }
                    const auto left =
                        std::chrono::ceil<std::chrono::milliseconds>(until - now).count();
                    // Each poll waits at most one minute; the loop recomputes what is left, so
                    // longer deadlines still hold.
                    waitMs = static_cast<int>(std::min<long long>(left, 60'000));
                }
            }
            pollfd pfd{fd_, POLLIN, 0};
            const int ready = ::poll(&pfd, 1, waitMs);
            if (ready < 0) {
                if (errno == EINTR) {
                    continue;
                }
                result.status = ReadStatus::Error;
                result.errnoValue = errno;
                break;
            }
            if (ready == 0) {
                if (waitMs == 0) {
                    break; // nothing waiting and no time to wait
                }
                continue; // the deadline is checked above
            }
            // POLLNVAL means the descriptor itself is no longer valid, so nothing more can be
            // read.
            if (pfd.revents & POLLNVAL) {
                result.status = ReadStatus::Gone;
                result.errnoValue = EBADF;
                break;
            }
            const ssize_t got = ::read(fd_, out + result.count, size - result.count);
            if (got > 0) {
                result.count += static_cast<std::size_t>(got);
                lastByte = Clock::now();
                continue; // a file reads on to the buffer's end or its own
            }
            if (got == 0) {
                // End of a file, or a terminal whose other end has gone.
                if (terminal_ && (pfd.revents & (POLLHUP | POLLERR))) {
                    // Bytes already read come back with status Ok; only a read that got nothing
                    // reports Gone.
                    if (result.count == 0) {
                        result.status = ReadStatus::Gone;
                        result.errnoValue = EIO;
                    }
                }
                break;
            }
            const int e = errno;
            if (e == EINTR || e == EAGAIN) {
                continue;
            }
            // An error after some bytes is not reported: those bytes come back with status Ok.
            if (result.count == 0) {
                result.status = isGoneErrno(e) ? ReadStatus::Gone : ReadStatus::Error;
                result.errnoValue = e;
            }
            break;
        }
        return result;
    }

    // FIONREAD gives the bytes in the input queue; any failure, including on a closed port,
    // reports 0.
    std::size_t waiting() override {
        int count = 0;
        if (fd_ < 0 || ::ioctl(fd_, FIONREAD, &count) != 0 || count < 0) {
            return 0;
        }
        return static_cast<std::size_t>(count);
    }

    // Loops until every byte is written; a write of 0 bytes ends the loop as a failure with EIO so
    // it cannot spin. The descriptor is blocking after openDevice, so each write waits for room.
    WriteResult writeNow(const void* data, std::size_t size) {
        WriteResult result;
        if (fd_ < 0) {
            result.ok = false;
            result.errnoValue = EBADF;
            return result;
        }
        const auto* in = static_cast<const unsigned char*>(data);
        while (result.count < size) {
            const ssize_t put = ::write(fd_, in + result.count, size - result.count);
            if (put > 0) {
                result.count += static_cast<std::size_t>(put);
                continue;
            }
            if (put < 0 && errno == EINTR) {
                continue;
            }
            result.ok = false;
            result.errnoValue = put < 0 ? errno : EIO;
            break;
        }
        return result;
    }

    // After the first call fd_ is -1, so later calls, including the destructor's, return at once.
    // The exclusive mode and the lock are released before the descriptor is closed.
    void close() override {
        if (fd_ < 0) {
            return;
        }
        if (trace::on()) {
            trace::write("serial", "close " + path_);
        }
        if (terminal_) {
            ::ioctl(fd_, TIOCNXCL);
        }
        ::flock(fd_, LOCK_UN);
        ::close(fd_);
        fd_ = -1;
    }

    bool isOpen() const override { return fd_ >= 0; }
    bool isTerminal() const override { return terminal_; }

private:
    // VMIN 0 with VTIME 0 is no wait; VMIN 0 with VTIME t is a total of t tenths (VTIME 5 gives
    // 500 ms); VMIN above 0 with VTIME t is an interval. VMIN above 0 with VTIME 0 leaves
    // everything zero, blocking until full. VMIN's own count is not kept.
    static SerialTimeouts timeoutsFromTermios(const termios& tio) {
        SerialTimeouts t;
        const unsigned vmin = tio.c_cc[VMIN];
        const unsigned vtime = tio.c_cc[VTIME];
        if (vmin == 0 && vtime == 0) {
            t.readInterval = SerialTimeouts::kReadIntervalNoWait;
        } else if (vmin == 0) {
            t.readTotalConstant = vtime * 100;
        } else if (vtime > 0) {
            t.readInterval = vtime * 100;
        }
        return t;
    }

    // Times round up to tenths and are clamped to 1..255, so 150 ms becomes VTIME 2 and 30000 ms
    // becomes 255. The per-byte multiplier is dropped because VTIME cannot depend on the read
    // size.
    static void applyToTermios(const SerialTimeouts& t, termios& tio) {
        auto tenths = [](std::uint64_t ms) {
            return static_cast<cc_t>(std::clamp<std::uint64_t>((ms + 99) / 100, 1, 255));
        };
        if (t.readInterval == SerialTimeouts::kReadIntervalNoWait && t.readTotalConstant == 0 &&
            t.readTotalMultiplier == 0) {
            tio.c_cc[VMIN] = 0;
            tio.c_cc[VTIME] = 0;
        } else if (t.readTotalConstant != 0 || t.readTotalMultiplier != 0) {
            tio.c_cc[VMIN] = 0;
            tio.c_cc[VTIME] = tenths(t.readTotalConstant);
        } else if (t.readInterval != 0) {
            tio.c_cc[VMIN] = 1;
            tio.c_cc[VTIME] = tenths(t.readInterval);
        } else {
            tio.c_cc[VMIN] = 1;
            tio.c_cc[VTIME] = 0;
        }
    }

    void setModemLine(int line, bool on) {
        // Pseudo-terminals have no modem lines; that is not an error of the line state.
        ::ioctl(fd_, on ? TIOCMBIS : TIOCMBIC, &line);
    }

    // The terminal's settings now; false, with errno set, when this is no open terminal.
    bool terminalSettings(termios& tio) const {
        // errno is set so that callers who only see false can still report why.
        if (fd_ < 0 || !terminal_) {
            errno = fd_ < 0 ? EBADF : ENOTTY;
            return false;
        }
        return ::tcgetattr(fd_, &tio) == 0;
    }

    static std::string failure(const char* what, int e) {
        return std::string(what) + " (" + std::strerror(e) + ")";
    }

    static std::string describe(const SerialTimeouts& t) {
        if (t.readInterval == SerialTimeouts::kReadIntervalNoWait && t.readTotalConstant == 0 &&
            t.readTotalMultiplier == 0) {
            return "read: no wait";
        }
        return "read: total " + std::to_string(t.readTotalConstant) + " ms + " +
               std::to_string(t.readTotalMultiplier) + " ms a byte, interval " +
               std::to_string(t.readInterval) + " ms";
    }

    // Builds the short form used in traces, e.g. "9600 baud 8N1, no flow control, DTR off, RTS
    // off".
    static std::string describe(const SerialLineState& l) {
        const char parity = l.parity == SerialParity::None  ? 'N'
                            : l.parity == SerialParity::Odd ? 'O'
                                                            : 'E';
        return std::to_string(l.baudRate) + " baud " + std::to_string(l.dataBits) + parity +
               (l.stopBits == SerialStopBits::One ? "1" : "2") +
               (l.hardwareFlowControl ? ", RTS/CTS" : "") +
               (l.softwareFlowControl ? ", XON/XOFF" : "") +
               (!l.hardwareFlowControl && !l.softwareFlowControl ? ", no flow control" : "") +
               ", DTR " + (l.dtr ? "on" : "off") + ", RTS " + (l.rts ? "on" : "off");
    }

    // A quiet line reads nothing ten times a second: the first empty read is written,
    // the others only counted, in the line of the next read that brings something.
    void traceRead(const void* buffer, const ReadResult& r) {
        if (r.status == ReadStatus::Gone) {
            trace::write("serial", "hang-up: " + path_ + failure(" is gone", r.errnoValue));
        } else if (r.status == ReadStatus::Error) {
            trace::write("serial", failure("read failed", r.errnoValue));
        } else if (r.count == 0) {
            // emptyReads_ counts the first empty read too, hence the minus one below: three empty
            // reads and then data give "after 2 more empty reads".
            if (emptyReads_++ == 0) {
                trace::write("serial", "read 0 bytes (further empty reads are counted)");
            }
            return;
        } else {
            std::string line = "read " + trace::bytes(buffer, r.count);
            if (emptyReads_ > 1) {
                line += " (after " + std::to_string(emptyReads_ - 1) + " more empty reads)";
            }
            trace::write("serial", line);
        }
        // A failure or data line ends the quiet run, so the next empty read is written again.
        emptyReads_ = 0;
    }

    int fd_ = -1;
    bool terminal_ = false;
    std::string path_;
    std::size_t emptyReads_ = 0;
    // Starts as no wait, which readNow uses until a terminal's constructor or setTimeouts replaces
    // it.
    SerialTimeouts timeouts_{SerialTimeouts::kReadIntervalNoWait, 0, 0, 0, 0, {}};
};

// classifyOpenErrno gives None only for 0, which is mapped to Other so that failed() stays true
// after any failure.
void fail(SerialOpenError& error, const std::string& path, int e) {
    error.path = path;
    error.errnoValue = e;
    error.description = std::strerror(e);
    error.kind = classifyOpenErrno(e);
    if (error.kind == OpenFailureKind::None) {
        error.kind = OpenFailureKind::Other;
    }
}

std::unique_ptr<SerialPort> openDevice(const std::string& path, SerialAccess access,
                                       SerialOpenError& error) {
    // Cleared first so a successful open leaves kind None and failed() false.
    error = SerialOpenError{};
    const int mode = access == SerialAccess::ReadWrite ? O_RDWR : O_RDONLY;
    // Non-blocking so that opening a modem line does not wait for carrier.
    const int fd = ::open(path.c_str(), mode | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        fail(error, path, errno);
        return nullptr;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int e = errno;
        ::close(fd);
        fail(error, path, e);
        return nullptr;
    }
    // Opening a directory read-only can succeed, so it is refused with EISDIR.
    if (S_ISDIR(st.st_mode)) {
        ::close(fd);
        fail(error, path, EISDIR);
        return nullptr;
    }
    // TIOCEXCL does not stop root; the lock does, for every program that asks for it.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int e = errno;
        ::close(fd);
        // A taken lock is reported as EBUSY, so the system's text names the device as busy.
        fail(error, path, e == EWOULDBLOCK ? EBUSY : e);
        return nullptr;
    }
    const bool terminal = ::isatty(fd) == 1;
    // With TIOCEXCL set, further opens of the terminal by programs without privilege fail.
    if (terminal && ::ioctl(fd, TIOCEXCL) != 0) {
        const int e = errno;
        ::close(fd);
        fail(error, path, e);
        return nullptr;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    // Back to blocking mode so reads rely on poll for waiting and writes wait for room; on failure
    // the exclusive mode is undone here, and the flock goes with the close.
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        const int e = errno;
        if (terminal) {
            ::ioctl(fd, TIOCNXCL);
        }
        ::close(fd);
        fail(error, path, e);
        return nullptr;
    }
    return std::make_unique<PosixSerialPort>(fd, terminal, path);
}

} // namespace

// Opens through openDevice and traces the outcome, including the system's error text on failure.
std::unique_ptr<SerialPort> openSerialDevice(const std::string& path, SerialAccess access,
                                             SerialOpenError& error) {
    std::unique_ptr<SerialPort> port = openDevice(path, access, error);
    if (trace::on()) {
        const char* mode = access == SerialAccess::ReadWrite ? "read-write" : "read-only";
        trace::write("serial", "open " + path + " " + mode +
                                   (port == nullptr      ? ": failed (" + error.description + ")"
                                    : port->isTerminal() ? ": terminal"
                                                         : ": file"));
    }
    return port;
}

} // namespace vorpanel
