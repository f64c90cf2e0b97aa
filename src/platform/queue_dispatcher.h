#pragma once
// A Dispatcher without an event loop: hand-offs wait in a queue until the thread that
// created the dispatcher (its UI thread) serves them. The core's tests and command-line
// tools use it.

#include "platform/dispatcher.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

namespace vorpanel {

class QueueDispatcher final : public Dispatcher {
public:
    // The calling thread becomes the UI thread.
    QueueDispatcher();
    ~QueueDispatcher() override;

    void invokeBlocking(const std::function<void()>& fn) override;
    bool serveUntil(const std::function<bool()>& done, std::chrono::milliseconds bound) override;
    void wake() override;

    // On the UI thread: runs the hand-offs pending now; returns how many ran.
    std::size_t servePending();
    // How many workers wait in a hand-off right now.
    std::size_t pendingCount() const;

private:
    struct Task {
        const std::function<void()>* fn = nullptr;
        std::exception_ptr error;
        bool done = false;
    };

    bool runOne(std::unique_lock<std::mutex>& lock);

    std::thread::id uiThread_;
    mutable std::mutex mutex_;
    std::condition_variable queueChanged_; // a task arrived, or wake()
    std::condition_variable taskDone_;
    std::deque<Task*> queue_;
    unsigned wakeups_ = 0;
};

} // namespace vorpanel
