// Device link: the cost of one hand-off to the UI thread, and a whole FST memory download
// read from a capture file through the reader, the parser and the hand-offs.

#include "devicelink/alcosensor_fst.h"
#include "devicelink/alcosensor_thread.h"
#include "platform/queue_dispatcher.h"
#include "sim/fst_download.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include <unistd.h>

namespace vorpanel {
namespace {

using namespace std::chrono_literals;

// In each iteration a worker thread makes `calls` blocking hand-offs while this thread serves
// them. `served` is changed only inside the served functions, so only this thread touches it.
void BM_HandOffRoundTrip(benchmark::State& state) {
    const auto calls = static_cast<int>(state.range(0));
    QueueDispatcher ui;
    int served = 0;
    for (auto _ : state) {
        std::atomic<bool> done{false};
        std::thread worker([&] {
            for (int i = 0; i < calls; ++i) {
                ui.invokeBlocking([&] { ++served; });
            }
            // `done` is set before wake(), so the woken serveUntil sees the predicate true and
            // returns.
            done = true;
            ui.wake();
        });
        ui.serveUntil([&] { return done.load(); }, 60s);
        worker.join();
    }
    benchmark::DoNotOptimize(served);
    state.SetItemsProcessed(state.iterations() * calls);
}
BENCHMARK(BM_HandOffRoundTrip)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FstDownloadFromCaptureFile(benchmark::State& state) {
    const auto records = static_cast<std::size_t>(state.range(0));
    const std::string text = sim::fstDownloadText(records, 3);
    // The process id in the name keeps concurrent runs from sharing one capture file.
    const auto path = std::filesystem::temp_directory_path() /
                      ("vorpanel-bench-link-" + std::to_string(::getpid()) + ".txt");
    std::ofstream(path, std::ios::binary) << text;

    QueueDispatcher ui;
    std::size_t items = 0;
    for (auto _ : state) {
        // A fresh reader is made for each iteration, and it reads the capture file instead of a
        // port. Its callbacks run on this thread while serveUntil serves, so `items` and `ended`
        // need no atomics.
        TAlcosensorFST fst(ui);
        bool ended = false;
        fst.OnItem = [&](TAlcosensor*, TASFSTData*) { ++items; };
        fst.OnDeactivate = [&](TAlcosensor*) { ended = true; };
        fst.InputDataFile = path.string();
        fst.SetActive(true);
        if (!ui.serveUntil([&] { return ended; }, 120s)) {
            state.SkipWithError("the download did not end");
            // On a timeout the loop stops, so no later iteration starts over a reader that is
            // still running.
            break;
        }
    }
    // The file is removed only after the reader threads have ended.
    TAlcosensorThread::WaitForAllEnded(10s);
    std::filesystem::remove(path);
    // `items` adds up over all iterations, so this is the total number of records.
    state.SetItemsProcessed(static_cast<std::int64_t>(items));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_FstDownloadFromCaptureFile)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace vorpanel

BENCHMARK_MAIN();
