#include "platform/queue_dispatcher.h"

namespace vorpanel {

QueueDispatcher::QueueDispatcher() : uiThread_(std::this_thread::get_id()) {}

QueueDispatcher::~QueueDispatcher() {
    // A worker still waiting here would wait on a dead object: serve what is left.
    std::unique_lock lock(mutex_);
    while (runOne(lock)) {
    }
}

void QueueDispatcher::invokeBlocking(const std::function<void()>& fn) {
    if (std::this_thread::get_id() == uiThread_) {
        fn();
        return;
    }
    Task task;
    task.fn = &fn;
    std::unique_lock lock(mutex_);
    queue_.push_back(&task);
    queueChanged_.notify_all();
    taskDone_.wait(lock, [&] { return task.done; });
    if (task.error) {
        std::rethrow_exception(task.error);
    }
}

bool QueueDispatcher::runOne(std::unique_lock<std::mutex>& lock) {
    if (queue_.empty()) {
        return false;
    }
    Task* task = queue_.front();
    queue_.pop_front();
    lock.unlock();
    try {
        (*task->fn)();
    } catch (...) {
        task->error = std::current_exception();
    }
    lock.lock();
    task->done = true;
    taskDone_.notify_all();
    return true;
}

std::size_t QueueDispatcher::servePending() {
    std::unique_lock lock(mutex_);
    std::size_t ran = 0;
    // Only those waiting now: a worker that hands over again at once waits for the
    // next call.
    for (std::size_t n = queue_.size(); n > 0 && runOne(lock); --n) {
        ++ran;
    }
    return ran;
}

std::size_t QueueDispatcher::pendingCount() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

bool QueueDispatcher::serveUntil(const std::function<bool()>& done,
                                 std::chrono::milliseconds bound) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    for (;;) {
        // done() runs without our lock: it may take locks of its own that workers hold
        // while they call wake().
        if (done()) {
            return true;
        }
        std::unique_lock lock(mutex_);
        if (runOne(lock)) {
            continue;
        }
        const unsigned seen = wakeups_;
        const bool changed = queueChanged_.wait_until(
            lock, deadline, [&] { return !queue_.empty() || wakeups_ != seen; });
        if (!changed) {
            lock.unlock();
            return done();
        }
    }
}

void QueueDispatcher::wake() {
    std::lock_guard lock(mutex_);
    ++wakeups_;
    queueChanged_.notify_all();
}

} // namespace vorpanel
