/*
 * Drives a simulated instrument over a SimLine: run() alternates an announcement, or a test
 * printout in test mode, with serve(), which reads command lines until the next interval is due. A
 * line "U" triggers the memory download, a clock command is parsed and handed to onClockCommand,
 * and anything else is noted and dropped. The memory and its wire text are built once in the
 * constructor from the seed, so every download sends the same bytes. Each transmission bumps the
 * runner's progress so waitUntil can wake. stop() only asks the line to stop; the blocked send or
 * wait then reports Stopped and run() returns.
 */
#include "sim/fst_simulator.h"

#include "platform/trace.h"
#include "sim/fst_printout.h"
#include "sim/garbage.h"

#include <stdexcept>

namespace vorpanel::sim {

namespace {

// Longest command line kept while waiting for its line feed; anything longer is noise.
constexpr std::size_t kMaxCommandLine = 256;

} // namespace

FstSimulator::FstSimulator(int fd, FstSimulatorOptions options)
    : options_(std::move(options)), line_(fd) {
    // Checked up front because run() adds the interval to the current time for every deadline.
    if (options_.interval.count() <= 0)
        throw std::invalid_argument("the announcement interval must be positive");
    // Pace 0 sends at once; otherwise the mode's speed is used, 9600 in test mode and 57600
    // otherwise.
    line_.setPace(options_.pace ? baud() : 0);
    line_.setHangupAfter(options_.hangupAfter);
    line_.setStallAfter(options_.stallAfter, options_.stallFor);
    memory_ = generateFstDownload(options_.records, options_.seed);
    // memory_ is generated even when a download text is supplied, but it is then unused, since
    // printouts also send that text.
    downloadText_ = options_.download ? *options_.download : formatFstDownload(memory_);
    if (options_.garbage) {
        // Between two lines halfway through, where a record line or the closing line
        // would have to follow.
        auto at = downloadText_.find('\n', downloadText_.size() / 2);
        // Example: for a 1000-byte text the search starts at offset 500, and the garbage goes
        // right after the first line feed found there, or at the end when none follows.
        at = at == std::string::npos ? downloadText_.size() : at + 1;
        downloadText_.insert(at, garbageBytes(options_.seed));
    }
}

FstSimulator::~FstSimulator() {
    stop();
    // stop() only requests the end; waiting here makes the thread started by start() finish before
    // the members it uses are destroyed.
    runner_.wait();
}

void FstSimulator::note(std::string_view text) {
    if (options_.onNote)
        options_.onNote(text);
}

// Sent and NoListener would also map to Stopped, but run() calls this only for Stopped, HungUp and
// Failed.
RunEnd FstSimulator::endOf(SendResult r) const {
    return r == SendResult::HungUp   ? RunEnd::HungUp
           : r == SendResult::Failed ? RunEnd::LineFailed
                                     : RunEnd::Stopped;
}

SendResult FstSimulator::announce() {
    if (trace::on())
        trace::write("sim", "handshake: announcing \"Running\"");
    SendResult r = line_.send("Running\n", false);
    // An announcement nobody hears is not counted, but it still bumps progress below.
    if (r == SendResult::Sent)
        ++announcements_;
    runner_.progress().bump();
    return r;
}

SendResult FstSimulator::sendDownload() {
    note("download");
    SendResult r = line_.send(downloadText_, true);
    if (r == SendResult::Sent)
        ++downloads_;
    else if (r == SendResult::NoListener)
        note("download abandoned: nobody on the line");
    runner_.progress().bump();
    return r;
}

SendResult FstSimulator::sendTestPrintout() {
    std::string text;
    // A configured download text is sent as every printout, unchanged apart from any leading
    // garbage.
    if (options_.download) {
        text = *options_.download;
    } else if (memory_.tests.empty()) {
        // With no generated tests a default FstTest is printed: number 0, empty type and status,
        // result 0.000.
        FstTest t;
        text = formatFstTestPrintout(t, memory_.serialNumber);
    } else {
        // Cycles through the memory: with 3 tests the printouts show tests 0, 1, 2, 0, and so on.
        text = formatFstTestPrintout(memory_.tests[nextPrintout_ % memory_.tests.size()],
                                     memory_.serialNumber);
    }
    if (options_.garbage)
        text = garbageBytes(options_.seed + static_cast<std::uint32_t>(nextPrintout_)) + text;
    // Advanced before the send, so a failed or unheard printout is skipped, not retried.
    ++nextPrintout_;
    SendResult r = line_.send(text, true);
    if (r == SendResult::Sent)
        ++printouts_;
    runner_.progress().bump();
    return r;
}

ServeResult FstSimulator::serve(SimClock::time_point deadline) {
    for (;;) {
        // Act on complete lines already received.
        for (auto eol = input_.find('\n'); eol != std::string::npos; eol = input_.find('\n')) {
            std::string line = input_.substr(0, eol);
            input_.erase(0, eol + 1);
            // Dropping a CR before the LF lets "U\r\n" match as "U".
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (line == "U") {
                if (trace::on())
                    trace::write("sim", "handshake: reply \"U\" received, sending the download");
                SendResult r = sendDownload();
                if (r == SendResult::HungUp)
                    return ServeResult::HungUp;
                if (r == SendResult::Failed)
                    return ServeResult::LineFailed;
                if (r == SendResult::Stopped)
                    return ServeResult::Stopped;
                // Returning here leaves any later buffered lines in input_ for the next serve
                // call.
                return ServeResult::Downloaded;
            }
            if (isClockCommand(line)) {
                ClockCommand c = parseClockCommand(line);
                note(c.valid ? "clock set: " + c.line : "malformed clock command: " + c.line);
                if (options_.onClockCommand)
                    options_.onClockCommand(c);
                // One clock command ends this call; run() then serves again up to the same
                // deadline.
                return ServeResult::ClockSet;
            }
            note("ignored: " + line);
        }
        // Only reached once no line feed remains, so this drops a partial line that has grown past
        // 256 bytes.
        if (input_.size() > kMaxCommandLine)
            input_.clear();
        switch (line_.waitInput(input_, deadline)) {
        case WaitResult::Input:
            break;
        case WaitResult::Timeout:
            return ServeResult::Idle;
        case WaitResult::Stopped:
            return ServeResult::Stopped;
        case WaitResult::Failed:
            return ServeResult::LineFailed;
        }
    }
}

RunEnd FstSimulator::run() {
    for (;;) {
        // The deadline is taken before sending, so time spent sending counts against the interval.
        const auto next = SimClock::now() + options_.interval;
        if (options_.testMode) {
            SendResult r = sendTestPrintout();
            if (r == SendResult::Stopped || r == SendResult::HungUp || r == SendResult::Failed)
                return endOf(r);
        } else {
            SendResult r = announce();
            // A HungUp announcement does not end the run here; the loop goes on to serve commands.
            if (r == SendResult::Stopped || r == SendResult::Failed)
                return endOf(r);
        }
        // Serve commands until the next announcement is due; a download restarts the wait
        // so "Running\n" follows it only after a full interval.
        for (auto until = next;;) {
            ServeResult s = serve(until);
            if (s == ServeResult::Stopped)
                return RunEnd::Stopped;
            if (s == ServeResult::HungUp)
                return RunEnd::HungUp;
            if (s == ServeResult::LineFailed)
                return RunEnd::LineFailed;
            if (s == ServeResult::Idle)
                break;
            // Only a download resets the deadline; a clock command keeps it, so the next
            // announcement stays on schedule.
            if (s == ServeResult::Downloaded)
                until = SimClock::now() + options_.interval;
        }
    }
}

void FstSimulator::start() {
    runner_.start([this] { return run(); });
}

void FstSimulator::stop() {
    line_.requestStop();
}

RunEnd FstSimulator::wait() {
    return runner_.wait();
}

} // namespace vorpanel::sim
