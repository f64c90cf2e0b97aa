#pragma once
// A pseudo-terminal pair: the master end plays an instrument (or a test's far side of the
// line), the slave path is what the serial layer opens as if it were a real port.

#include <string>

namespace vorpanel {

class PseudoTerminal {
public:
    // Opens a new pair with the line in raw mode (no echo, no line editing, no newline
    // translation, 8 data bits). Throws std::system_error naming the step that failed.
    PseudoTerminal();
    ~PseudoTerminal();

    PseudoTerminal(PseudoTerminal&& other) noexcept;
    PseudoTerminal& operator=(PseudoTerminal&& other) noexcept;
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    // The master descriptor (blocking, close-on-exec); -1 once released or closed.
    int master() const noexcept { return master_; }

    // The device path of the slave end, e.g. /dev/pts/7. It stays valid while the master
    // is open (or a slave descriptor is).
    const std::string& slavePath() const noexcept { return slavePath_; }

    // Hands the master descriptor over; the caller closes it.
    int releaseMaster() noexcept;

    // Closes the master end: whoever holds the slave sees the line hang up
    // (read() returns 0 or fails with EIO, poll() reports POLLHUP).
    void closeMaster() noexcept;

    // Opens the slave end as a host would (O_RDWR | O_NOCTTY | O_CLOEXEC plus extraFlags,
    // e.g. O_NONBLOCK); the caller closes it. Throws std::system_error on failure.
    int openSlave(int extraFlags = 0) const;

private:
    int master_ = -1;
    std::string slavePath_;
};

// Puts a terminal descriptor into raw mode (cfmakeraw, receiver on, no modem control).
// Throws std::system_error on failure.
void makeRawTerminal(int fd);

} // namespace vorpanel
