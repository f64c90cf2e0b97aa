// The archive page on 1,000,000 archived tests (SQLite): opening it and applying a date
// filter, each up to the first rows shown; the process's memory with the page open.
// Goals: under 100 ms each, under 100 MB. The archive is made once, in a temporary folder.

#include "archive/archive_store.h"
#include "console/archive_page.h"
#include "console/archive_table_model.h"
#include "console/logic/archive_location.h"
#include "console/logic/settings.h"
#include "support/archive_sample.h"

#include <QApplication>
#include <QDate>
#include <QDateEdit>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

namespace {

using namespace vorpanel;

constexpr std::int64_t kTests = 1000000;
constexpr int kDays = 365;

QTemporaryDir& folder() {
    static QTemporaryDir dir;
    return dir;
}

const std::string& archiveFile() {
    static const std::string path = [] {
        const std::string file = folder().filePath(QStringLiteral("archive.sqlite")).toStdString();
        const QDate d = QDate::currentDate();
        auto store = archive::openArchiveStore(file);
        test::storeSample(*store, 0, kTests, kTests,
                          test::localMidnight(d.year(), d.month(), d.day()), kDays, "bench", 50000);
        return file;
    }();
    return path;
}

// The rows a table of about 600 pixels shows.
void showFirstRows(ArchivePage& page) {
    for (int row = 0; row < 30 && row < page.model->rowCount(); ++row) {
        for (int column = 0; column < page.model->columnCount(); ++column) {
            benchmark::DoNotOptimize(page.model->index(row, column).data());
        }
    }
}

double residentMegabytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::stod(line.substr(6)) / 1024.0;
        }
    }
    return 0;
}

void BM_OpenArchivePage(benchmark::State& state) {
    MemorySettingsStore settings;
    settings.write(kSettingArchiveDatabase, archiveFile());
    for (auto _ : state) {
        ArchivePage page({&settings, nullptr, {}, {}});
        page.openArchive();
        showFirstRows(page);
        state.counters["matching"] = static_cast<double>(page.model->matching());
        state.counters["rss_MB"] = residentMegabytes();
    }
}
BENCHMARK(BM_OpenArchivePage)->Unit(benchmark::kMillisecond);

void BM_DateFilter(benchmark::State& state) {
    MemorySettingsStore settings;
    settings.write(kSettingArchiveDatabase, archiveFile());
    ArchivePage page({&settings, nullptr, {}, {}});
    page.openArchive();
    const QDate today = QDate::currentDate();
    int shift = 0;
    for (auto _ : state) {
        // A different month each time, so that nothing is served from the last one.
        shift = (shift + 37) % 300;
        page.fromEdit->setDate(today.addDays(-shift - 30));
        page.toEdit->setDate(today.addDays(-shift));
        page.applyFilterNow();
        showFirstRows(page);
    }
    state.counters["matching"] = static_cast<double>(page.model->matching());
    state.counters["rss_MB"] = residentMegabytes();
}
BENCHMARK(BM_DateFilter)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    archiveFile();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
