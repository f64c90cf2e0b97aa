/*
 * Tests QueueDispatcher, which lets a worker thread run a call on the UI thread and wait until it
 * has run. Here the UI thread is the test's own thread, which creates the dispatcher and serves
 * it. A worker calls invokeBlocking, which queues the call. The UI thread runs queued calls
 * through servePending or serveUntil, and serveUntil keeps serving until its predicate holds or
 * its time bound passes. Workers set a flag and then call wake, so that serveUntil checks its
 * predicate again. A call made on the UI thread runs at once, and a handler's exception reaches
 * the caller either way.
 */
#include "platform/queue_dispatcher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <type_traits>

namespace vorpanel {
namespace {

using namespace std::chrono_literals;
// The bound is large so a lost wake or an unserved call fails the test instead of hanging it.
constexpr auto kBound = 20s;

// Workers hold a dispatcher by reference while they wait in it; a copy or a move would
// leave them waiting in the wrong one.
static_assert(!std::is_copy_constructible_v<QueueDispatcher> &&
              !std::is_move_constructible_v<QueueDispatcher> &&
              !std::is_copy_assignable_v<QueueDispatcher> &&
              !std::is_move_assignable_v<QueueDispatcher>);

TEST(QueueDispatcher, RunsAWorkersCallOnTheUiThread) {
    QueueDispatcher ui;
    std::thread::id ranOn;
    std::atomic<bool> returned{false};
    std::thread worker([&] {
        ui.invokeBlocking([&] { ranOn = std::this_thread::get_id(); });
        returned = true;
        // Waking after setting the flag makes serveUntil look at the predicate again and see the
        // worker is done.
        ui.wake();
    });
    EXPECT_TRUE(ui.serveUntil([&] { return returned.load(); }, kBound));
    worker.join();
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST(QueueDispatcher, TheWorkerWaitsUntilTheCallHasRun) {
    QueueDispatcher ui;
    std::atomic<bool> returned{false};
    std::thread worker([&] {
        ui.invokeBlocking([] {});
        returned = true;
        ui.wake();
    });
    // Wait, without serving, until the call is queued.
    const auto deadline = std::chrono::steady_clock::now() + kBound;
    // This loop only polls the queue size, so the worker stays blocked inside invokeBlocking while
    // the test checks that it has not returned.
    while (ui.pendingCount() == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
    }
    ASSERT_EQ(ui.pendingCount(), 1u);
    EXPECT_FALSE(returned.load()); // not served yet, so still waiting
    // servePending runs what is queued at that moment and returns how many calls it ran: here the
    // single one.
    EXPECT_EQ(ui.servePending(), 1u);
    EXPECT_TRUE(ui.serveUntil([&] { return returned.load(); }, kBound));
    worker.join();
}

TEST(QueueDispatcher, CarriesTheHandlersExceptionBackToTheWorker) {
    QueueDispatcher ui;
    std::string caught;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        try {
            ui.invokeBlocking([] { throw std::runtime_error("handler failed"); });
        } catch (const std::runtime_error& e) {
            caught = e.what();
        }
        done = true;
        ui.wake();
    });
    EXPECT_TRUE(ui.serveUntil([&] { return done.load(); }, kBound));
    worker.join();
    EXPECT_EQ(caught, "handler failed");
}

TEST(QueueDispatcher, OnTheUiThreadItRunsDirectly) {
    QueueDispatcher ui;
    bool ran = false;
    ui.invokeBlocking([&] { ran = true; });
    EXPECT_TRUE(ran);
    // On the UI thread an exception leaves invokeBlocking directly, with no queue involved.
    EXPECT_THROW(ui.invokeBlocking([] { throw std::logic_error("x"); }), std::logic_error);
}

TEST(QueueDispatcher, ServeUntilGivesUpAtItsBound) {
    QueueDispatcher ui;
    EXPECT_FALSE(ui.serveUntil([] { return false; }, 10ms));
    // With a zero bound, a predicate that already holds still yields true, so the predicate is
    // checked before the bound.
    EXPECT_TRUE(ui.serveUntil([] { return true; }, 0ms));
}

TEST(QueueDispatcher, WakeMakesAWaitLookAgain) {
    QueueDispatcher ui;
    std::atomic<bool> flag{false};
    std::thread worker([&] {
        flag = true;
        ui.wake();
    });
    EXPECT_TRUE(ui.serveUntil([&] { return flag.load(); }, kBound));
    worker.join();
}

TEST(QueueDispatcher, ServesManyWorkersOneAtATime) {
    QueueDispatcher ui;
    constexpr int kWorkers = 4;
    constexpr int kCalls = 50;
    // A plain int is enough because each call runs on the UI thread, one at a time, so the 4 × 50
    // increments give 200.
    int total = 0; // touched only on the UI thread
    std::atomic<int> finished{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w) {
        workers.emplace_back([&] {
            for (int i = 0; i < kCalls; ++i) {
                ui.invokeBlocking([&] { ++total; });
            }
            ++finished;
            ui.wake();
        });
    }
    EXPECT_TRUE(ui.serveUntil([&] { return finished.load() == kWorkers; }, kBound));
    for (auto& t : workers) {
        t.join();
    }
    EXPECT_EQ(total, kWorkers * kCalls);
}

} // namespace
} // namespace vorpanel
