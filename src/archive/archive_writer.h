#pragma once
// The archive's writer thread: the window hands it batches and goes on at once; the
// thread writes each batch in one transaction (batches that queue up while one is being
// written go together into the next), so the window never waits for the database.
//
// A database that cannot be opened or written leaves the batches in memory, in order;
// the thread tries again every retry interval (or at retryNow()) and writes them all when
// the database answers again. Nothing submitted is dropped: what is still unwritten when
// the writer is destroyed is counted in state().waitingTests for the host to report.
//
//   ArchiveWriter writer([] { return openArchiveStore(location); },
//                        [](const ArchiveWriterState& s) { /* failing changed */ });
//   const uint64_t ticket = writer.submit(std::move(batch));
//   writer.waitStored(ticket, std::chrono::seconds(5));

#include "archive/archive_store.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace vorpanel::archive {

struct ArchiveWriterState {
    bool failing = false; // the last attempt failed; batches wait in memory
    std::string error;    // its message (no password)
    ArchiveError::Kind errorKind = ArchiveError::Kind::Failed;
    uint64_t submitted = 0;         // tickets handed out
    uint64_t stored = 0;            // every batch up to this ticket is in the database
    std::size_t waitingTests = 0;   // tests submitted and not yet written
    std::size_t waitingBatches = 0; // batches submitted and not yet written
    std::size_t added = 0;          // tests new to the archive, since the start
    std::size_t already = 0;        // tests that were archived before, since the start
    uint64_t failures = 0;          // failed attempts, since the start
    bool idle() const { return stored == submitted; }
};

class ArchiveWriter {
public:
    using Opener = std::function<std::unique_ptr<ArchiveStore>()>;
    // Called on the writer thread when `failing` changes (once per failure, once when the
    // database answers again), before waiters see the change; it must not call the writer.
    using Notify = std::function<void(const ArchiveWriterState&)>;

    // Called on the writer thread after each transaction that was written, with what it
    // added; it must not call the writer.
    using Stored = std::function<void(const StoreCounts&)>;

    struct Options {
        std::chrono::milliseconds retryEvery{2000};
        Stored stored;
    };

    ArchiveWriter(Opener opener, Notify notify, Options options);
    ArchiveWriter(Opener opener, Notify notify)
        : ArchiveWriter(std::move(opener), std::move(notify), Options{}) {}
    // Writes what is queued (one more attempt when failing), then ends the thread.
    ~ArchiveWriter();

    ArchiveWriter(const ArchiveWriter&) = delete;
    ArchiveWriter& operator=(const ArchiveWriter&) = delete;

    // Queues the batch; returns its ticket. Never blocks on the database.
    uint64_t submit(ArchiveBatch batch);

    ArchiveWriterState state() const;

    // Waits until `done(state)` holds or the bound has passed; returns whether it holds.
    bool waitUntil(const std::function<bool(const ArchiveWriterState&)>& done,
                   std::chrono::milliseconds bound) const;
    // Waits until the batch of `ticket` is written, or the writer is failing.
    bool waitStored(uint64_t ticket, std::chrono::milliseconds bound) const;

    // Tries a failing database again now instead of at the next interval.
    void retryNow();

private:
    void run();
    bool attempt(std::unique_lock<std::mutex>& lock);

    Opener opener_;
    Notify notify_;
    Options options_;
    std::unique_ptr<ArchiveStore> store_; // writer thread only

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_; // the state changed (for waits)
    std::condition_variable work_;            // a batch, a retry or the end
    std::deque<std::pair<uint64_t, ArchiveBatch>> queue_;
    ArchiveWriterState state_;
    bool retry_ = false;
    bool stop_ = false;
    std::thread thread_;
};

} // namespace vorpanel::archive
