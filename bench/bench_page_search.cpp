// The find bar on a 50 MB text page: the first match (found near the view, or only at the
// far end of the page) and the count of all matches, with and without regard to case.
// Typing one letter costs one search from the current place; the count runs in slices.

#include "console/logic/find_query.h"
#include "console/logic/page_search.h"
#include "console/logic/text_page.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace vorpanel;

constexpr std::size_t kPageBytes = 50u * 1024 * 1024;

// FST blocks with Polish letters, the last test number unique and at the very end.
const TextPage& page() {
    static const TextPage p = [] {
        TextPage page;
        std::string text;
        text.reserve(kPageBytes + 256);
        for (int n = 1; text.size() < kPageBytes; ++n) {
            text += "Numer testu: " + std::to_string(n % 9000) +
                    "\r\nWynik: 0.046\r\nData i czas: 02.01.2026 03:04:05\r\n"
                    "Typ testu: Ilo\x9C"
                    "ciowy\r\nStatus testu: Spe\xB3niono kryteria\r\n\r\n";
        }
        text += "Numer testu: 123456\r\n";
        page.setText(std::move(text));
        return page;
    }();
    return p;
}

void BM_FirstMatchNearby(benchmark::State& state) {
    const bool matchCase = state.range(0) != 0;
    const FindQuery query(matchCase ? "Numer testu: 4711" : "numer testu: 4711", matchCase);
    for (auto _ : state) {
        benchmark::DoNotOptimize(findNextInPage(page(), query, 0));
    }
}
BENCHMARK(BM_FirstMatchNearby)->ArgName("matchCase")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The worst case for the first match: it is the last line of the page.
void BM_FirstMatchAtTheEnd(benchmark::State& state) {
    const bool matchCase = state.range(0) != 0;
    const FindQuery query(matchCase ? "Numer testu: 123456" : "NUMER TESTU: 123456", matchCase);
    for (auto _ : state) {
        benchmark::DoNotOptimize(findNextInPage(page(), query, 0));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(page().size()));
}
BENCHMARK(BM_FirstMatchAtTheEnd)
    ->ArgName("matchCase")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);

// Every letter typed searches once from the current match.
void BM_TypingATestNumber(benchmark::State& state) {
    const std::string typed = "numer testu: 8765";
    for (auto _ : state) {
        std::size_t current = 0;
        for (std::size_t n = 1; n <= typed.size(); ++n) {
            current = findNextInPage(page(), FindQuery(typed.substr(0, n), false), current);
        }
        benchmark::DoNotOptimize(current);
    }
}
BENCHMARK(BM_TypingATestNumber)->Unit(benchmark::kMicrosecond);

// The whole count, as the bar's slices add it up.
void BM_CountMatches(benchmark::State& state) {
    const bool matchCase = state.range(1) != 0;
    // "Wynik" and "ś" (one letter) once a block each.
    const char* text = state.range(0) == 0 ? (matchCase ? "Wynik" : "WYNIK") : "\x9C";
    const FindQuery query(text, matchCase);
    std::size_t total = 0;
    for (auto _ : state) {
        MatchCount count;
        count.advance(page(), query, FindQuery::npos);
        total = count.total();
    }
    state.counters["matches"] = static_cast<double>(total);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(page().size()));
}
BENCHMARK(BM_CountMatches)
    ->ArgNames({"oneLetter", "matchCase"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
