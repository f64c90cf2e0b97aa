#pragma once
// The serial line as the FST clock exchange uses it: opened exclusively for reading and
// writing, a 100 ms read time-out, the FST line settings, reads and writes. Closing the
// line (destroying the object) puts its earlier settings back.

#include <cstddef>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

namespace vorpanel {

// The outcome of one read.
struct ClockLineRead {
    std::size_t count = 0; // bytes placed in the buffer; 0 after the time-out
    bool gone = false;     // the device has vanished; no further read can succeed
};

class ClockLine {
public:
    virtual ~ClockLine() = default;
    // Total read time-out 100 ms, no write time-out. False when the line refuses it.
    virtual bool applyTimeouts() = 0;
    // 57600 baud, 8 data bits, no parity, one stop bit, no flow control, DTR and RTS off.
    // False when the line refuses it.
    virtual bool applyFstLineState() = 0;
    // Reads up to `capacity` bytes, waiting at most the read time-out.
    virtual ClockLineRead read(char* buffer, std::size_t capacity) = 0;
    // Writes all bytes; false when the line did not take them all.
    virtual bool write(const char* bytes, std::size_t size) = 0;
};

// The port cannot be opened. `detail` names the device and the system's reason.
class ClockLineOpenError : public std::runtime_error {
public:
    explicit ClockLineOpenError(const std::string& detail) : std::runtime_error(detail) {}
};

// Opens the line of port number n (COM<n>); throws ClockLineOpenError when it cannot.
using ClockLineOpener = std::function<std::unique_ptr<ClockLine>(int portNumber)>;

} // namespace vorpanel
