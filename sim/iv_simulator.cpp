/*
 * Simulates the second instrument, which only sends: run() transmits one printout per interval and
 * discards anything received until the next one is due. Printout k is the configured fixed text
 * when there is one; otherwise it is generated with form k modulo the form list and with seed plus
 * k, so the sequence is reproducible. stop() asks the line to stop, and the blocked send or wait
 * then reports Stopped, which ends run(). The destructor stops and joins the thread.
 */
#include "sim/iv_simulator.h"

#include "sim/garbage.h"

#include <stdexcept>

namespace vorpanel::sim {

IvSimulator::IvSimulator(int fd, IvSimulatorOptions options)
    : options_(std::move(options)), line_(fd) {
    if (options_.interval.count() <= 0)
        throw std::invalid_argument("the printout interval must be positive");
    // printoutText picks the form modulo forms.size(), so without a fixed text at least one form
    // is required.
    if (options_.forms.empty() && !options_.printout)
        throw std::invalid_argument("no printout form chosen");
    line_.setPace(options_.pace ? kBaud : 0);
    line_.setHangupAfter(options_.hangupAfter);
    line_.setStallAfter(options_.stallAfter, options_.stallFor);
}

IvSimulator::~IvSimulator() {
    stop();
    runner_.wait();
}

std::string IvSimulator::printoutText(std::size_t k) const {
    const auto seed = options_.seed + static_cast<std::uint32_t>(k);
    std::string text = options_.printout ? *options_.printout
                                         : ivPrintoutText(options_.forms[k % options_.forms.size()],
                                                          options_.tests, seed);
    if (options_.garbage)
        text = garbageBytes(seed) + text;
    return text;
}

SendResult IvSimulator::sendPrintout() {
    if (options_.onNote)
        options_.onNote("printout " + std::to_string(next_ + 1));
    // next_ advances even when the send fails, so a lost printout is not retried.
    SendResult r = line_.send(printoutText(next_++), true);
    if (r == SendResult::Sent)
        ++printouts_;
    runner_.progress().bump();
    return r;
}

RunEnd IvSimulator::run() {
    for (;;) {
        // The deadline is taken before sending, so time spent sending counts against the interval.
        const auto next = SimClock::now() + options_.interval;
        SendResult r = sendPrintout();
        if (r == SendResult::Stopped)
            return RunEnd::Stopped;
        if (r == SendResult::HungUp)
            return RunEnd::HungUp;
        if (r == SendResult::Failed)
            return RunEnd::LineFailed;
        // The IV reads nothing; whatever arrives is dropped so it cannot pile up.
        std::string ignored;
        for (;;) {
            WaitResult w = line_.waitInput(ignored, next);
            ignored.clear();
            if (w == WaitResult::Stopped)
                return RunEnd::Stopped;
            if (w == WaitResult::Failed)
                return RunEnd::LineFailed;
            // Input goes back to waiting on the same deadline; only a timeout lets the next
            // printout go.
            if (w == WaitResult::Timeout)
                break;
        }
    }
}

void IvSimulator::start() {
    runner_.start([this] { return run(); });
}

void IvSimulator::stop() {
    line_.requestStop();
}

RunEnd IvSimulator::wait() {
    return runner_.wait();
}

} // namespace vorpanel::sim
