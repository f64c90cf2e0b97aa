/*
 * Adapts a SerialPort to the ClockLine interface of the FST clock exchange and builds the opener
 * that yields one. The opener resolves COM<n> to a device path, opens that path for reading and
 * writing, and wraps the port. applyTimeouts records the port's earlier time-outs before replacing
 * them, and the destructor restores them and closes the port. Read outcomes are folded into
 * ClockLineRead, with errors turned into delayed empty reads.
 */
#include "tools/core/serial_clock_line.h"

#include <chrono>
#include <thread>
#include <utility>

namespace vorpanel {

namespace {

constexpr std::uint32_t kReadTimeoutMs = 100;
constexpr std::uint32_t kFstBaudRate = 57600;

class SerialClockLine : public ClockLine {
public:
    explicit SerialClockLine(std::unique_ptr<SerialPort> port) : port_(std::move(port)) {}

    ~SerialClockLine() override {
        // Only time-outs that were actually read back are restored; if getTimeouts failed,
        // earlier_ is never used.
        if (savedTimeouts_) {
            port_->setTimeouts(earlier_);
        }
        port_->close();
    }

    bool applyTimeouts() override {
        // The earlier time-outs are saved before the new ones are set, so the destructor restores
        // them even when setTimeouts then fails.
        savedTimeouts_ = port_->getTimeouts(earlier_);
        SerialTimeouts timeouts;
        // Only the total read constant is set; every other field stays as SerialTimeouts
        // initialises it.
        timeouts.readTotalConstant = kReadTimeoutMs;
        return port_->setTimeouts(timeouts);
    }

    bool applyFstLineState() override {
        SerialLineState state;
        state.baudRate = kFstBaudRate;
        return port_->setLineState(state);
    }

    ClockLineRead read(char* buffer, std::size_t capacity) override {
        const ReadResult result = port_->read(buffer, capacity);
        switch (result.status) {
        case ReadStatus::Ok:
            return ClockLineRead{result.count, false};
        case ReadStatus::Gone:
            return ClockLineRead{0, true};
        case ReadStatus::Error:
            break;
        }
        // A failed read counts as an empty one; it waits out the time-out so that a
        // line that keeps failing is not polled in a tight loop.
        std::this_thread::sleep_for(std::chrono::milliseconds(kReadTimeoutMs));
        return ClockLineRead{0, false};
    }

    bool write(const char* bytes, std::size_t size) override {
        const WriteResult result = port_->write(bytes, size);
        // A short write counts as a failure: if 22 bytes are asked for and 20 are taken, the
        // result is false.
        return result.ok && result.count == size;
    }

private:
    std::unique_ptr<SerialPort> port_;
    SerialTimeouts earlier_;
    bool savedTimeouts_ = false;
};

} // namespace

ClockLineOpener serialClockLineOpener(PortPathResolver resolve, SerialOpener open,
                                      OpenFailureDescriber describe) {
    return [resolve = std::move(resolve), open = std::move(open),
            describe = std::move(describe)](int portNumber) {
        const std::string path = resolve(portNumber);
        SerialOpenError error;
        std::unique_ptr<SerialPort> port = open(path, SerialAccess::ReadWrite, error);
        if (!port) {
            // When the opener left no error, the path is filled in so that a describer can still
            // name the device.
            if (!error.failed()) {
                error.path = path;
            }
            // The text comes from the caller's describer if there is one, else the error's own
            // message, else just the path.
            throw ClockLineOpenError(describe         ? describe(error)
                                     : error.failed() ? error.message()
                                                      : path);
        }
        // Converting to unique_ptr<ClockLine> makes the lambda's deduced return type the base
        // pointer that ClockLineOpener expects.
        return std::unique_ptr<ClockLine>(std::make_unique<SerialClockLine>(std::move(port)));
    };
}

} // namespace vorpanel
