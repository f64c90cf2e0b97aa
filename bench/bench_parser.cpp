// Stream parser throughput on instrument downloads, fed in the reader thread's 255-byte
// chunks, and the heap allocations a whole download costs: "allocations" stays the same
// however many records the download holds, so no character and no record allocates.
//
//   ./bench/bench_parser

#include "devicelink/parser.h"
#include "devicelink/parser_feed.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

namespace {

// Relaxed ordering is enough here: only the total count is read, never an order between threads.
std::atomic<long long> g_allocations{0};

} // namespace

// Counting replacements of the global allocation functions.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
// A request for zero bytes still gets a unique pointer from malloc(1), and a failed malloc throws
// bad_alloc, as operator new must.
void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
// The sized form also goes to free, so memory from the counting new is never released some other
// way.
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

using namespace vorpanel;

// An FST memory download with `records` test lines, as the instrument sends it after the
// handshake.
std::string fstDownload(int records) {
    // The text is three header lines, then the records, then the trailer appended on return.
    std::string text = "Tests: " + std::to_string(records) +
                       " Protocol: Police Alco-Sensor FST S/N: 012345\n"
                       "Units: mg/L\nI,S,I,S,D,T,F,D,T,F,S\n";
    // Texts longer than a short string, so that reusing their storage shows.
    const char* types[] = {"Subject Test (manual)", "Blank Test", "Calibration Check"};
    const char* statuses[] = {"Completed", "Refused", "Aborted"};
    for (int i = 1; i <= records; ++i) {
        // Minutes under 10 get a leading zero: i = 65 gives minute 5, written "05".
        const int minute = i % 60;
        const int thousandths = i % 400;
        // For i = 1 the line is "1,Blank Test,1,Refused,0,0,0,12/11/2009,11:01,0.1,0.1 g/210L
        // breath".
        text += std::to_string(i) + ',' + types[i % 3] + ',' + std::to_string(i % 7) + ',' +
                statuses[i % 3] + ",0,0,0," + "12/" + std::to_string(10 + i % 19) + "/2009," +
                std::to_string(10 + i % 12) + ':' + (minute < 10 ? "0" : "") +
                std::to_string(minute) + ",0." + std::to_string(thousandths) + ",0." +
                std::to_string(thousandths) + " g/210L breath\n";
    }
    return text + "END\nSUCCESS\nLOGOFF";
}

// An AlcoSensor IV comma-separated memory list with `records` test lines.
std::string ivMemoryList(int records) {
    // After the header line, i = 1 adds "1, Rodzaj Testu: Subject, 34,31/12/09,14:11,.011,1.5,5.2,
    // \r\n".
    std::string text = "12345,3.2.1,1.0,31/12/09,14:05,.100,, \r\n\r\n";
    for (int i = 1; i <= records; ++i) {
        text += std::to_string(i) +
                ", Rodzaj Testu: Subject, 34,31/12/09,14:" + std::to_string(10 + i % 50) + ",.0" +
                std::to_string(10 + i % 90) + ",1.5,5.2, \r\n";
    }
    return text + "\r\n";
}

// Each iteration parses the whole text with a new parser, in `chunk`-byte pieces. Any failure
// skips the benchmark and returns at once. `records` adds up over all iterations, while
// `allocations` keeps only the last iteration's count.
void runParser(benchmark::State& run, uint8_t grammar, const std::string& text, std::size_t chunk) {
    long long records = 0;
    long long allocations = 0;
    for (auto _ : run) {
        // The count is taken before make_unique, so the parser state's own allocation is included.
        const long long before = g_allocations.load(std::memory_order_relaxed);
        auto state = std::make_unique<Tparser_ParserData>();
        state->Grammar = grammar;
        if (!ParserInitialise(*state)) {
            run.SkipWithError("initialisation failed");
            return;
        }
        for (std::size_t at = 0; at < text.size(); at += chunk) {
            // The last piece holds whatever is left: 10 bytes left with chunk 255 gives n = 10.
            // The uint16_t cast requires chunk to be at most 65535.
            const auto n = static_cast<uint16_t>(std::min(chunk, text.size() - at));
            const bool ok = ParserFeedChunk(*state, text.data() + at, n, [&](ParserEvent event) {
                records += event == ParserEvent::Record;
            });
            if (!ok) {
                run.SkipWithError("the download does not fit the grammar");
                return;
            }
        }
        ParserRelease(*state);
        allocations = g_allocations.load(std::memory_order_relaxed) - before;
        benchmark::DoNotOptimize(records);
    }
    run.SetBytesProcessed(static_cast<int64_t>(run.iterations()) *
                          static_cast<int64_t>(text.size()));
    // Dividing by the iterations gives records per download, 10,000 for the first argument pair.
    run.counters["records"] = static_cast<double>(records) / static_cast<double>(run.iterations());
    run.counters["allocations"] = static_cast<double>(allocations);
    // For example, 5 allocations over a 500,000-byte text give 0.00001.
    run.counters["allocs_per_byte"] =
        static_cast<double>(allocations) / static_cast<double>(text.size());
}

void BM_FstDownload(benchmark::State& run) {
    const std::string text = fstDownload(static_cast<int>(run.range(0)));
    runParser(run, kGrammarFst, text, static_cast<std::size_t>(run.range(1)));
}
// 10,000 against 1,000 records shows whether the allocation count stays the same, and a 1-byte
// chunk shows the cost of feeding byte by byte.
BENCHMARK(BM_FstDownload)
    ->ArgNames({"records", "chunk"})
    ->Args({10000, 255})
    ->Args({1000, 255})
    ->Args({10000, 1})
    ->Unit(benchmark::kMillisecond);

void BM_IvMemoryList(benchmark::State& run) {
    const std::string text = ivMemoryList(static_cast<int>(run.range(0)));
    // The memory list is fed only in 255-byte chunks, like the reader thread's.
    runParser(run, kGrammarIv, text, 255);
}
BENCHMARK(BM_IvMemoryList)
    ->ArgName("records")
    ->Arg(10000)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
