#pragma once
// What both simulators need to run on a thread of their own: the thread, how its run ended,
// and the progress that waiters watch.

#include "sim/progress.h"

#include <atomic>
#include <functional>
#include <stdexcept>
#include <thread>

namespace vorpanel::sim {

// Why a run ended.
enum class RunEnd { Stopped, HungUp, LineFailed };

class SimulatorRunner {
public:
    // The owner stops its line and calls wait() in its own destructor, before the members
    // the run uses are gone; this join only guards against a forgotten one.
    ~SimulatorRunner() { wait(); }

    void start(std::function<RunEnd()> run) {
        if (thread_.joinable())
            throw std::logic_error("the simulator is already running");
        thread_ = std::thread([this, run = std::move(run)] {
            result_ = run();
            finished_ = true;
            progress_.bump();
        });
    }

    // Joins the thread started by start(); how its run ended.
    RunEnd wait() {
        if (thread_.joinable())
            thread_.join();
        return result_;
    }

    bool finished() const { return finished_.load(); }
    Progress& progress() { return progress_; }

private:
    std::thread thread_;
    RunEnd result_ = RunEnd::Stopped;
    std::atomic<bool> finished_{false};
    Progress progress_;
};

} // namespace vorpanel::sim
