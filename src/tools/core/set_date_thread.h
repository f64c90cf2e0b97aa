#pragma once
// TSetDateThread: the worker of the FST clock dialog. It opens the FST's port, waits for the
// instrument to announce itself with "Running\n" in one read, sends the set-clock command
// and reports back to the dialog through the blocking hand-off, so every callback runs on
// the dialog's thread while the worker waits.

#include "tools/core/clock_line.h"
#include "tools/core/set_clock_command.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace vorpanel {

// Runs a call on the user-interface thread and waits for it; rethrows what the call threw.
using HandOff = std::function<void(const std::function<void()>&)>;

struct SetDateTimings {
    // Before the port is opened: lets the stopped FST link release the port.
    std::chrono::milliseconds beforeOpen{1000};
    // Between "Running\n" and the command: the instrument needs it to listen.
    std::chrono::milliseconds beforeCommand{1000};
    // After the command: the answer is read and discarded, then the line rests.
    std::chrono::milliseconds beforeDiscard{200};
    std::chrono::milliseconds afterDiscard{800};
    // Before the final report to the dialog.
    std::chrono::milliseconds beforeFinish{1000};
};

// The dialog's texts for the failures (Windows-1250 bytes), copied when the thread starts.
struct SetDateTexts {
    std::string portOpenFailed;
    std::string timeoutsFailed;
    std::string portSetupFailed;
};

// What the worker asks of the dialog. Each runs on the user-interface thread.
struct SetDateCallbacks {
    std::function<void()> showPrompt;                    // the FST is awaited
    std::function<void(const std::string&)> reportError; // the exchange failed
    std::function<void(bool done)> finished;             // last call; done: command sent
};

class TSetDateThread {
public:
    TSetDateThread(int portNumber, ClockLineOpener opener, LocalClock clock, SetDateTexts texts,
                   SetDateCallbacks callbacks, HandOff handOff, SetDateTimings timings = {});
    // Waits for the worker to end; call it only once `finished` has run (or never started).
    ~TSetDateThread();
    TSetDateThread(const TSetDateThread&) = delete;
    TSetDateThread& operator=(const TSetDateThread&) = delete;

    // Starts the worker (once).
    void start();
    // Asks the worker to stop: it leaves its wait at the next read (within the read
    // time-out) and cuts its pauses short. The callbacks still run, `finished` last.
    void terminate();
    bool terminated() const { return stop_.load(); }
    int portNumber() const { return portNumber_; }

    // Messages of failures that have no text in the language file (Windows-1250).
    static std::string deviceGoneText();
    static std::string writeFailedText();

private:
    void execute();
    void exchange(bool& done);
    // Sleeps, or returns early when a stop is requested and `stoppable` is set.
    void pause(std::chrono::milliseconds length, bool stoppable);

    const int portNumber_;
    ClockLineOpener opener_;
    LocalClock clock_;
    SetDateTexts texts_;
    SetDateCallbacks callbacks_;
    HandOff handOff_;
    SetDateTimings timings_;

    std::atomic<bool> stop_{false};
    std::mutex pauseMutex_;
    std::condition_variable pauseWake_;
    std::thread worker_;
};

} // namespace vorpanel
