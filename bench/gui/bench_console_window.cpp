// The main window itself (offscreen): FST records through AsFSTItem into the text page and
// the table with one display refresh, and printout chunks through AsIVData.

#include "console/formmain.h"
#include "console/logic/settings.h"
#include "platform/qt/qt_dispatcher.h"
#include "tools/console_dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QRadioButton>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace vorpanel;

// Every dialog call returns at once: error boxes and links do nothing, both file pickers give an
// empty name and exec reports Rejected, so nothing the window does can stop a benchmark to wait
// for a user.
class SilentDialogs : public ConsoleDialogs {
public:
    void errorBox(QWidget*, const QString&, const QString&) override {}
    QString saveFileName(QWidget*, const QString&, const QString&, const QString&) override {
        return {};
    }
    QString openFileName(QWidget*, const QString&, const QString&) override { return {}; }
    int exec(QDialog&) override { return QDialog::Rejected; }
    void openUrl(const QUrl&) override {}
};

// Members are built in the order declared and destroyed in reverse, so the window is destroyed
// before the settings, dialogs and dispatcher it was given.
struct Window {
    Window() {
        // The language is written into the store before TfMain is built, so the window starts with
        // that setting already present.
        settings.write("Jezyk", "Slovensky");
        window = std::make_unique<TfMain>(dispatcher, settings, dialogs);
        window->show();
    }
    MemorySettingsStore settings;
    SilentDialogs dialogs;
    QtDispatcher dispatcher;
    std::unique_ptr<TfMain> window;
};

// A function-local static builds the window once, on first use, after main has made the
// QApplication; both benchmarks then share it.
Window& window() {
    static Window w;
    return w;
}

void BM_AsFSTItemRecords(benchmark::State& state) {
    TfMain& w = *window().window;
    const auto count = static_cast<int>(state.range(0));
    // One record is reused; only the fields that depend on i change from one record to the next.
    TASFSTData d;
    d.SerialNumber = 4711;
    d.Protocol.assign("STANDARD");
    d.TestType.assign("Subject");
    d.TestStatus.assign("Sample Criteria Met");
    d.TestsTotal = static_cast<uint16_t>(count);
    for (auto _ : state) {
        w.Wyczy1Click();
        for (int i = 1; i <= count; ++i) {
            d.TestNumber = i;
            d.RecordsReceived = static_cast<uint16_t>(i);
            // Results cycle through 0.000 to 0.499; for example, i = 1234 gives 234 / 1000 =
            // 0.234.
            d.Result = static_cast<float>(i % 500) / 1000.0F;
            // The fourth and fifth values never reach zero; for example, i = 61 gives 1, 1, 13, 6,
            // 2, 26.
            d.TestTime = p_dt{static_cast<uint8_t>(i % 60),     static_cast<uint8_t>(i % 60),
                              static_cast<uint8_t>(i % 24),     static_cast<uint8_t>(1 + i % 28),
                              static_cast<uint8_t>(1 + i % 12), 26};
            w.AsFSTItem(&w.AsFST(), &d);
        }
        // The display is refreshed once after all the records, and pending events are handled, so
        // each iteration's time includes exactly one refresh.
        w.refreshDisplay();
        QCoreApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_AsFSTItemRecords)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(5);

// One 255-byte chunk through AsIVData in "FST - Test" with "Slovensky", and the widget's
// refresh, for a page of range(0) bytes.
void BM_AsIVDataChunk(benchmark::State& state) {
    TfMain& w = *window().window;
    w.Wyczy1Click();
    w.rbFST_TEST->setChecked(true);
    std::string stream;
    // The printout block is repeated until the stream holds at least 64 KiB, which is enough to
    // take many 255-byte chunks from.
    while (stream.size() < 64 * 1024) {
        stream += "WYNIK TESTU\nNr seryjny 012345\nNumer testu 17\nData 12/12/26\nCzas 10:11\n"
                  "Wynik 0.046 mg/L\n\n";
    }
    std::string page;
    // With range(0) = 0 the page starts empty; with 50 << 20 it starts with at least 50 MiB, so
    // each chunk lands on a large page.
    while (page.size() < static_cast<std::size_t>(state.range(0))) {
        page += stream;
    }
    w.textPage().setText(page);
    w.refreshDisplay();
    std::string chunk;
    std::size_t offset = 0;
    for (auto _ : state) {
        // The offset wraps before fewer than 255 bytes remain, so every chunk is exactly 255 bytes
        // long.
        if (offset + 255 > stream.size()) {
            offset = 0;
        }
        chunk.assign(stream, offset, 255);
        offset += 255;
        w.AsIVData(&w.AsIV(), chunk.c_str());
        w.refreshDisplay();
        // Only for the empty-page case, the text is cleared once it passes 64 KiB, outside the
        // timing, so that case keeps measuring a small page while the other keeps growing.
        if (state.range(0) == 0 && w.textPage().size() > 64 * 1024) {
            state.PauseTiming();
            w.textPage().clear();
            w.refreshDisplay();
            state.ResumeTiming();
        }
    }
    state.SetBytesProcessed(state.iterations() * 255);
}
BENCHMARK(BM_AsIVDataChunk)->Arg(0)->Arg(50 << 20);

} // namespace

int main(int argc, char** argv) {
    // The offscreen platform must be chosen before QApplication is constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // The window is destroyed here, while the QApplication still exists.
    window().window.reset();
    benchmark::Shutdown();
    return 0;
}
