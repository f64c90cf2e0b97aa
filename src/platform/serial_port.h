#pragma once
// The serial line as the reader threads use it: open a device exclusively, read and set
// the time-outs, set the line state, read with a time-out, write, close. The interface is
// shaped after the Windows communications calls so that a Win32 version can fill it; the
// POSIX version here works on serial devices, pseudo-terminals and plain files (an input
// file stands in for a port).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace vorpanel {

enum class SerialAccess { Read, ReadWrite };

// Why a device could not be opened, in the classes an operator can act on.
enum class OpenFailureKind {
    None,
    Missing,    // no such device (ENOENT, ENODEV, ENXIO)
    Permission, // EACCES, EPERM: on Linux the user is usually not in the "dialout" group
    Busy,       // held by another program (EBUSY, or its lock is taken)
    Other,
};

struct SerialOpenError {
    std::string path;        // the device path that was tried
    int errnoValue = 0;      // the system's error number
    std::string description; // the system's text for it (strerror)
    OpenFailureKind kind = OpenFailureKind::None;

    bool failed() const { return kind != OpenFailureKind::None; }
    // "<path>: <description>", for a message box or a log line.
    std::string message() const;
};

OpenFailureKind classifyOpenErrno(int errnoValue);

// Read and write time-outs in milliseconds, with the meaning of COMMTIMEOUTS:
// a read returns when the buffer is full or the total time-out
// (readTotalConstant + readTotalMultiplier * bytes asked) has passed, or, with an
// interval time-out, when the line has been quiet that long after a byte. An interval of
// kReadIntervalNoWait with zero totals returns at once with what is waiting. All zero
// blocks until the buffer is full.
struct SerialTimeouts {
    static constexpr std::uint32_t kReadIntervalNoWait = 0xFFFFFFFFu;

    std::uint32_t readInterval = 0;
    std::uint32_t readTotalMultiplier = 0;
    std::uint32_t readTotalConstant = 0;
    std::uint32_t writeTotalMultiplier = 0;
    std::uint32_t writeTotalConstant = 0;

    // The device's own fields behind time-outs read with getTimeouts (on a POSIX terminal
    // VMIN and VTIME), so that giving them back to setTimeouts restores exactly what the
    // device held, also what the time-outs above cannot say (VMIN 5). Empty in time-outs a
    // caller builds; not compared.
    struct DeviceFields {
        std::uint8_t minimumCount = 0; // VMIN
        std::uint8_t time = 0;         // VTIME, in tenths of a second
    };
    std::optional<DeviceFields> device;

    friend bool operator==(const SerialTimeouts& a, const SerialTimeouts& b) {
        return a.readInterval == b.readInterval && a.readTotalMultiplier == b.readTotalMultiplier &&
               a.readTotalConstant == b.readTotalConstant &&
               a.writeTotalMultiplier == b.writeTotalMultiplier &&
               a.writeTotalConstant == b.writeTotalConstant;
    }
};

enum class SerialParity { None, Odd, Even };
enum class SerialStopBits { One, Two };

// The line state; the defaults are what the instruments use (8N1, no flow control,
// DTR and RTS off), only the speed differs between them.
struct SerialLineState {
    std::uint32_t baudRate = 9600;
    std::uint8_t dataBits = 8;
    SerialParity parity = SerialParity::None;
    SerialStopBits stopBits = SerialStopBits::One;
    bool hardwareFlowControl = false; // RTS/CTS
    bool softwareFlowControl = false; // XON/XOFF
    bool dtr = false;
    bool rts = false;
};

enum class ReadStatus {
    Ok,    // count bytes arrived (possibly 0: the time-out passed, or the end of a file)
    Error, // the read failed; the device may still be there
    Gone,  // the device went away: hang-up, EIO, ENODEV; nothing more will come
};

struct ReadResult {
    std::size_t count = 0;
    ReadStatus status = ReadStatus::Ok;
    int errnoValue = 0;
};

struct WriteResult {
    std::size_t count = 0;
    bool ok = true;
    int errnoValue = 0;
};

// An open serial line (or file). Not shared between threads: the thread that reads it
// owns it.
class SerialPort {
public:
    virtual ~SerialPort() = default;

    // False when the device has none (a plain file) or the call fails.
    virtual bool getTimeouts(SerialTimeouts& timeouts) = 0;
    virtual bool setTimeouts(const SerialTimeouts& timeouts) = 0;
    // Sets the whole line state (raw, no echo, no translation). False when rejected.
    virtual bool setLineState(const SerialLineState& state) = 0;

    // Reads up to size bytes within the current time-outs.
    virtual ReadResult read(void* buffer, std::size_t size) = 0;
    // Bytes that a read would find already there, so that it takes them without waiting;
    // 0 when none or not known.
    virtual std::size_t waiting() { return 0; }
    // Writes all bytes (or as many as the line takes before failing).
    virtual WriteResult write(const void* data, std::size_t size) = 0;

    // Releases the device; further calls fail. The destructor closes too.
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // True for a terminal device, false for a plain file.
    virtual bool isTerminal() const = 0;
};

// Opens a device path exclusively (O_NOCTTY, TIOCEXCL and an exclusive lock, which also
// stops root) or, for a plain file, with an exclusive lock. Null on failure, with the
// reason in error.
std::unique_ptr<SerialPort> openSerialDevice(const std::string& path, SerialAccess access,
                                             SerialOpenError& error);

// The open step as a value, so a host or a test can put another implementation in place.
using SerialOpener = std::function<std::unique_ptr<SerialPort>(
    const std::string& path, SerialAccess access, SerialOpenError& error)>;

} // namespace vorpanel
