#pragma once
// Lets another thread wait, with a bound, for the simulator to get somewhere (a count
// reached, the run ended) instead of polling its counters.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace vorpanel::sim {

class Progress {
public:
    // Called by the simulator after each change that a waiter may be looking for.
    void bump() {
        { std::lock_guard lock(mutex_); }
        changed_.notify_all();
    }
    // True once done() holds; false when the bound passes first.
    bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds bound) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, bound, done);
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
};

} // namespace vorpanel::sim
