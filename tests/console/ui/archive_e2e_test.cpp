// The test archive end to end: the window on pseudo-terminals with the simulator, its
// archive in an SQLite file of the test's own; and the console program killed with
// SIGKILL in the middle of a download.

#include "console_test_support.h"
#include "support/instrument_line.h"

#include "archive/archive_store.h"
#include "console/archive_hook.h"
#include "console/archive_page.h"
#include "console/archive_table_model.h"
#include "console/fst_table_model.h"
#include "devicelink/parser.h"
#include "devicelink/parser_feed.h"
#include "platform/cp1250.h"
#include "platform/pseudo_terminal.h"
#include "sim/fst_download.h"
#include "sim/iv_printout.h"

#include <QDateEdit>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <chrono>
#include <csignal>
#include <fstream>
#include <set>
#include <sys/types.h>
#include <thread>

using namespace vorpanel;
using namespace vorpanel::test;
using namespace vorpanel::archive;

namespace {

// Starts `vorpanel-sim ARGS`; returns its device path (empty when it did not start).
std::string startSimulator(QProcess& sim, const QStringList& args) {
    sim.start(QStringLiteral(VORPANEL_BINARY_DIR "/sim/vorpanel-sim"), args);
    if (!sim.waitForStarted(10000)) {
        return {};
    }
    for (int i = 0; i < 100 && !sim.canReadLine(); ++i) {
        sim.waitForReadyRead(100);
    }
    return sim.readLine().trimmed().toStdString();
}

// Starts the console program `console` (not yet waited for) with a configuration of its own
// in `dir`: the FST's memory on COM1, which is `device`, archived in `location`.
void startConsole(QProcess& program, const QString& console, const QTemporaryDir& dir,
                  const std::string& device, const std::string& location) {
    const QString config = dir.filePath(QStringLiteral("config"));
    QDir().mkpath(config + QStringLiteral("/Omberly"));
    {
        std::ofstream conf((config + QStringLiteral("/Omberly/Vorpanel.conf")).toStdString());
        conf << "[General]\nCommPort=0\nFST=1\n\n[Ports]\nCOM1=" << device
             << "\n\n[Archive]\nDatabase=" << location << "\n";
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
    program.setProcessEnvironment(env);
    program.start(console, {});
}

// A parser of the FST's grammar, released when it goes.
struct FstParser {
    FstParser() { state->Grammar = kGrammarFst; }
    ~FstParser() { ParserRelease(*state); }
    FstParser(const FstParser&) = delete;
    FstParser& operator=(const FstParser&) = delete;

    // The records in `bytes`, fed in pieces as the line delivers them.
    std::size_t records(const std::string& bytes) {
        std::size_t found = 0;
        for (std::size_t at = 0; at < bytes.size(); at += 255) {
            const std::string piece = bytes.substr(at, 255);
            ParserFeedChunk(*state, piece.data(), static_cast<uint16_t>(piece.size()),
                            [&](ParserEvent e) { found += e == ParserEvent::Record ? 1 : 0; });
        }
        return found;
    }

    std::unique_ptr<Tparser_ParserData> state = std::make_unique<Tparser_ParserData>();
};

// Settings of a window with the FST's memory on COM1, which is `device`, archived in
// `location`.
std::function<void(MemorySettingsStore&)> fstArchivedIn(const std::string& device,
                                                        const std::string& location) {
    return [prepare = fstOnCom1(device), location](MemorySettingsStore& s) {
        prepare(s);
        s.write("Archive/Database", location);
    };
}

std::size_t archived(const std::string& location, std::optional<Grammar> grammar = {}) {
    ArchiveQuery query;
    query.grammar = grammar;
    return openArchiveStore(location)->count(query);
}

} // namespace

class ArchiveE2eTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // vorpanel-sim --fst --records 1000, downloaded twice: 1000 tests archived, not 2000,
    // and both downloads recorded.
    void sameDownloadTwiceIsArchivedOnce() {
        QTemporaryDir dir;
        const std::string location = dir.filePath(QStringLiteral("archive.sqlite")).toStdString();
        QProcess sim;
        const std::string device = startSimulator(
            sim, {QStringLiteral("--fst"), QStringLiteral("--records"), QStringLiteral("1000"),
                  QStringLiteral("--interval"), QStringLiteral("300")});
        QVERIFY(!device.empty());
        WindowFixture f(fstArchivedIn(device, location), false);
        TfMain& w = *f.window;
        w.FormShow();
        // The simulator announces itself again after a download: the same memory comes again.
        QTRY_VERIFY_WITH_TIMEOUT(w.table().rowCount() >= 2001, 120000);
        w.AsFST().SetActive(false);
        QTRY_VERIFY(!w.AsFST().GetActive());
        sim.terminate();
        QVERIFY(sim.waitForFinished(10000));
        QVERIFY(w.archive()->writer()->waitUntil([](const auto& s) { return s.idle(); },
                                                 std::chrono::seconds(60)));
        QCOMPARE(archived(location), std::size_t{1000});
        auto store = openArchiveStore(location);
        std::size_t complete = 0;
        for (const ArchiveDownload& d : store->downloads()) {
            if (d.complete) {
                ++complete;
                QCOMPARE(d.recordsReceived, 1000);
                QCOMPARE(d.mode, std::string("FST - Pami\xC4\x99\xC4\x87"));
                QCOMPARE(d.port, std::string("COM1"));
                QCOMPARE(d.device, device);
                QCOMPARE(d.session, w.archive()->sessionId());
            }
        }
        QVERIFY(complete >= 2);
        const ArchiveWriterState state = w.archive()->writerState();
        QCOMPARE(state.added, std::size_t{1000});
        QVERIFY(state.already >= 1000);
        // The archive's fields are the record's as received.
        const sim::FstDownload expected = sim::generateFstDownload(1000, 1);
        ArchiveQuery query;
        query.sort = ArchiveSort::TestNumber;
        const auto tests = store->list(query, {.offset = 0, .limit = 1});
        QCOMPARE(tests.size(), std::size_t{1});
        QCOMPARE(tests[0].serial, expected.serialNumber);
        QVERIFY(w.statusArchive->text().endsWith(QStringLiteral(" 1000")));
        QVERIFY(f.dialogs.boxes.empty());
    }

    // What the table shows is in the archive at every display refresh.
    void tableShowsOnlyWhatIsArchived() {
        QTemporaryDir dir;
        const std::string location = dir.filePath(QStringLiteral("archive.sqlite")).toStdString();
        PseudoTerminal line;
        WindowFixture f(fstArchivedIn(line.slavePath(), location), false);
        TfMain& w = *f.window;
        // A working archive: the session's first batch (opening, schema) is in.
        QVERIFY(w.archive()->writer()->waitUntil([](const auto& s) { return s.idle(); },
                                                 std::chrono::seconds(30)));
        w.FormShow();
        auto reader = openArchiveStore(location);
        std::atomic<bool> done{false};
        std::jthread player([&] {
            if (fstHandshake(line.master())) {
                writeAll(line.master(), sim::fstDownloadText(500, 9), 40);
            }
            done = true;
        });
        int checks = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!(done && w.gridModel->rowCount() == 500) &&
               std::chrono::steady_clock::now() < deadline) {
            QTest::qWait(5);
            w.refreshDisplay();
            // The table's one empty row stands for no record.
            const auto shown = w.table().cell(0, 1).empty()
                                   ? std::size_t{0}
                                   : static_cast<std::size_t>(w.gridModel->rowCount());
            if (shown > 0) {
                const std::size_t stored = reader->count({});
                QVERIFY2(
                    stored >= shown,
                    qPrintable(QStringLiteral("%1 shown, %2 archived").arg(shown).arg(stored)));
                ++checks;
            }
        }
        player.join();
        QVERIFY(checks > 0);
        QCOMPARE(reader->count({}), std::size_t{500});
    }

    // The archive page in front while a download runs: the tests stored so far show on
    // it without anyone asking, and the rest when the download goes on.
    void archivePageShowsNewTestsDuringADownload() {
        QTemporaryDir dir;
        const std::string location = dir.filePath(QStringLiteral("archive.sqlite")).toStdString();
        PseudoTerminal line;
        WindowFixture f(fstArchivedIn(line.slavePath(), location), false,
                        VORPANEL_SOURCE_DIR "/data/lang.ini");
        TfMain& w = *f.window;
        // The window is not shown, so the link starts here only.
        w.AdvOfficePager1->setCurrentWidget(w.archivePage);
        vorpanel::ArchivePage& page = *w.archivePage;
        page.openArchive();
        QVERIFY(page.store() != nullptr);
        // Every test the generator makes, whatever its date.
        page.fromEdit->setDate(QDate(1990, 1, 1));
        page.toEdit->setDate(QDate(2099, 12, 31));
        page.applyFilterNow();
        QCOMPARE(page.model->matching(), std::size_t{0});
        w.FormShow();

        const std::string text = sim::fstDownloadText(300, 5);
        std::atomic<bool> goOn{false};
        std::jthread player([&] {
            if (!fstHandshake(line.master()) ||
                !writeAll(line.master(), std::string_view(text).substr(0, text.size() / 2), 64)) {
                return;
            }
            goOn.wait(false);
            writeAll(line.master(), std::string_view(text).substr(text.size() / 2), 64);
        });
        // A failed check below still lets the player end.
        const auto release = qScopeGuard([&] {
            goOn = true;
            goOn.notify_all();
        });
        auto reader = openArchiveStore(location);
        // Half the download: what is archived of it shows, and matches the archive.
        QTRY_VERIFY_WITH_TIMEOUT(page.model->matching() > 0, 30000);
        QVERIFY(w.archive()->writer()->waitUntil([](const auto& s) { return s.idle(); },
                                                 std::chrono::seconds(30)));
        QTRY_COMPARE_WITH_TIMEOUT(page.model->matching(), reader->count(page.model->query()),
                                  10000);
        const std::size_t half = page.model->matching();
        QVERIFY2(half < 300, "the first half already held every test");
        goOn = true;
        goOn.notify_all();
        player.join();
        QTRY_COMPARE_WITH_TIMEOUT(reader->count({}), std::size_t{300}, 30000);
        QTRY_COMPARE_WITH_TIMEOUT(page.model->matching(), reader->count(page.model->query()),
                                  10000);
        QVERIFY(page.model->matching() > half);
        QVERIFY(page.countLabel->text().contains(QString::number(page.model->matching())));
        QVERIFY(f.dialogs.boxes.empty());
    }

    // In "ASIV" the printouts of all four forms are archived with their fields, while the
    // component stays raw and the text page shows the text unchanged.
    void asivPrintoutsOfAllFourFormsAreArchived() {
        QTemporaryDir dir;
        const std::string location = dir.filePath(QStringLiteral("archive.sqlite")).toStdString();
        PseudoTerminal line;
        WindowFixture f(
            [&](MemorySettingsStore& s) {
                ivOnCom1(line.slavePath())(s);
                s.write("Archive/Database", location);
            },
            false);
        TfMain& w = *f.window;
        w.FormShow();
        QTRY_VERIFY(w.linkConnected());
        QVERIFY(!w.AsIV().ParserEnabled);
        std::string all;
        std::size_t expected = 0;
        for (const sim::IvForm form : {sim::IvForm::SingleTest, sim::IvForm::MemoryList,
                                       sim::IvForm::ResultsList, sim::IvForm::CalibrationFirst}) {
            const sim::IvPrintout printout = sim::generateIvPrintout(form, 4, 21);
            expected += sim::ivRecordCount(printout);
            const std::string text = sim::formatIvPrintout(printout);
            all += text;
            QVERIFY(writeAll(line.master(), text, 17));
        }
        QTRY_COMPARE_WITH_TIMEOUT(w.textPage().text(), all, 30000);
        QVERIFY(w.archive()->writer()->waitUntil(
            [expected](const auto& s) { return s.idle() && s.added == expected; },
            std::chrono::seconds(30)));
        auto store = openArchiveStore(location);
        QCOMPARE(archived(location, Grammar::Iv), expected);
        std::set<int> kinds;
        const sim::IvPrintout single = sim::generateIvPrintout(sim::IvForm::SingleTest, 4, 21);
        ArchiveQuery query;
        query.grammar = Grammar::Iv;
        for (const ArchiveTest& t : store->list(query, {})) {
            kinds.insert(t.recordKind);
            if (t.recordKind == 1) {
                QCOMPARE(t.serial, single.serialNumber);
                // As received, in UTF-8; an empty block is no text.
                QCOMPARE(t.subjectId.value_or(""), cp1250ToUtf8(single.subject));
                QCOMPARE(t.operatorId.value_or(""), cp1250ToUtf8(single.operatorId));
                QCOMPARE(t.testPlace.value_or(""), cp1250ToUtf8(single.place));
                QCOMPARE(t.witness.value_or(""), cp1250ToUtf8(single.witness));
                QCOMPARE(t.other.value_or(""), cp1250ToUtf8(single.other));
            }
        }
        QVERIFY(kinds.count(1) && kinds.count(2) && kinds.count(3));
        // Every chunk is kept, in order, with its mode and port.
        std::string bytes;
        for (const ArchiveChunk& c : store->sessionChunks(w.archive()->sessionId())) {
            QCOMPARE(c.mode, std::string("ASIV"));
            QCOMPARE(c.port, std::string("COM1"));
            bytes += c.bytes;
        }
        QCOMPARE(bytes, all);
        QVERIFY(f.dialogs.boxes.empty());
    }

    // An archive that cannot be written: one box, capture goes on, and the tests are
    // written when the archive can be written again.
    void failingArchiveIsReportedOnceAndCatchesUp() {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("share"));
        const std::string location = (folder + QStringLiteral("/archive.sqlite")).toStdString();
        // The archive's folder is taken by a file.
        std::ofstream(folder.toStdString()) << "not a folder";
        PseudoTerminal line;
        WindowFixture f(fstArchivedIn(line.slavePath(), location), false);
        TfMain& w = *f.window;
        w.FormShow();
        {
            std::jthread player([&] {
                if (fstHandshake(line.master())) {
                    writeAll(line.master(), sim::fstDownloadText(50, 2));
                }
            });
            QTRY_COMPARE_WITH_TIMEOUT(w.table().rowCount(), std::size_t{51}, 30000);
            player.join();
        }
        QTRY_COMPARE(f.dialogs.boxes.size(), std::size_t{1});
        QVERIFY(f.dialogs.boxes[0].text.contains(QString::fromStdString(location)));
        w.refreshDisplay();
        QCOMPARE(w.gridModel->rowCount(), 50); // the window is not held up
        QTRY_VERIFY(w.statusArchive->text().endsWith(QStringLiteral(" 50")));
        QVERIFY(w.archive()->writerState().failing);

        QVERIFY(QFile::remove(folder));
        w.archive()->writer()->retryNow();
        QVERIFY(w.archive()->writer()->waitUntil([](const auto& s) { return s.idle(); },
                                                 std::chrono::seconds(30)));
        QCOMPARE(archived(location), std::size_t{50});
        QTest::qWait(0);
        QCOMPARE(f.dialogs.boxes.size(), std::size_t{1});
    }

    // The console program killed with SIGKILL in the middle of a download: the archive
    // is whole and holds the tests received up to then, in order, and the session is
    // marked as not ended.
    void killedMidDownloadKeepsWhatWasReceived() {
        const QString console = QStringLiteral(VORPANEL_BINARY_DIR "/src/app/vorpanel");
        if (!QFileInfo(console).isExecutable()) {
            QSKIP("the console program is not built in this build folder");
        }
        QTemporaryDir dir;
        const std::string location = dir.filePath(QStringLiteral("archive.sqlite")).toStdString();
        QProcess sim;
        // Paced at the line's speed, so the download takes some seconds.
        const std::string device =
            startSimulator(sim, {QStringLiteral("--fst"), QStringLiteral("--records"),
                                 QStringLiteral("1000"), QStringLiteral("--baud-pace")});
        QVERIFY(!device.empty());
        QProcess program;
        startConsole(program, console, dir, device, location);
        QVERIFY(program.waitForStarted(10000));

        std::size_t before = 0;
        for (int i = 0; i < 600 && before < 100; ++i) {
            QTest::qWait(100);
            if (QFileInfo::exists(QString::fromStdString(location))) {
                before = archived(location);
            }
        }
        QVERIFY2(before >= 100, qPrintable(program.readAllStandardError()));
        QVERIFY2(before < 1000, "the download ended before the kill");
        ::kill(static_cast<pid_t>(program.processId()), SIGKILL);
        QVERIFY(program.waitForFinished(10000));
        sim.terminate();
        QVERIFY(sim.waitForFinished(10000));

        auto store = openArchiveStore(location);
        ArchiveQuery query;
        query.sort = ArchiveSort::TestNumber;
        const auto tests = store->list(query, {});
        QVERIFY(tests.size() >= before);
        QVERIFY(tests.size() < 1000);
        const sim::FstDownload download = sim::generateFstDownload(1000, 1);
        // The tests received up to the kill, in order, as received: none missing between.
        for (std::size_t i = 0; i < tests.size(); ++i) {
            QCOMPARE(tests[i].testNumber, download.tests[i].number);
            QCOMPARE(tests[i].position, static_cast<int>(i + 1));
        }
        const auto sessions = store->sessions();
        QCOMPARE(sessions.size(), std::size_t{1});
        QVERIFY(!sessions[0].ended());
        const auto downloads = store->downloads();
        QCOMPARE(downloads.size(), std::size_t{1});
        QVERIFY(!downloads[0].complete);
        QCOMPARE(downloads[0].recordsReceived, static_cast<int>(tests.size()));

        // The raw chunks of the session hold the bytes of every archived test.
        std::string bytes;
        for (const ArchiveChunk& c : store->sessionChunks(sessions[0].id)) {
            bytes += c.bytes;
        }
        FstParser parser;
        QVERIFY(ParserInitialise(*parser.state));
        const std::size_t parsed = parser.records(bytes);
        QVERIFY2(
            parsed >= tests.size(),
            qPrintable(
                QStringLiteral("%1 in the chunks, %2 archived").arg(parsed).arg(tests.size())));
    }

    // The console program killed with SIGKILL while the simulator holds a download in the
    // middle; the next window on the same archive offers that run, and after Yes its text
    // page and table are those of a window that received the same bytes and was not
    // killed.
    void killedConsoleIsRestoredAsItWas() {
        const QString console = QStringLiteral(VORPANEL_BINARY_DIR "/src/app/vorpanel");
        if (!QFileInfo(console).isExecutable()) {
            QSKIP("the console program is not built in this build folder");
        }
        QTemporaryDir dir;
        const std::string location = dir.filePath(QStringLiteral("archive.sqlite")).toStdString();
        const std::string text = sim::fstDownloadText(200, 1);
        const std::string held = text.substr(0, text.size() / 2);
        QProcess sim;
        // Silent for long after half the download: the kill comes in the middle of it.
        const std::string device =
            startSimulator(sim, {QStringLiteral("--fst"), QStringLiteral("--records"),
                                 QStringLiteral("200"), QStringLiteral("--stall-after"),
                                 QString::number(held.size()), QStringLiteral("600")});
        QVERIFY(!device.empty());
        QProcess program;
        startConsole(program, console, dir, device, location);
        QVERIFY(program.waitForStarted(10000));

        // Everything before the stall is read and archived.
        const auto sessionBytes = [&] {
            std::string bytes;
            auto store = openArchiveStore(location);
            const auto sessions = store->sessions();
            if (!sessions.empty()) {
                for (const ArchiveChunk& c : store->sessionChunks(sessions.front().id)) {
                    bytes += c.bytes;
                }
            }
            return bytes;
        };
        bool reached = false;
        for (int i = 0; i < 600 && !reached; ++i) {
            QTest::qWait(100);
            reached = QFileInfo::exists(QString::fromStdString(location)) &&
                      sessionBytes().ends_with(held);
        }
        QVERIFY2(reached, qPrintable(program.readAllStandardError()));
        ::kill(static_cast<pid_t>(program.processId()), SIGKILL);
        QVERIFY(program.waitForFinished(10000));
        QCOMPARE(program.exitStatus(), QProcess::CrashExit);
        sim.kill();
        QVERIFY(sim.waitForFinished(10000));

        // The records of the bytes before the stall.
        FstParser parser;
        QVERIFY(ParserInitialise(*parser.state));
        const std::size_t expected = parser.records(held);
        QVERIFY(expected > 10);

        // The window started next on the same archive, shown as the program shows it.
        WindowFixture next([&](MemorySettingsStore& s) { s.write("Archive/Database", location); },
                           true, VORPANEL_SOURCE_DIR "/data/lang.ini");
        next.dialogs.questionAnswer = true;
        next.window->show();
        QTRY_COMPARE(next.dialogs.questions.size(), std::size_t{1});
        QCOMPARE(next.window->table().rowCount(), expected + 1); // and the header row

        // A window that was not killed, given the same bytes.
        QTemporaryDir other;
        PseudoTerminal line;
        WindowFixture kept(
            fstArchivedIn(line.slavePath(),
                          other.filePath(QStringLiteral("archive.sqlite")).toStdString()),
            false, VORPANEL_SOURCE_DIR "/data/lang.ini");
        kept.window->FormShow();
        {
            std::jthread player([&] {
                if (fstHandshake(line.master())) {
                    writeAll(line.master(), held, 255);
                }
            });
            QTRY_COMPARE_WITH_TIMEOUT(kept.window->table().rowCount(), expected + 1, 30000);
        }
        QCOMPARE(next.window->textPage().text(), kept.window->textPage().text());
        QCOMPARE(next.window->table().toRows(), kept.window->table().toRows());
    }
};

QTEST_MAIN(ArchiveE2eTest)
#include "archive_e2e_test.moc"
