/*
 * Runs one background thread that moves submitted batches from an in-memory queue into an
 * ArchiveStore. submit() stamps each batch with a rising ticket and wakes the thread. run() waits
 * for work, and attempt() merges everything queued into one batch and writes it with the lock
 * released. attempt() then updates the shared state under the mutex and wakes waiters through
 * changed_. A failed write puts the merged batch back at the front of the queue, and the thread
 * next wakes after retryEvery, at retryNow() or at destruction.
 */
#include "archive/archive_writer.h"

namespace vorpanel::archive {

ArchiveWriter::ArchiveWriter(Opener opener, Notify notify, Options options)
    : opener_(std::move(opener)), notify_(std::move(notify)), options_(options) {
    // Started in the body, after every member is built, so run() never sees a half-made writer.
    thread_ = std::thread([this] { run(); });
}

ArchiveWriter::~ArchiveWriter() {
    {
        std::lock_guard lock(mutex_);
        // Set under the lock so run()'s wait predicates cannot miss it between checking and
        // sleeping.
        stop_ = true;
    }
    work_.notify_all();
    // Waits for run()'s last attempt; batches still unwritten afterwards stay counted in
    // waitingTests.
    thread_.join();
}

uint64_t ArchiveWriter::submit(ArchiveBatch batch) {
    uint64_t ticket = 0;
    {
        std::lock_guard lock(mutex_);
        // Tickets start at 1 and rise by one per batch, so stored >= ticket means that batch is
        // written.
        ticket = ++state_.submitted;
        state_.waitingTests += batch.tests.size();
        ++state_.waitingBatches;
        queue_.emplace_back(ticket, std::move(batch));
    }
    work_.notify_one();
    return ticket;
}

ArchiveWriterState ArchiveWriter::state() const {
    std::lock_guard lock(mutex_);
    return state_;
}

bool ArchiveWriter::waitUntil(const std::function<bool(const ArchiveWriterState&)>& done,
                              std::chrono::milliseconds bound) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, bound, [&] { return done(state_); });
}

bool ArchiveWriter::waitStored(uint64_t ticket, std::chrono::milliseconds bound) const {
    return waitUntil(
        [ticket](const ArchiveWriterState& s) { return s.stored >= ticket || s.failing; }, bound);
}

void ArchiveWriter::retryNow() {
    {
        std::lock_guard lock(mutex_);
        retry_ = true;
    }
    work_.notify_all();
}

void ArchiveWriter::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        if (state_.failing && !stop_) {
            // A failing database is tried again after the interval, not at every batch.
            work_.wait_for(lock, options_.retryEvery, [this] { return stop_ || retry_; });
        } else {
            work_.wait(lock, [this] { return stop_ || !queue_.empty(); });
        }
        // Cleared after every wake, so one retryNow() buys one early attempt.
        retry_ = false;
        if (queue_.empty()) {
            if (stop_) {
                return;
            }
            continue;
        }
        const bool written = attempt(lock);
        // At the end a failing database gets this one more attempt, not a wait.
        if (stop_ && (!written || queue_.empty())) {
            return;
        }
    }
}

// Writes everything queued now as one transaction. Called and returns with the lock held.
bool ArchiveWriter::attempt(std::unique_lock<std::mutex>& lock) {
    // The newest ticket queued; after a successful write stored jumps straight to it, because
    // every earlier batch is in the merged one.
    const uint64_t last = queue_.back().first;
    ArchiveBatch merged = std::move(queue_.front().second);
    queue_.pop_front();
    while (!queue_.empty()) {
        merged.append(std::move(queue_.front().second));
        queue_.pop_front();
    }
    const std::size_t tests = merged.tests.size();
    // The database work runs unlocked, so submit(), state() and waits never block on it; store_ is
    // touched only by this thread.
    lock.unlock();

    StoreCounts counts;
    std::string error;
    ArchiveError::Kind kind = ArchiveError::Kind::Failed;
    try {
        if (!store_) {
            store_ = opener_();
        }
        counts = store_->store(merged);
    } catch (const ArchiveError& e) {
        error = e.what();
        kind = e.kind();
    } catch (const std::exception& e) {
        error = e.what();
    }
    if (!error.empty() && kind == ArchiveError::Kind::Unavailable) {
        // Only Unavailable drops the store; other errors keep the open store for the retry.
        store_.reset(); // opened again at the next attempt
    }

    lock.lock();
    const bool wasFailing = state_.failing;
    if (error.empty()) {
        state_.stored = last;
        state_.waitingTests -= tests;
        // Taken from the tickets, not decremented: with submitted 7 and stored 5, two batches
        // arrived during the write and still wait.
        state_.waitingBatches = static_cast<std::size_t>(state_.submitted - state_.stored);
        state_.added += counts.added;
        state_.already += counts.already;
        state_.failing = false;
    } else {
        // Kept in order, ahead of whatever came meanwhile.
        queue_.emplace_front(last, std::move(merged));
        state_.failing = true;
        state_.error = error;
        state_.errorKind = kind;
        ++state_.failures;
    }
    // Told before any waiter sees the new state, so a waiter never finds it untold.
    if (notify_ && wasFailing != state_.failing) {
        notify_(state_);
    }
    if (error.empty() && options_.stored) {
        options_.stored(counts);
    }
    changed_.notify_all();
    return error.empty();
}

} // namespace vorpanel::archive
