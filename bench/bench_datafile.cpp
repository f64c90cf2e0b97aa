// Data files: save and open of a 10 MB text page, in memory and through a file.
#include "datafile/datafile.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>

namespace {

using namespace vorpanel;

// Every benchmark encodes and decodes with this same key, so a file encoded in one step opens in
// the next.
const std::string kKey(kDefaultDataFileKey);

// About 10 MB of printout lines with Polish letters (Windows-1250), CR LF line breaks.
const std::string& tenMegabyteText() {
    // The text is built once, on the first call. The generator is seeded with 1, so every run
    // times the same bytes. One line is at most 9+4+11+2+7+1+8 = 42 bytes. The loop stops below 10
    // MiB − 64, so the text never outgrows the reserve.
    static const std::string text = [] {
        std::mt19937 random(1);
        const std::string polish = "\xB9\xE6\xEA\xB3\xF1\xF3\x9C\x9F\xBF\xA3\x8C\xAF";
        std::string t;
        t.reserve(10u << 20);
        while (t.size() < (10u << 20) - 64) {
            t += "Test nr: " + std::to_string(random() % 10000) + "  Wynik: 0." +
                 std::to_string(random() % 100) + " mg/L  ";
            // random() % 12 picks one of the twelve single bytes in the table above.
            t += polish[random() % polish.size()];
            t += "wiadek\r\n";
        }
        return t;
    }();
    return text;
}

std::filesystem::path benchFolder() {
    // mkdtemp replaces the XXXXXX in the buffer and creates the folder. It is made once, shared by
    // every file benchmark, and removed in main.
    static const std::filesystem::path folder = [] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "vorpanel-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("cannot create a temporary folder");
        }
        return std::filesystem::path(pattern);
    }();
    return folder;
}

void BM_EncodeDataFile(benchmark::State& state) {
    const std::string& text = tenMegabyteText();
    for (auto _ : state) {
        benchmark::DoNotOptimize(encodeDataFile(text, kKey));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_DecodeDataFile(benchmark::State& state) {
    // Encoding happens once, before the loop, so only decoding is timed; throughput is counted on
    // the encoded size.
    const std::string file = encodeDataFile(tenMegabyteText(), kKey);
    for (auto _ : state) {
        auto opened = decodeDataFile(file, kKey);
        if (!opened.ok()) {
            state.SkipWithError("the file does not open");
        }
        benchmark::DoNotOptimize(opened);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.size()));
}

// A file whose line breaks were turned into lone LF, so that the reader rebuilds the body by
// the line rule. Only a 7-bit text keeps its layout through that.
void BM_DecodeConvertedLineBreaks(benchmark::State& state) {
    // Masking every byte with 0x7F leaves only 7-bit characters, the case the comment above
    // requires.
    std::string text = tenMegabyteText();
    for (auto& c : text) {
        c = static_cast<char>(c & 0x7F);
    }
    std::string file = encodeDataFile(text, kKey);
    // std::erase drops every CR in the encoded file, wherever it is, leaving lone LFs.
    std::erase(file, '\r');
    for (auto _ : state) {
        auto opened = decodeDataFile(file, kKey);
        if (!opened.ok()) {
            state.SkipWithError("the file does not open");
        }
        benchmark::DoNotOptimize(opened);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.size()));
}

void BM_SaveDataFile(benchmark::State& state) {
    const std::string& text = tenMegabyteText();
    const auto path = benchFolder() / "save.zdf";
    for (auto _ : state) {
        // Every iteration writes to the same path. Throughput is counted on the plain text, not on
        // the file written.
        saveDataFile(path, text, kKey);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    std::filesystem::remove(path);
}

void BM_OpenDataFile(benchmark::State& state) {
    const auto path = benchFolder() / "open.zdf";
    // The file is written once, before the loop; throughput uses its size on disk.
    saveDataFile(path, tenMegabyteText(), kKey);
    for (auto _ : state) {
        auto opened = openDataFile(path, kKey);
        if (!opened.ok()) {
            state.SkipWithError("the file does not open");
        }
        benchmark::DoNotOptimize(opened);
    }
    state.SetBytesProcessed(
        static_cast<std::int64_t>(state.iterations() * std::filesystem::file_size(path)));
    std::filesystem::remove(path);
}

// The checksum and the cipher are timed alone on the plain text, as parts of the encode path.
void BM_StringCheckSum(benchmark::State& state) {
    const std::string& text = tenMegabyteText();
    for (auto _ : state) {
        benchmark::DoNotOptimize(StringCheckSum(text));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_EncryptString(benchmark::State& state) {
    const std::string& text = tenMegabyteText();
    // The cipher is built once, outside the loop, so only EncryptString is timed.
    const TTextCipher cipher(kKey);
    for (auto _ : state) {
        benchmark::DoNotOptimize(cipher.EncryptString(text));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

} // namespace

BENCHMARK(BM_EncodeDataFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeDataFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeConvertedLineBreaks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveDataFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenDataFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StringCheckSum)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncryptString)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ignored;
    // Removal uses an error_code so that a failure does not throw at exit. If no file benchmark
    // ran, this call creates the folder first and then removes it.
    std::filesystem::remove_all(benchFolder(), ignored);
    return 0;
}
