// A printout burst through a pseudo-terminal into the text page, as the window takes it
// in "ASIV" mode: the IV simulator sends 10 MB at once, the reader reads it in chunks of
// up to 255 bytes and hands them over to this thread (playing the UI thread), where each
// chunk is appended to the page. What the burst costs from the first byte sent to the
// last byte on the page.

#include "console/logic/text_page.h"
#include "devicelink/alcosensor_iv.h"
#include "devicelink/alcosensor_thread.h"
#include "platform/pseudo_terminal.h"
#include "platform/queue_dispatcher.h"
#include "sim/iv_printout.h"
#include "sim/iv_simulator.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <optional>

#include <sys/resource.h>

namespace vorpanel {
namespace {

using namespace std::chrono_literals;

// Counts the hand-offs, to show how many chunks each carried.
class CountingDispatcher final : public Dispatcher {
public:
    explicit CountingDispatcher(Dispatcher& inner) : inner_(inner) {}
    void invokeBlocking(const std::function<void()>& fn) override {
        ++count;
        inner_.invokeBlocking(fn);
    }
    bool serveUntil(const std::function<bool()>& done, std::chrono::milliseconds bound) override {
        return inner_.serveUntil(done, bound);
    }
    void wake() override { inner_.wake(); }

    std::atomic<std::size_t> count{0};

private:
    Dispatcher& inner_;
};

double processCpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

std::string printoutBurst(std::size_t bytes) {
    std::string one;
    std::uint32_t seed = 1;
    while (one.size() < 64 * 1024) {
        for (const auto form : {sim::IvForm::SingleTest, sim::IvForm::MemoryList,
                                sim::IvForm::ResultsList, sim::IvForm::CalibrationFirst}) {
            one += sim::formatIvPrintout(sim::generateIvPrintout(form, 20, seed++));
        }
    }
    std::string text;
    text.reserve(bytes + one.size());
    while (text.size() < bytes) {
        text += one;
    }
    text.resize(bytes);
    return text;
}

void BM_PrintoutBurstIntoTextPage(benchmark::State& state) {
    const std::string burst = printoutBurst(static_cast<std::size_t>(state.range(0)) << 20);
    QueueDispatcher ui;
    CountingDispatcher counting(ui);
    std::size_t chunks = 0;
    std::size_t handOffs = 0;
    double cpu = 0;
    for (auto _ : state) {
        PseudoTerminal pty;
        TextPage page;
        bool active = false;
        TAlcosensorIV iv(counting, [path = pty.slavePath()](std::uint32_t) { return path; });
        iv.ParserEnabled = false;
        iv.OnActivate = [&](TAlcosensor*) { active = true; };
        iv.OnData = [&](TAlcosensor*, const char* buffer) {
            page.appendRaw(buffer);
            ++chunks;
        };
        iv.SetActive(true);
        if (!ui.serveUntil([&] { return active; }, 10s)) {
            state.SkipWithError("the link did not open");
            break;
        }
        sim::IvSimulatorOptions options;
        options.printout = burst;
        options.interval = 1h;
        sim::IvSimulator device(pty.releaseMaster(), options);
        const std::size_t handOffsBefore = counting.count.load();
        const double cpuBefore = processCpuSeconds();
        device.start();
        const bool whole = ui.serveUntil([&] { return page.size() >= burst.size(); }, 120s);
        cpu += processCpuSeconds() - cpuBefore;
        handOffs += counting.count.load() - handOffsBefore;
        iv.SetActive(false);
        ui.serveUntil([&] { return !iv.GetActive(); }, 10s);
        device.stop();
        device.wait();
        if (!whole || page.text() != burst) {
            state.SkipWithError("the page does not hold the burst");
            break;
        }
    }
    TAlcosensorThread::WaitForAllEnded(10s);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(burst.size()));
    // Reader, UI thread and simulator together.
    state.counters["process_cpu_s"] = cpu / static_cast<double>(state.iterations());
    state.counters["chunks_per_handoff"] =
        handOffs == 0 ? 0.0 : static_cast<double>(chunks) / static_cast<double>(handOffs);
}
BENCHMARK(BM_PrintoutBurstIntoTextPage)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace vorpanel

BENCHMARK_MAIN();
