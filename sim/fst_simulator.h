#pragma once
// Plays the AlcoSensor FST on a line: "Running\n" at an interval until the console answers
// "U\n", then the memory download, then "Running\n" again; takes the set-clock command.
// In test mode it sends a test printout at each interval instead. Runs on a thread of its
// own (start/stop) or on the caller's (run), or step by step (announce, serve).

#include "sim/clock_command.h"
#include "sim/fst_download.h"
#include "sim/sim_line.h"
#include "sim/simulator_runner.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vorpanel::sim {

struct FstSimulatorOptions {
    std::size_t records = 10; // tests in the generated memory
    std::uint32_t seed = 1;
    std::optional<std::string> download; // sent instead of a generated memory
    std::chrono::milliseconds interval{1000};
    bool pace = false;                      // at the real line speed instead of at once
    std::optional<std::size_t> hangupAfter; // close the line after this many payload bytes
    std::optional<std::size_t> stallAfter;  // fall silent once after this many payload bytes
    std::chrono::milliseconds stallFor{0};  // for this long
    bool garbage = false;                   // bytes fitting no grammar halfway through
    bool testMode = false;                  // test printouts (9600 baud) instead of downloads
    // Called on the simulator's thread for every "T ..." line received.
    std::function<void(const ClockCommand&)> onClockCommand;
    // Called on the simulator's thread with a short note of each thing done or received.
    std::function<void(std::string_view)> onNote;
};

// What one serve step met.
enum class ServeResult { Idle, Downloaded, ClockSet, Stopped, HungUp, LineFailed };

class FstSimulator {
public:
    // Takes ownership of fd (a pseudo-terminal master or a device set up by the caller).
    FstSimulator(int fd, FstSimulatorOptions options);
    ~FstSimulator(); // stops and joins
    FstSimulator(const FstSimulator&) = delete;
    FstSimulator& operator=(const FstSimulator&) = delete;

    // Runs until stopped or until the line ends (hang-up fault, failure).
    RunEnd run();
    void start();  // run() on a thread of its own
    void stop();   // prompt; safe from any thread; a stopped simulator stays stopped
    RunEnd wait(); // joins the thread started by start()

    // One announcement ("Running\n"); lost when nobody holds the far end.
    SendResult announce();
    // Reads commands until the deadline, acting on each; returns after the first one
    // acted on (download or clock), or at the deadline.
    ServeResult serve(SimClock::time_point deadline);
    // The memory download (as configured) and, in test mode, the next test printout.
    SendResult sendDownload();
    SendResult sendTestPrintout();

    const std::string& downloadText() const { return downloadText_; }
    std::size_t announcements() const { return announcements_.load(); }
    std::size_t downloads() const { return downloads_.load(); }
    std::size_t printouts() const { return printouts_.load(); }
    // Whether the thread started by start() has finished its run.
    bool finished() const { return runner_.finished(); }
    // Waits until done() holds, checked after every transmission and at the end of the
    // run; false when the bound passes first. done() reads the counters above.
    bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds bound) {
        return runner_.progress().waitUntil(done, bound);
    }
    std::size_t payloadSent() const { return line_.payloadSent(); }
    const std::string& lineError() const { return line_.error(); }

    // The line speed the instrument uses in the configured mode.
    unsigned baud() const { return options_.testMode ? 9600 : 57600; }

private:
    void note(std::string_view text);
    RunEnd endOf(SendResult r) const;

    FstSimulatorOptions options_;
    SimLine line_;
    FstDownload memory_;
    std::string downloadText_;
    std::string input_;
    std::size_t nextPrintout_ = 0;
    std::atomic<std::size_t> announcements_{0}, downloads_{0}, printouts_{0};
    SimulatorRunner runner_;
};

} // namespace vorpanel::sim
