// The console's text page and FST table without the widgets: records into the page and
// the table, and printout chunks appended to pages of different sizes.

#include "console/logic/fst_block.h"
#include "console/logic/fst_table.h"
#include "console/logic/text_page.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

using namespace vorpanel;

// The three label texts and the seven headers are the same on every call, so each run formats its
// blocks with the same wording; bytes above 0x7F are written as hex escapes, which keeps each one
// a single byte whatever the encoding of the source file.
FstTexts texts() {
    FstTexts t;
    t.headers = {"Numer seryjny", "Protok\xF3\xB3", "Numer testu", "Wynik",
                 "Data i czas",   "Typ testu",      "Status testu"};
    t.passive = "Pasywny";
    // The literal is split after the escape because a hex escape takes every hex digit that
    // follows it, and "c" is one, so "\x9Cciowy" would be read as one out-of-range escape.
    t.subject = "Ilo\x9C"
                "ciowy";
    t.criteriaMet = "Spe\xB3niono kryteria";
    return t;
}

// Record i takes types[i % 4], so the four types take turns; record 6, for example, gets types[2].
std::vector<std::string> types = {"Subject", "PASSIVE", "Test aktivn\xE3", "Calibration"};

// Every iteration starts from an empty page and an empty table, so the time includes growing both
// to range(0) records, 10,000 as registered.
void BM_FstRecordsIntoPageAndTable(benchmark::State& state) {
    const auto count = static_cast<int>(state.range(0));
    const FstTexts t = texts();
    const RegionalFormat format;
    for (auto _ : state) {
        TextPage page;
        FstTable table;
        for (int i = 1; i <= count; ++i) {
            FstRecord r;
            r.serialNumber = 4711;
            r.protocol = "STANDARD";
            r.testNumber = i;
            // The result cycles through 0.000 to 0.499; record 750, for example, gives 250 / 1000
            // = 0.25.
            r.result = static_cast<float>(i % 500) / 1000.0F;
            // The fourth field stays in 1..28 and the fifth in 1..12, whatever i is; record 100,
            // for example, gives {40, 40, 4, 17, 5, 26}.
            r.time = {static_cast<std::uint8_t>(i % 60),     static_cast<std::uint8_t>(i % 60),
                      static_cast<std::uint8_t>(i % 24),     static_cast<std::uint8_t>(1 + i % 28),
                      static_cast<std::uint8_t>(1 + i % 12), 26};
            r.testType = types[static_cast<std::size_t>(i) % types.size()];
            r.testStatus = "Sample Criteria Met";
            // The cast wraps once a count passes 65535; at 10,000 records it never does.
            r.recordsReceived = static_cast<std::uint16_t>(i);
            // Each record is formatted once, and the same block feeds both the page, line by line,
            // and the table.
            const FstBlock block = buildFstBlock(r, t, format);
            for (const std::string& line : block.lines) {
                page.addLine(line);
            }
            table.addRecord(block);
        }
        // Reading both counts keeps the page and the table observable, so the loop body cannot be
        // dropped.
        benchmark::DoNotOptimize(page.lineCount());
        benchmark::DoNotOptimize(table.rowCount());
    }
    // Items are iterations × count, so the reported rate is records per second.
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_FstRecordsIntoPageAndTable)->Arg(10000)->Unit(benchmark::kMillisecond);

// A printout as the FST sends it in "FST - Test", with the labels the Slovak texts replace.
std::string printout() {
    return "WYNIK TESTU\nNr seryjny 012345\nNr wersji 2.1\nNumer testu 17\n"
           "Rodzaj Testu Test Ilosciowy\nTemperatura 34 C\nData 12/12/26\nCzas 10:11\n"
           "Wynik 0.046 mg/L\nKONTROLA CZYSTOSCI 0.000\n\n";
}

SlovakTexts slovak() {
    // "\xC8" and "K\xF3" are split from the letters that follow for the same reason as above: "a"
    // and "d" are hex digits and would be taken into the escape.
    return {"S\xE9riov\xE9 \xE8\xEDslo",
            "Verzia",
            "V\xDDSLEDOK TESTU",
            "\xC8\xEDslo testu",
            "Druh testu",
            "Kvantitat\xEDvny test",
            "KVANTITAT\xCDVNY TEST",
            "Teplota",
            "D\xE1tum",
            "\xC8"
            "as",
            "KONTROLA \xC8ISTOTY",
            "K\xF3"
            "d chyby"};
}

// One 255-byte chunk of a printout appended in "FST - Test" with the Slovak texts, to a page
// of range(0) bytes; the view's catch-up (changed range, line index) included.
void BM_AppendPrintoutChunk(benchmark::State& state) {
    const auto pageBytes = static_cast<std::size_t>(state.range(0));
    const SlovakTexts sk = slovak();
    // The stream repeats the printout until it holds at least 64 KiB, so the 255-byte slices below
    // have plenty of text to cycle through.
    const std::string stream = [] {
        std::string s;
        while (s.size() < 64 * 1024) {
            s += printout();
        }
        return s;
    }();
    TextPage page;
    // Prefilling in 4096-byte slices stops on the first append that reaches the target. For Arg(0)
    // it does not run at all. The two calls after the loop collect the catch-up the prefill left
    // pending, so none of it is charged to the first timed iteration.
    while (page.size() < pageBytes) {
        page.appendPrintout(std::string_view(stream).substr(0, 4096), &sk);
    }
    (void)page.takeChangedFrom();
    (void)page.lineCount();
    const std::size_t startSize = page.size();
    std::size_t offset = 0;
    for (auto _ : state) {
        // Wrapping to 0 when the next slice would run past the end keeps every append exactly 255
        // bytes, which is what SetBytesProcessed counts.
        if (offset + 255 > stream.size()) {
            offset = 0;
        }
        page.appendPrintout(std::string_view(stream).substr(offset, 255), &sk);
        offset += 255;
        benchmark::DoNotOptimize(page.takeChangedFrom());
        benchmark::DoNotOptimize(page.lineCount());
        // Only the empty-page case is cleared, with the timer paused, once it passes 64 KiB; that
        // run keeps measuring appends to a small page rather than one that grows without limit.
        if (pageBytes == 0 && page.size() > 64 * 1024) {
            state.PauseTiming();
            page.clear();
            state.ResumeTiming();
        }
    }
    // This is the size after the prefill; for 1 << 20 it is at least 1.048576 MB.
    state.counters["page_MB"] = static_cast<double>(startSize) / 1e6;
    state.SetBytesProcessed(state.iterations() * 255);
}
BENCHMARK(BM_AppendPrintoutChunk)->Arg(0)->Arg(1 << 20)->Arg(50 << 20);

} // namespace

BENCHMARK_MAIN();
