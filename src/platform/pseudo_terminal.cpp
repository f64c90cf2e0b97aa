/*
 * Creates a pseudo-terminal pair, puts its line in raw mode, and manages ownership of the master
 * descriptor. The constructor opens the master, grants and unlocks it, records the slave's path
 * and makes the line raw. If any of these steps fails, it closes the master before rethrowing, so
 * a half-built object leaves no open descriptor. Moves hand the master over and leave -1 behind,
 * which closeMaster and the destructor treat as nothing to close.
 */
#include "platform/pseudo_terminal.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <system_error>
#include <termios.h>
#include <unistd.h>
#include <utility>

namespace vorpanel {

namespace {

[[noreturn]] void throwErrno(const std::string& what) {
    throw std::system_error(errno, std::generic_category(), what);
}

} // namespace

void makeRawTerminal(int fd) {
    termios tio{};
    if (tcgetattr(fd, &tio) != 0)
        throwErrno("tcgetattr");
    cfmakeraw(&tio);
    // CREAD enables the receiver and CLOCAL makes the line ignore modem control signals.
    tio.c_cflag |= CREAD | CLOCAL;
    // With VMIN 1 and VTIME 0, a blocking read returns as soon as one byte has arrived, with no
    // timer.
    tio.c_cc[VMIN] = 1;
    tio.c_cc[VTIME] = 0;
    if (tcsetattr(fd, TCSANOW, &tio) != 0)
        throwErrno("tcsetattr");
}

PseudoTerminal::PseudoTerminal() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0)
        throwErrno("posix_openpt");
    try {
        if (grantpt(master_) != 0)
            throwErrno("grantpt");
        if (unlockpt(master_) != 0)
            throwErrno("unlockpt");
        char name[128];
        if (int rc = ptsname_r(master_, name, sizeof name); rc != 0) {
            // ptsname_r returns its error code instead of setting errno, so the code is stored in
            // errno for throwErrno.
            errno = rc;
            throwErrno("ptsname_r");
        }
        slavePath_ = name;
        // On Linux the master's termios calls reach the slave's line discipline, which is
        // where echo and newline translation would happen.
        makeRawTerminal(master_);
    } catch (...) {
        ::close(master_);
        master_ = -1;
        throw;
    }
}

PseudoTerminal::~PseudoTerminal() {
    closeMaster();
}

PseudoTerminal::PseudoTerminal(PseudoTerminal&& other) noexcept
    : master_(std::exchange(other.master_, -1)), slavePath_(std::move(other.slavePath_)) {}

PseudoTerminal& PseudoTerminal::operator=(PseudoTerminal&& other) noexcept {
    if (this != &other) {
        closeMaster();
        master_ = std::exchange(other.master_, -1);
        slavePath_ = std::move(other.slavePath_);
    }
    return *this;
}

int PseudoTerminal::releaseMaster() noexcept {
    return std::exchange(master_, -1);
}

void PseudoTerminal::closeMaster() noexcept {
    if (master_ >= 0)
        ::close(std::exchange(master_, -1));
}

int PseudoTerminal::openSlave(int extraFlags) const {
    if (slavePath_.empty())
        throw std::system_error(std::make_error_code(std::errc::bad_file_descriptor),
                                "pseudo-terminal has no slave");
    int fd = ::open(slavePath_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC | extraFlags);
    if (fd < 0)
        throwErrno("open " + slavePath_);
    return fd;
}

} // namespace vorpanel
