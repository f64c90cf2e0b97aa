// The test archive: 10,000 FST records handed to the writer thread one hand-off at a time,
// as the window does (goal: all stored in under 0.5 s with SQLite, the window's own cost
// per record a few microseconds); and a date-filtered list on an archive of 1,000,000
// tests (goal: under 50 ms, with the date index in the query plan, printed once).

#include "archive/archive_capture.h"
#include "archive/archive_store.h"
#include "archive/archive_writer.h"
#include "devicelink/parser.h"
#include "devicelink/parser_feed.h"
#include "sim/fst_download.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace vorpanel;
using namespace vorpanel::archive;
using Clock = std::chrono::steady_clock;

std::filesystem::path scratch(const std::string& name) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("vorpanel_bench_archive_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return dir / name;
}

// The records of a 10,000-test download with the chunks they came in, as the reader hands
// them over: one chunk, then the records completed in it.
struct HandOffs {
    std::vector<std::string> chunks;
    std::vector<std::vector<TASFSTData>> records; // per chunk
};

HandOffs downloadHandOffs(std::size_t tests) {
    const std::string text = sim::fstDownloadText(tests, 3);
    HandOffs out;
    auto parser = std::make_unique<Tparser_ParserData>();
    parser->Grammar = kGrammarFst;
    ParserInitialise(*parser);
    for (std::size_t at = 0; at < text.size(); at += 255) {
        out.chunks.push_back(text.substr(at, 255));
        out.records.emplace_back();
        const std::string& chunk = out.chunks.back();
        ParserFeedChunk(*parser, chunk.data(), static_cast<uint16_t>(chunk.size()),
                        [&](ParserEvent e) {
                            if (e == ParserEvent::Record) {
                                out.records.back().push_back(parser->Data.Fst);
                            }
                        });
    }
    ParserRelease(*parser);
    return out;
}

void BM_Archive10kFstRecordsThroughTheWriter(benchmark::State& state) {
    const HandOffs handOffs = downloadHandOffs(10000);
    double windowSeconds = 0;
    int run = 0;
    for (auto _ : state) {
        const auto path = scratch("writer" + std::to_string(++run) + ".sqlite");
        openArchiveStore(path.string()); // the schema exists, as at any later start
        ArchiveWriter writer([&] { return openArchiveStore(path.string()); }, {});
        ArchiveCapture capture("bench");
        // What the window spends: making the batches and handing them over.
        const auto start = Clock::now();
        writer.submit(capture.begin({"FST - Pamięć", "COM1", ""}, CaptureParse::None));
        for (std::size_t i = 0; i < handOffs.chunks.size(); ++i) {
            writer.submit(capture.chunk(handOffs.chunks[i]));
            for (const TASFSTData& record : handOffs.records[i]) {
                writer.submit(capture.fstRecord(record));
            }
        }
        writer.submit(capture.end());
        windowSeconds += std::chrono::duration<double>(Clock::now() - start).count();
        writer.waitUntil([](const ArchiveWriterState& s) { return s.idle(); },
                         std::chrono::minutes(5));
        if (writer.state().added != 10000) {
            state.SkipWithError("not every record was stored");
        }
    }
    state.counters["window_us_per_record"] =
        windowSeconds * 1e6 / (10000.0 * static_cast<double>(state.iterations()));
    std::filesystem::remove_all(scratch("").parent_path());
}
BENCHMARK(BM_Archive10kFstRecordsThroughTheWriter)->Unit(benchmark::kMillisecond)->UseRealTime();

// One archive of 1,000,000 tests over four years, made once for the list benchmarks.
const std::string& millionArchive() {
    static const std::string location = [] {
        const auto path = scratch("million.sqlite");
        auto store = openArchiveStore(path.string());
        ArchiveBatch batch;
        ArchiveDownload download;
        download.id = "bench";
        download.startedAt = "2024-01-01T00:00:00Z";
        batch.downloads.push_back(download);
        for (int i = 0; i < 1000000; ++i) {
            ArchiveTest t;
            t.serial = 1000 + i % 50;
            t.testNumber = i;
            t.recordKind = 5;
            const int day = i / 700; // about 700 tests a day
            t.testTime = {static_cast<uint8_t>(i % 60),
                          static_cast<uint8_t>(i / 60 % 60),
                          static_cast<uint8_t>(8 + i / 3600 % 10),
                          static_cast<uint8_t>(1 + day % 28),
                          static_cast<uint8_t>(1 + day / 28 % 12),
                          static_cast<uint8_t>(20 + day / 336)};
            t.download = "bench";
            t.position = i + 1;
            t.testType = "Subject";
            t.protocol = "STANDARD";
            t.result = (i % 1000) / 1000.0;
            batch.tests.push_back(std::move(t));
            if (batch.tests.size() == 100000) {
                store->store(batch);
                batch.tests.clear();
                batch.downloads.clear();
            }
        }
        store->store(batch);
        return path.string();
    }();
    return location;
}

void BM_ListOneDayOfAMillionTests(benchmark::State& state) {
    auto store = openArchiveStore(millionArchive());
    ArchiveQuery query;
    query.from = "2022-06-10";
    query.to = "2022-06-10";
    std::size_t rows = 0;
    for (auto _ : state) {
        rows = store->list(query, {}).size();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = static_cast<double>(rows);
    static bool printed = false;
    if (!printed) {
        printed = true;
        std::fprintf(stderr, "tests: %zu\nplan: %s\n", store->count({}),
                     store->queryPlan(query, {}).c_str());
    }
}
BENCHMARK(BM_ListOneDayOfAMillionTests)->Unit(benchmark::kMillisecond);

void BM_ListOneWeekOfOneSerialOfAMillionTests(benchmark::State& state) {
    auto store = openArchiveStore(millionArchive());
    ArchiveQuery query;
    query.serial = 1007;
    query.from = "2022-06-01";
    query.to = "2022-06-07";
    std::size_t rows = 0;
    for (auto _ : state) {
        rows = store->list(query, {}).size();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_ListOneWeekOfOneSerialOfAMillionTests)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(scratch("").parent_path());
    return 0;
}
