/*
 * Drives the clock-setting worker thread against a scripted line, with the test's own thread
 * serving the worker's hand-offs to the dialog. Harness builds the worker with a counting opener,
 * a fixed clock, fixed texts and zero pauses; start() launches it, and finish() serves hand-offs
 * until the finished callback has run. LineScript is shared by the test and each ScriptedLine
 * under one mutex: reads take queued chunks, writes are appended, and flags make single steps
 * fail. The tests pin when the command is sent, that a stop sends nothing, and which text each
 * failure reports.
 */
#include "tools/core/set_date_thread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vorpanel {
namespace {

using namespace std::chrono_literals;
constexpr auto kBound = 20s; // generous: only reached when something is broken

// The test's own thread plays the user-interface thread: it serves the worker's blocking
// hand-offs one at a time until the condition holds.
class ServedHandOff {
public:
    // The returned hand-off blocks the worker until the serving thread has run the call; get() on
    // the packaged task's future also rethrows, on the worker, anything the call threw.
    HandOff handOff() {
        return [this](const std::function<void()>& call) {
            std::packaged_task<void()> task(call);
            auto result = task.get_future();
            {
                std::lock_guard lock(mutex_);
                // The deque is touched under the mutex because serve() pops from it on the other
                // thread.
                pending_.push_back(std::move(task));
            }
            wake_.notify_all();
            result.get();
        };
    }

    // Serves hand-offs until `until()` is true; false when the bound passed first. The
    // condition may change on another thread without a hand-off, so it is looked at again
    // every few milliseconds.
    bool serve(const std::function<bool()>& until) {
        const auto deadline = std::chrono::steady_clock::now() + kBound;
        std::unique_lock lock(mutex_);
        while (!until()) {
            if (pending_.empty()) {
                if (std::chrono::steady_clock::now() > deadline) {
                    return false;
                }
                // The deadline is looked at only while nothing is pending; a waiting hand-off is
                // always served first.
                wake_.wait_for(lock, 2ms);
                continue;
            }
            auto task = std::move(pending_.front());
            pending_.pop_front();
            // The call runs without the lock, so queueing the next hand-off never waits on a
            // running callback.
            lock.unlock();
            task();
            lock.lock();
        }
        return true;
    }

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::packaged_task<void()>> pending_;
};

// What the worker told the dialog, in order (touched only on the serving thread).
struct Journal {
    // Entries are "prompt", "error:" followed by the text, or "finished:done" or
    // "finished:not-done".
    std::vector<std::string> events;
    // Set by the finished callback; finish() stops serving once it is true.
    bool finished = false;
};

// A scripted line: reads hand out queued chunks, writes are recorded.
struct LineScript {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::string> chunks;
    // When set, a read that finds no chunk reports the device gone instead of an empty read.
    bool goneWhenEmpty = false;
    // These three flags make applyTimeouts, applyFstLineState and write return false.
    bool refuseTimeouts = false;
    bool refuseLineState = false;
    bool refuseWrite = false;
    std::string written;
    // Counts every read, empty or not, so a test can tell that the worker has polled again.
    int reads = 0;
    // Set by ScriptedLine's destructor, so a test can check that the worker let the line go.
    bool closed = false;

    void push(std::string chunk) {
        {
            std::lock_guard lock(mutex);
            chunks.push_back(std::move(chunk));
        }
        // Notified after the lock is dropped; this wakes a read that is waiting for a chunk.
        changed.notify_all();
    }
    // Waits until every queued chunk has been read.
    bool drained() {
        std::unique_lock lock(mutex);
        // Each read that pops a chunk notifies `changed`, so this wakes as the queue empties; the
        // result is false if kBound passes first.
        return changed.wait_for(lock, kBound, [&] { return chunks.empty(); });
    }
};

class ScriptedLine : public ClockLine {
public:
    // The line shares the script, so the test can still inspect it after the worker has destroyed
    // the line.
    explicit ScriptedLine(std::shared_ptr<LineScript> script) : script_(std::move(script)) {}
    ~ScriptedLine() override {
        std::lock_guard lock(script_->mutex);
        script_->closed = true;
    }
    bool applyTimeouts() override { return !script_->refuseTimeouts; }
    bool applyFstLineState() override { return !script_->refuseLineState; }
    ClockLineRead read(char* buffer, std::size_t capacity) override {
        std::unique_lock lock(script_->mutex);
        ++script_->reads;
        // Stands in for the 100 ms read time-out, shortened.
        script_->changed.wait_for(lock, 5ms, [&] { return !script_->chunks.empty(); });
        if (script_->chunks.empty()) {
            // An empty read carries goneWhenEmpty, so with the flag set the device is reported
            // gone on the first read after the queue runs out.
            return ClockLineRead{0, script_->goneWhenEmpty};
        }
        std::string chunk = std::move(script_->chunks.front());
        script_->chunks.pop_front();
        // Lets drained() see the queue shrink.
        script_->changed.notify_all();
        EXPECT_LE(chunk.size(), capacity);
        // One chunk per read, never split or joined: this is how a test decides what a single read
        // returns, e.g. {"Runn", "ing\n"} arrives as two reads.
        chunk.copy(buffer, capacity);
        return ClockLineRead{std::min(chunk.size(), capacity), false};
    }
    bool write(const char* bytes, std::size_t size) override {
        std::lock_guard lock(script_->mutex);
        if (script_->refuseWrite) {
            return false;
        }
        script_->written.append(bytes, size);
        return true;
    }

private:
    std::shared_ptr<LineScript> script_;
};

// All five pauses are zero, so the worker never waits on a timer unless a test sets one.
constexpr SetDateTimings kQuick{0ms, 0ms, 0ms, 0ms, 0ms};
const SetDateTexts kTexts{"open failed", "timeouts failed", "setup failed"};
// Month 7 and day 4 give "07/04/2009" in the expected command.
const LocalDateTime kJuly4{2009, 7, 4, 9, 5, 6};

struct Harness {
    std::shared_ptr<LineScript> script = std::make_shared<LineScript>();
    ServedHandOff served;
    Journal journal;
    int opened = 0;
    int openedPort = 0;
    // Replaceable before start(): the worker is given a lambda that calls this member, so an
    // arrange step can swap in a throwing opener; clock works the same way.
    std::function<std::unique_ptr<ClockLine>(int)> opener = [this](int port) {
        ++opened;
        openedPort = port;
        return std::unique_ptr<ClockLine>(std::make_unique<ScriptedLine>(script));
    };
    LocalClock clock = [] { return kJuly4; };
    std::unique_ptr<TSetDateThread> thread;

    // The default port 3 is what AnswersRunning... checks as openedPort.
    void start(SetDateTimings timings = kQuick, int port = 3) {
        SetDateCallbacks callbacks;
        callbacks.showPrompt = [this] { journal.events.push_back("prompt"); };
        callbacks.reportError = [this](const std::string& text) {
            journal.events.push_back("error:" + text);
        };
        callbacks.finished = [this](bool done) {
            journal.events.push_back(done ? "finished:done" : "finished:not-done");
            journal.finished = true;
        };
        thread = std::make_unique<TSetDateThread>(
            port, [this](int n) { return opener(n); }, [this] { return clock(); }, kTexts,
            callbacks, served.handOff(), timings);
        thread->start();
    }
    bool finish() {
        return served.serve([this] { return journal.finished; });
    }
    // Serves hand-offs until the worker has read `count` more times.
    bool waitReads(int count) {
        // The target is fixed before serving, so the count is relative to now: with 5 reads done
        // and count 3, serving stops at 8.
        int target = 0;
        {
            std::lock_guard lock(script->mutex);
            target = script->reads + count;
        }
        return served.serve([&] {
            std::lock_guard lock(script->mutex);
            return script->reads >= target;
        });
    }
    std::string written() {
        std::lock_guard lock(script->mutex);
        return script->written;
    }
};

// Both chunks are queued before start, so the first read returns exactly "Running\n"; the command
// built from kJuly4 answers it, and no error comes between the prompt and done.
TEST(SetDateThread, AnswersRunningWithTheCommandAndReportsDone) {
    Harness h;
    h.script->push("Running\n");
    h.script->push("OK\n");
    h.start();
    ASSERT_TRUE(h.finish());
    EXPECT_EQ(h.written(), "T 07/04/2009 09:05:06\n");
    EXPECT_EQ(h.openedPort, 3);
    EXPECT_EQ(h.journal.events, (std::vector<std::string>{"prompt", "finished:done"}));
    EXPECT_TRUE(h.script->closed);
    EXPECT_TRUE(h.script->chunks.empty()) << "the answer after the command is read off";
}

TEST(SetDateThread, OnlyAWholeAnnouncementInOneReadIsAnswered) {
    // None of these scripts has a single read that is exactly "Running\n": the text is split, has
    // bytes before or after, has the wrong case, ends in a carriage return, has a changed first
    // byte, or has a doubled newline.
    const std::vector<std::vector<std::string>> scripts = {
        {"Runn", "ing\n"},
        {"Running\nU"},
        {"xRunning\n"},
        {"Running"},
        {"running\n"},
        {"Running\r"},
        {std::string("\0unning\n", 8)},
        {"Running\n\n"},
    };
    for (const auto& chunks : scripts) {
        Harness h;
        for (const auto& chunk : chunks) {
            h.script->push(chunk);
        }
        h.start();
        // Serving stops once every chunk is read and at least one more, empty, read has followed,
        // so the worker has seen all chunks and gone on listening.
        ASSERT_TRUE(h.served.serve([&] {
            std::lock_guard lock(h.script->mutex);
            return h.script->chunks.empty() && h.script->reads > static_cast<int>(chunks.size());
        }));
        // Nothing here ends the wait, so the test stops the worker; not-done then follows the
        // prompt with no error.
        h.thread->terminate();
        ASSERT_TRUE(h.finish());
        EXPECT_EQ(h.written(), "") << chunks.front();
        EXPECT_EQ(h.journal.events, (std::vector<std::string>{"prompt", "finished:not-done"}));
    }
}

// A split announcement that went unanswered does not affect later reads: the third chunk alone is
// answered.
TEST(SetDateThread, AnnouncementAfterOtherChunksIsAnswered) {
    Harness h;
    h.script->push("Runn");
    h.script->push("ing\n");
    h.script->push("Running\n");
    h.start();
    ASSERT_TRUE(h.finish());
    EXPECT_EQ(h.written(), "T 07/04/2009 09:05:06\n");
    EXPECT_EQ(h.journal.events.back(), "finished:done");
}

TEST(SetDateThread, StopWhileWaitingSendsAndShowsNothing) {
    Harness h;
    h.start();
    // Three reads show that the worker is in its listening loop before the stop.
    ASSERT_TRUE(h.waitReads(3));
    h.thread->terminate();
    ASSERT_TRUE(h.finish());
    EXPECT_EQ(h.written(), "");
    EXPECT_EQ(h.journal.events, (std::vector<std::string>{"prompt", "finished:not-done"}));
    EXPECT_TRUE(h.script->closed);
}

TEST(SetDateThread, StopBeforeThePortIsNeededOpensNothing) {
    Harness h;
    // A long first pause that the stop request cuts short.
    SetDateTimings timings = kQuick;
    // The ten-minute pauses hold the worker before it opens the port; terminate() must cut them
    // short or finish() would run into kBound, and no prompt is shown.
    timings.beforeOpen = 10min;
    timings.beforeFinish = 10min;
    h.start(timings);
    h.thread->terminate();
    ASSERT_TRUE(h.finish());
    EXPECT_EQ(h.opened, 0);
    EXPECT_EQ(h.journal.events, (std::vector<std::string>{"finished:not-done"}));
}

TEST(SetDateThread, FailuresAreReportedWithTheDialogTexts) {
    struct Case {
        const char* name;
        std::function<void(Harness&)> arrange;
        std::string error;
    };
    // An empty expected error means only the "error:" prefix is checked, for failures whose text
    // is not one of the dialog texts, such as year 10000 or a thrown int.
    const std::vector<Case> cases = {
        {"open",
         [](Harness& h) {
             // The opener's detail goes on a second line under the dialog's open text, as the
             // expected string shows.
             h.opener = [](int) -> std::unique_ptr<ClockLine> {
                 throw ClockLineOpenError("/dev/ttyS2: No such file or directory");
             };
         },
         "open failed\n/dev/ttyS2: No such file or directory"},
        {"timeouts", [](Harness& h) { h.script->refuseTimeouts = true; }, "timeouts failed"},
        {"line state", [](Harness& h) { h.script->refuseLineState = true; }, "setup failed"},
        {"gone", [](Harness& h) { h.script->goneWhenEmpty = true; },
         TSetDateThread::deviceGoneText()},
        {"write",
         [](Harness& h) {
             h.script->refuseWrite = true;
             h.script->push("Running\n");
         },
         TSetDateThread::writeFailedText()},
        {"gone after the command",
         [](Harness& h) {
             h.script->push("Running\n");
             // The announcement is still read and answered; only after the queue is empty do reads
             // report the device gone.
             h.script->goneWhenEmpty = true;
         },
         TSetDateThread::deviceGoneText()},
        {"clock",
         [](Harness& h) {
             h.script->push("Running\n");
             h.clock = [] { return LocalDateTime{10000, 1, 1, 0, 0, 0}; };
         },
         ""},
        {"failure of another kind",
         [](Harness& h) {
             h.script->push("Running\n");
             h.clock = []() -> LocalDateTime { throw 7; };
         },
         ""},
    };
    for (const Case& c : cases) {
        Harness h;
        c.arrange(h);
        h.start();
        ASSERT_TRUE(h.finish()) << c.name;
        // Exactly three events: each failure shows one error, then finished:not-done.
        ASSERT_EQ(h.journal.events.size(), 3u) << c.name;
        EXPECT_EQ(h.journal.events[0], "prompt") << c.name;
        if (!c.error.empty()) {
            EXPECT_EQ(h.journal.events[1], "error:" + c.error) << c.name;
        } else {
            EXPECT_EQ(h.journal.events[1].rfind("error:", 0), 0u) << c.name;
        }
        EXPECT_EQ(h.journal.events[2], "finished:not-done") << c.name;
        // In these two cases the worker reaches the write of the command, so the written text is
        // not checked.
        if (c.name != std::string("write") && c.name != std::string("gone after the command")) {
            EXPECT_EQ(h.written(), "") << c.name;
        }
    }
}

TEST(SetDateThread, OpenFailureWithoutDetailShowsTheTextAlone) {
    Harness h;
    // With an empty detail, the open text stands alone, with no trailing newline.
    h.opener = [](int) -> std::unique_ptr<ClockLine> { throw ClockLineOpenError(""); };
    h.start();
    ASSERT_TRUE(h.finish());
    EXPECT_EQ(h.journal.events,
              (std::vector<std::string>{"prompt", "error:open failed", "finished:not-done"}));
}

// The literals are split after each \x escape because a hex escape goes on through any following
// hex digits, and "d" would otherwise join \xB9.
TEST(SetDateThread, MessagesOfItsOwnAreWindows1250) {
    // "ą" of "Urządzenie" is one byte in the code page of every text shown.
    EXPECT_NE(TSetDateThread::deviceGoneText().find("Urz\xB9"
                                                    "dzenie"),
              std::string::npos);
    EXPECT_NE(TSetDateThread::writeFailedText().find("mo\xBF"
                                                     "na"),
              std::string::npos);
}

} // namespace
} // namespace vorpanel
