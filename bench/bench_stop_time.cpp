// How long a stop takes to take effect: from SetActive(false) (or the component's
// destruction) until its reader has ended, in each place a reader waits (the handshake,
// the parser's read step, the raw path); and from the clock dialog's stop until its worker
// reports back. Real pseudo-terminals, real time-outs and pauses.

#include "devicelink/alcosensor_fst.h"
#include "devicelink/alcosensor_iv.h"
#include "devicelink/alcosensor_thread.h"
#include "platform/pseudo_terminal.h"
#include "platform/queue_dispatcher.h"
#include "platform/serial_port.h"
#include "tools/core/serial_clock_line.h"
#include "tools/core/set_date_thread.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <poll.h>
#include <unistd.h>

namespace vorpanel {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

enum Where : int { kHandshake = 0, kReadStep = 1, kRawPath = 2 };
enum How : int { kSetActiveFalse = 0, kDestruction = 1 };

// What the master has to read now, without waiting.
std::string available(int master) {
    std::string got;
    char buffer[64];
    pollfd p{master, POLLIN, 0};
    while (::poll(&p, 1, 0) > 0 && (p.revents & POLLIN) != 0) {
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        got.append(buffer, static_cast<std::size_t>(n));
    }
    return got;
}

void BM_LinkStopTime(benchmark::State& state) {
    const auto where = static_cast<int>(state.range(0));
    const auto how = static_cast<int>(state.range(1));
    PseudoTerminal pty;
    const std::string device = pty.slavePath();
    QueueDispatcher ui;
    for (auto _ : state) {
        const PortResolver toPty = [device](std::uint32_t) { return device; };
        std::unique_ptr<TAlcosensor> link;
        if (where == kRawPath) {
            auto iv = std::make_unique<TAlcosensorIV>(ui, toPty);
            iv->ParserEnabled = false;
            link = std::move(iv);
        } else {
            link = std::make_unique<TAlcosensorFST>(ui, toPty);
        }
        bool activated = false;
        link->OnActivate = [&](TAlcosensor*) { activated = true; };
        link->SetActive(true);
        if (!ui.serveUntil([&] { return activated; }, 10s)) {
            state.SkipWithError("the link did not start");
            return;
        }
        if (where == kReadStep) {
            // The handshake, served as the window would, brings the link to its read step.
            const std::string running = "Running\n";
            if (::write(pty.master(), running.data(), running.size()) !=
                static_cast<ssize_t>(running.size())) {
                state.SkipWithError("cannot write to the line");
                return;
            }
            std::string reply;
            const auto bound = Clock::now() + 5s;
            while (reply.size() < 2 && Clock::now() < bound) {
                ui.serveUntil([] { return false; }, 10ms);
                reply += available(pty.master());
            }
            if (reply != "U\n") {
                state.SkipWithError("no handshake reply");
                return;
            }
        }
        const auto started = Clock::now();
        if (how == kSetActiveFalse) {
            link->SetActive(false);
            // The reader's last hand-offs are served while it ends, in short slices: its
            // end itself wakes nobody.
            const auto bound = Clock::now() + 10s;
            while (TAlcosensorThread::RunningCount() > 0 && Clock::now() < bound) {
                ui.serveUntil([] { return TAlcosensorThread::RunningCount() == 0; }, 1ms);
            }
        } else {
            link.reset();
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - started).count());
        link.reset();
        TAlcosensorThread::WaitForAllEnded(10s);
    }
}
BENCHMARK(BM_LinkStopTime)
    ->ArgNames({"where", "how"})
    ->ArgsProduct({{kHandshake, kReadStep, kRawPath}, {kSetActiveFalse, kDestruction}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// The clock dialog's "Zamknij" while its worker waits for the FST: from the stop request
// to the worker's last report (its final pause included).
void BM_ClockWaitStopTime(benchmark::State& state) {
    PseudoTerminal pty;
    const std::string device = pty.slavePath();
    for (auto _ : state) {
        std::mutex mutex;
        std::condition_variable changed;
        bool prompted = false;
        bool finished = false;
        SetDateCallbacks callbacks;
        callbacks.showPrompt = [&] {
            std::lock_guard lock(mutex);
            prompted = true;
            changed.notify_all();
        };
        callbacks.reportError = [](const std::string&) {};
        callbacks.finished = [&](bool) {
            std::lock_guard lock(mutex);
            finished = true;
            changed.notify_all();
        };
        const HandOff inPlace = [](const std::function<void()>& call) { call(); };
        SetDateTimings timings;
        timings.beforeOpen = 0ms; // the stop is measured, not the start
        TSetDateThread thread(
            1, serialClockLineOpener([device](int) { return device; }, openSerialDevice),
            [] { return LocalDateTime{2009, 7, 4, 9, 5, 6}; }, SetDateTexts{}, callbacks, inPlace,
            timings);
        thread.start();
        std::unique_lock lock(mutex);
        changed.wait_for(lock, 10s, [&] { return prompted; });
        lock.unlock();
        std::this_thread::sleep_for(150ms); // into the wait for "Running\n"
        const auto started = Clock::now();
        thread.terminate();
        lock.lock();
        changed.wait_for(lock, 10s, [&] { return finished; });
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - started).count());
    }
}
BENCHMARK(BM_ClockWaitStopTime)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
} // namespace vorpanel

BENCHMARK_MAIN();
