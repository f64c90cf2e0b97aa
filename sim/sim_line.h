#pragma once
// The simulator's end of the serial line: a descriptor (pseudo-terminal master or a real
// device) written at the pace of a real line or at once, with the hang-up fault, and
// waits that a stop request cuts short at once.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vorpanel::sim {

using SimClock = std::chrono::steady_clock;

enum class SendResult {
    Sent,       // every byte written
    Stopped,    // a stop was requested; the rest was not sent
    HungUp,     // the hang-up limit was reached: the line is now closed
    NoListener, // nobody holds the far end of the pseudo-terminal: the rest is lost
    Failed,     // the descriptor failed (see error())
};

enum class WaitResult { Input, Timeout, Stopped, Failed };

class SimLine {
public:
    // Takes ownership of fd and makes it non-blocking.
    explicit SimLine(int fd);
    ~SimLine();
    SimLine(const SimLine&) = delete;
    SimLine& operator=(const SimLine&) = delete;

    // 0 sends at once; otherwise baud / 10 bytes per second (8N1: ten bits a byte).
    void setPace(unsigned baud) { baud_ = baud; }
    // Closes the line once this many payload bytes have been sent.
    void setHangupAfter(std::optional<std::size_t> bytes) { hangupAfter_ = bytes; }
    // Once this many payload bytes have been sent, falls silent for `pause` (once), then
    // goes on: an instrument that stalls in the middle of a transmission.
    void setStallAfter(std::optional<std::size_t> bytes, std::chrono::milliseconds pause) {
        stallAfter_ = bytes;
        stallPause_ = pause;
    }

    // Thread-safe and async-signal-safe; every wait returns promptly afterwards.
    void requestStop() noexcept;
    bool stopRequested() const noexcept { return stop_.load(); }

    // Writes bytes. Payload bytes (transmissions) count toward the hang-up limit;
    // announcements do not. Bytes nobody can hear (no one holds the far end of a
    // pseudo-terminal) are dropped, as on a serial line with nothing plugged in.
    SendResult send(std::string_view bytes, bool payload);

    // Waits until input arrives (appended to into), the deadline passes or a stop is
    // requested.
    WaitResult waitInput(std::string& into, SimClock::time_point deadline);

    // Whether nobody holds the far end of a pseudo-terminal (never opened, or closed again).
    bool listenerGone() const;
    // Drops bytes written but not yet read by the far end (stale announcements, what
    // nobody heard).
    void dropUnread();

    // Closes the line once the far end has taken what was written (bounded wait). Works
    // for any user, also while the far end holds the line exclusively.
    void hangUp();

    bool isOpen() const { return fd_ >= 0; }
    bool isPseudoTerminal() const { return !slavePath_.empty(); }
    // Read by the test's thread while the simulator's thread writes.
    std::size_t payloadSent() const { return payloadSent_.load(); }
    const std::string& error() const { return error_; }

private:
    // Sleeps until the deadline; false when a stop cut it short.
    bool pause(SimClock::time_point deadline);
    SendResult sendBytes(std::string_view bytes, bool payload);
    SendResult writeAll(const char* data, std::size_t n);

    // Bytes written to the far end that it has not read yet; -1 when that cannot be known.
    int unreadByFarEnd() const;
    // Whether someone holds the far end of the pseudo-terminal now.
    bool farEndHeld() const;

    int fd_ = -1;
    int stopFd_ = -1;
    // A pseudo-terminal's own descriptor of its far end, taken from the master before anyone
    // else opens it (so an exclusive listener cannot keep it out): through it the line sees
    // what the listener has not read and drops what nobody heard, without opening the
    // device path. -1 when not a pseudo-terminal or the system cannot give one.
    int peerFd_ = -1;
    // Opens and closes of the far end by others, watched because the peer descriptor keeps
    // the far end open, so the master no longer reports a hang-up when they leave.
    int watchFd_ = -1;
    mutable int listeners_ = 0;
    std::atomic<bool> stop_{false};
    std::string slavePath_;
    bool primed_ = false;
    unsigned baud_ = 0;
    std::optional<std::size_t> hangupAfter_;
    std::optional<std::size_t> stallAfter_;
    std::chrono::milliseconds stallPause_{0};
    bool stalled_ = false;
    std::atomic<std::size_t> payloadSent_ = 0;
    std::string error_;
};

} // namespace vorpanel::sim
