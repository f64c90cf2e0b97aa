// The console end to end on pseudo-terminals: the real serial layer and reader threads,
// an instrument played on the master side, the window filling its text page and table.

#include "console_test_support.h"
#include "support/instrument_line.h"

#include "console/fst_table_model.h"
#include "console/text_page_view.h"
#include "platform/pseudo_terminal.h"
#include "platform/qt/qstring_cp1250.h"
#include "sim/fst_download.h"
#include "sim/iv_printout.h"

#include <QFileInfo>
#include <QProcess>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

using namespace vorpanel;
using namespace vorpanel::test;

namespace {

// Plays the FST on the master end: "Running\n", waits for "U\n", then the download (all
// of it, or the first `cut` bytes).
class FstPlayer {
public:
    FstPlayer(int master, std::string download, std::size_t cut = std::string::npos)
        : thread_([this, master, download = std::move(download), cut] {
              if (!fstHandshake(master)) {
                  failed_ = true;
                  return;
              }
              failed_ = !writeAll(master, std::string_view(download).substr(0, cut));
              done_ = true;
          }) {}
    ~FstPlayer() { thread_.join(); }
    bool done() const { return done_; }
    bool failed() const { return failed_; }

private:
    std::atomic<bool> done_{false};
    std::atomic<bool> failed_{false};
    std::thread thread_;
};

// The window's hand-off, counting the readers that wait in one.
class CountingDispatcher : public Dispatcher {
public:
    void invokeBlocking(const std::function<void()>& fn) override {
        ++waiting;
        try {
            inner.invokeBlocking(fn);
        } catch (...) {
            --waiting;
            throw;
        }
        --waiting;
    }
    bool serveUntil(const std::function<bool()>& done, std::chrono::milliseconds bound) override {
        return inner.serveUntil(done, bound);
    }
    void wake() override { inner.wake(); }

    QtDispatcher inner;
    std::atomic<int> waiting{0};
};

int countOf(const std::string& text, std::string_view what) {
    int n = 0;
    for (auto pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + 1)) {
        ++n;
    }
    return n;
}

} // namespace

class E2eLinkTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void fstMemoryDownloadFillsTableAndText() {
        PseudoTerminal line;
        WindowFixture f(fstOnCom1(line.slavePath()), false);
        TfMain& w = *f.window;
        w.FormShow();
        QVERIFY(w.rbFST_MEM->isChecked());
        QVERIFY(w.AsFST().GetActive());
        {
            FstPlayer player(line.master(), sim::fstDownloadText(1000, 7));
            QTRY_VERIFY_WITH_TIMEOUT(w.table().rowCount() == 1001 || player.failed(), 60000);
            QVERIFY(!player.failed());
            QTRY_VERIFY_WITH_TIMEOUT(player.done(), 20000);
        }
        w.refreshDisplay();
        QCOMPARE(w.gridModel->rowCount(), 1000);
        QCOMPARE(countOf(w.textPage().text(), "Numer testu: "), 1000);
        QCOMPARE(countOf(w.textPage().text(), "------------------"), 1);
        QVERIFY(w.linkConnected());
        QVERIFY(w.statusText().contains(QStringLiteral("1000 / 1000")));
        QVERIFY(f.dialogs.boxes.empty());
    }

    void asivPrintoutAppears() {
        PseudoTerminal line;
        WindowFixture f(ivOnCom1(line.slavePath()), false);
        TfMain& w = *f.window;
        w.FormShow();
        QVERIFY(w.rbASIV->isChecked());
        QTRY_VERIFY(w.linkConnected());
        const std::string printout = sim::ivPrintoutText(sim::IvForm::SingleTest, 1, 5);
        QVERIFY(writeAll(line.master(), printout, 7));
        QTRY_COMPARE(w.textPage().text(), printout);
        w.refreshDisplay();
        QCOMPARE(w.Memo->shownLineCount(), countOf(printout, "\n") + 1);
        QVERIFY(f.dialogs.boxes.empty());
    }

    void pulledMidDownloadKeepsDataAndReconnects() {
        auto line = std::make_unique<PseudoTerminal>();
        WindowFixture f(fstOnCom1(line->slavePath()), false);
        TfMain& w = *f.window;
        w.FormShow();
        const std::string download = sim::fstDownloadText(200, 3);
        {
            FstPlayer player(line->master(), download, download.size() / 2);
            QTRY_VERIFY_WITH_TIMEOUT(player.done() || player.failed(), 30000);
            QVERIFY(!player.failed());
        }
        // Every record line complete in the first half arrives before the line is pulled.
        const std::string half = download.substr(0, download.size() / 2);
        const std::string columns = "I,S,I,S,D,T,F,D,T,F,S\n";
        const auto recordsStart = half.find(columns);
        QVERIFY(recordsStart != std::string::npos);
        const auto complete =
            static_cast<std::size_t>(countOf(half.substr(recordsStart + columns.size()), "\n"));
        QVERIFY(complete > 50);
        QTRY_COMPARE_WITH_TIMEOUT(w.table().rowCount(), complete + 1, 30000);
        const std::size_t rowsBefore = w.table().rowCount();
        line->closeMaster(); // the adapter is pulled
        QTRY_VERIFY_WITH_TIMEOUT(!w.AsFST().GetActive(), 30000);
        // The box comes after the reader's hand-off, so that a reconnect need not wait for it.
        QTRY_COMPARE(f.dialogs.boxes.size(), std::size_t{1});
        QVERIFY(!w.linkConnected());
        QCOMPARE(w.table().rowCount(), rowsBefore);
        QCOMPARE(countOf(w.textPage().text(), "Numer testu: "), static_cast<int>(rowsBefore - 1));

        // Plugged in again (a new device path): the port dialog's confirmation reconnects.
        line = std::make_unique<PseudoTerminal>();
        f.settings.write("Ports/COM1", line->slavePath());
        w.FormShow();
        {
            FstPlayer player(line->master(), sim::fstDownloadText(10, 4));
            QTRY_VERIFY_WITH_TIMEOUT(w.table().rowCount() == rowsBefore + 10 || player.failed(),
                                     30000);
            QVERIFY(!player.failed());
        }
        QCOMPARE(f.dialogs.boxes.size(), std::size_t{1});
        QCOMPARE(countOf(w.textPage().text(), "------------------"), 2);
    }

    // A mode switch while the reader waits in a hand-off with a chunk: the wait for the
    // reader to stop serves that chunk, so nothing deadlocks and nothing is lost.
    void modeSwitchServesPendingChunk() {
        PseudoTerminal line;
        QTemporaryDir dir;
        const std::string languageFile = dir.filePath(QStringLiteral("lang.ini")).toStdString();
        std::ofstream(languageFile, std::ios::binary) << languageFileContent();
        MemorySettingsStore settings;
        settings.write("CommPort", "0");
        settings.write("Ports/COM1", line.slavePath());
        RecordingDialogs dialogs;
        CountingDispatcher dispatcher;
        MainWindowOptions options;
        options.languageFile = languageFile;
        TfMain w(dispatcher, settings, dialogs, options);
        w.FormShow();
        QTRY_VERIFY(w.linkConnected());
        // The reader leaves the activation hand-off just after the window has seen it.
        QTRY_COMPARE(dispatcher.waiting.load(), 0);

        QVERIFY(writeAll(line.master(), "chunk-1\r\n"));
        // No events are processed here: the reader stays in its hand-off.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (dispatcher.waiting.load() == 0 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::yield();
        }
        QCOMPARE(dispatcher.waiting.load(), 1);
        QCOMPARE(w.textPage().text(), std::string());

        w.rbFST_TEST->setChecked(true);
        // The chunk was handled during the switch, in the new mode.
        QCOMPARE(w.textPage().text(), std::string("chunk-1\r\r\n"));
        QCOMPARE(readSetting(settings, "FST"), std::string("2"));
        QVERIFY(w.AsIV().GetActive());
        QTRY_VERIFY(w.linkConnected());
        QVERIFY(dialogs.boxes.empty());
    }

    // The simulator program itself, as a tester runs it: vorpanel-sim --fst --records 1000.
    void simulatorProgramDownload() {
        const QString program = QStringLiteral(VORPANEL_BINARY_DIR "/sim/vorpanel-sim");
        if (!QFileInfo(program).isExecutable()) {
            QSKIP("vorpanel-sim is not built in this build folder");
        }
        QProcess sim;
        sim.start(program,
                  {QStringLiteral("--fst"), QStringLiteral("--records"), QStringLiteral("1000"),
                   QStringLiteral("--interval"), QStringLiteral("500")});
        QVERIFY(sim.waitForStarted(10000));
        QTRY_VERIFY_WITH_TIMEOUT(sim.canReadLine(), 10000);
        const std::string device = sim.readLine().trimmed().toStdString();
        QVERIFY(!device.empty());
        WindowFixture f(fstOnCom1(device), false);
        TfMain& w = *f.window;
        w.FormShow();
        // The simulator announces itself again after a download, so more may follow.
        QTRY_VERIFY_WITH_TIMEOUT(w.table().rowCount() >= 1001, 60000);
        const sim::FstDownload expected = sim::generateFstDownload(1000, 1);
        QCOMPARE(w.table().cell(2, 1), std::to_string(expected.tests.front().number));
        QCOMPARE(w.table().cell(2, 1000), std::to_string(expected.tests.back().number));
        QVERIFY(countOf(w.textPage().text(), "Numer testu: ") >= 1000);
        QVERIFY(f.dialogs.boxes.empty());
        w.AsFST().SetActive(false);
        QTRY_VERIFY(!w.AsFST().GetActive());
        sim.terminate();
        QVERIFY(sim.waitForFinished(10000));
    }

    void busyPortIsReportedWithItsDevice() {
        PseudoTerminal line;
        WindowFixture first(ivOnCom1(line.slavePath()), false);
        first.window->FormShow();
        QTRY_VERIFY(first.window->linkConnected());
        WindowFixture second(ivOnCom1(line.slavePath()), false);
        second.window->FormShow();
        QTRY_COMPARE(second.dialogs.boxes.size(), std::size_t{1});
        const QString text = second.dialogs.boxes[0].text;
        QVERIFY2(text.startsWith(QStringLiteral("Nie mo\u017Cna otworzy\u0107 portu COM1\n") +
                                 QString::fromStdString(line.slavePath())),
                 qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("zaj\u0119ty")), qPrintable(text));
    }
};

QTEST_MAIN(E2eLinkTest)
#include "e2e_link_test.moc"
