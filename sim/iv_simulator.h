#pragma once
// Plays the AlcoSensor IV on a line: a printout at each interval, the four forms in turn
// (or the chosen ones, or the text of a file). The IV only sends; it reads nothing.

#include "sim/fst_simulator.h"
#include "sim/iv_printout.h"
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
#include <vector>

namespace vorpanel::sim {

struct IvSimulatorOptions {
    std::vector<IvForm> forms = {IvForm::SingleTest, IvForm::MemoryList, IvForm::ResultsList,
                                 IvForm::CalibrationFirst};
    std::size_t tests = 5; // entries of the list forms
    std::uint32_t seed = 1;
    std::optional<std::string> printout; // sent instead of generated printouts
    std::chrono::milliseconds interval{5000};
    bool pace = false; // 9600 baud instead of at once
    std::optional<std::size_t> hangupAfter;
    std::optional<std::size_t> stallAfter; // fall silent once after this many payload bytes
    std::chrono::milliseconds stallFor{0};
    bool garbage = false; // bytes fitting no grammar before each printout
    std::function<void(std::string_view)> onNote;
};

class IvSimulator {
public:
    // Takes ownership of fd.
    IvSimulator(int fd, IvSimulatorOptions options);
    ~IvSimulator();
    IvSimulator(const IvSimulator&) = delete;
    IvSimulator& operator=(const IvSimulator&) = delete;

    RunEnd run();
    void start();
    void stop(); // prompt; safe from any thread; a stopped simulator stays stopped
    RunEnd wait();

    // The next printout's text (the forms in turn; printout k uses seed + k).
    std::string printoutText(std::size_t k) const;
    SendResult sendPrintout();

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

    static constexpr unsigned kBaud = 9600;

private:
    IvSimulatorOptions options_;
    SimLine line_;
    std::size_t next_ = 0;
    std::atomic<std::size_t> printouts_{0};
    SimulatorRunner runner_;
};

} // namespace vorpanel::sim
