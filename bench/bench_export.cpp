// CSV and XLSX exports of a 100,000-row FST table (goals: under 0.5 s and under 3 s).

#include "console/logic/csv_export.h"
#include "console/logic/xlsx_export.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// The table is a header row plus `rows` data rows, hence the reserve of rows + 1. Every seventh
// row, such as row 7 or row 14, has a status with double quotes in it.
vorpanel::TableRows fstTable(int rows) {
    vorpanel::TableRows table{{"Numer seryjny", "Protok\xF3\xB3", "Numer testu", "Wynik",
                               "Data i czas", "Typ testu", "Status testu"}};
    table.reserve(static_cast<std::size_t>(rows) + 1);
    for (int i = 1; i <= rows; ++i)
        table.push_back({"012345", "PL,1", std::to_string(i), "0." + std::to_string(i % 1000),
                         "12/03/2026 10:" + std::to_string(10 + i % 50), "Badanie",
                         i % 7 == 0 ? "Przerwane \"r\"" : "Spe\xB3niono"});
    return table;
}

// The process id in the name keeps concurrent runs from writing to the same file.
std::filesystem::path outputPath(const char* name) {
    return std::filesystem::temp_directory_path() /
           ("vorpanel_bench_" + std::to_string(::getpid()) + name);
}

void BM_CsvExport100k(benchmark::State& state) {
    const auto table = fstTable(100000);
    const auto path = outputPath(".csv");
    // The same file is rewritten on every iteration; the size read after the loop is that of the
    // last write.
    for (auto _ : state)
        vorpanel::writeCsvFile(path, table);
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
    std::filesystem::remove(path);
}
BENCHMARK(BM_CsvExport100k)->Unit(benchmark::kMillisecond);

void BM_XlsxExport100k(benchmark::State& state) {
    const auto table = fstTable(100000);
    const auto path = outputPath(".xlsx");
    for (auto _ : state)
        vorpanel::writeXlsxFile(path, table);
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
    std::filesystem::remove(path);
}
BENCHMARK(BM_XlsxExport100k)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
