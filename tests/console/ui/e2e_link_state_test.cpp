// The link state in the window end to end: vorpanel-sim on a pseudo-terminal plays an FST
// whose download is cut short, stalls, or comes whole; the status bar, its progress bar and
// the boxes say what happened, and the table and the text page are filled as always.

#include "console_test_support.h"

#include "console/link_reconnect.h"
#include "console/link_status_bar.h"
#include "sim/fst_download.h"

#include <QFileInfo>
#include <QProcess>
#include <QProgressBar>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <fstream>

using namespace vorpanel;
using namespace vorpanel::test;

namespace {

// The path is fixed at build time from VORPANEL_BINARY_DIR, so the simulator must be built in the
// same build folder; initTestCase stops every test early if it is not executable there.
const QString kSimulator = QStringLiteral(VORPANEL_BINARY_DIR "/sim/vorpanel-sim");

// vorpanel-sim with the given options; its pseudo-terminal's path is its first line.
class Simulator {
public:
    // When the process fails to start within 10 s, or prints no line within 20 s, device_ stays
    // empty, and each test checks device().empty() before it builds a window.
    explicit Simulator(const QStringList& options) {
        process_.start(kSimulator, options);
        if (!process_.waitForStarted(10000)) {
            return;
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // Each waitForReadyRead blocks for at most 1 s, so the 20 s deadline is checked about once
        // a second even when the simulator prints nothing.
        while (!process_.canReadLine() && std::chrono::steady_clock::now() < deadline) {
            process_.waitForReadyRead(1000);
        }
        // If no whole line arrived before the deadline, readLine gives whatever partial text is
        // buffered, or nothing, so device_ may be empty or incomplete.
        device_ = process_.readLine().trimmed().toStdString();
    }
    // The destructor terminates the simulator and waits up to 10 s, so each test's simulator ends
    // when it goes out of scope or its unique_ptr is reset.
    ~Simulator() {
        process_.terminate();
        process_.waitForFinished(10000);
    }
    const std::string& device() const { return device_; }

private:
    QProcess process_;
    std::string device_;
};

// The search restarts one byte past each hit, so matches may overlap: "aa" is found twice in
// "aaa".
int countOf(const std::string& text, std::string_view what) {
    int n = 0;
    for (auto pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + 1)) {
        ++n;
    }
    return n;
}

QString u(const char* text) {
    return QString::fromUtf8(text);
}

// The states the window's link went through, in order.
struct StateLog {
    // Only changes emitted after construction are recorded, so each test builds its StateLog
    // before FormShow to catch the first Waiting state.
    explicit StateLog(TfMain& w) {
        QObject::connect(w.linkStatus, &LinkStatusBar::stateChanged,
                         [this](LinkState s) { states.push_back(s); });
    }
    bool saw(LinkState s) const {
        return std::find(states.begin(), states.end(), s) != states.end();
    }
    std::vector<LinkState> states;
    // "0 1 2 ...", for a failure's message.
    QString dump() const {
        QStringList out;
        for (LinkState s : states) {
            out << QString::number(static_cast<int>(s));
        }
        return out.join(QLatin1Char(' '));
    }
};

} // namespace

class E2eLinkStateTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // Test mode points QStandardPaths at test locations, so the windows do not touch a user's
        // real settings folders.
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY2(QFileInfo(kSimulator).isExecutable(), qPrintable(kSimulator));
    }

    void completeDownloadSaysSoWithItsTime() {
        Simulator sim({"--fst", "--records", "40", "--interval", "1000"});
        QVERIFY(!sim.device().empty());
        WindowFixture f(fstOnCom1(sim.device()), false);
        TfMain& w = *f.window;
        StateLog log(w);
        QString completeText;
        // The status text is captured at the first Complete, because a later state change can
        // replace it before the test reads it.
        QObject::connect(w.linkStatus, &LinkStatusBar::stateChanged, [&](LinkState s) {
            if (s == LinkState::Complete && completeText.isEmpty()) {
                completeText = w.statusText();
            }
        });
        w.FormShow();
        QTRY_VERIFY_WITH_TIMEOUT(log.saw(LinkState::Complete), 30000);
        // 41 rows are the first row plus the 40 records; the test uses >= because the simulator
        // may start another download.
        QVERIFY(w.table().rowCount() >= std::size_t{41});
        // std::search needs these four states back to back and in this order, not just somewhere
        // in the log.
        const std::vector<LinkState> expected{LinkState::Waiting, LinkState::Answered,
                                              LinkState::Downloading, LinkState::Complete};
        QVERIFY(std::search(log.states.begin(), log.states.end(), expected.begin(),
                            expected.end()) != log.states.end());
        QVERIFY2(completeText.contains(u("COM1 (") + QString::fromStdString(sim.device())),
                 qPrintable(completeText));
        // The regex only requires a time in HH:MM:SS form after the count, since the exact time
        // differs on each run.
        QVERIFY2(completeText.contains(
                     QRegularExpression(QStringLiteral("Pobrano 40 / 40 o \\d\\d:\\d\\d:\\d\\d"))),
                 qPrintable(completeText));
        QVERIFY(!w.linkStatus->progress->isHidden());
        QCOMPARE(w.linkStatus->progress->maximum(), 40);
        QCOMPARE(w.linkStatus->progress->value(), 40);
        QVERIFY(f.dialogs.boxes.empty());
    }

    // The simulator hangs up after 17 of 50 records: one box says the device is gone and
    // how many tests are missing; what arrived stays.
    void hangUpMidDownloadIsIncomplete() {
        const std::string download = sim::fstDownloadText(50, 1);
        // The cut falls 5 bytes into record 18, so only 17 records arrive whole, and the 18th must
        // not become a row.
        const std::size_t cut = bytesThroughRecord(download, 17) + 5;
        Simulator sim({"--fst", "--records", "50", "--hangup-after", QString::number(cut)});
        QVERIFY(!sim.device().empty());
        WindowFixture f(fstOnCom1(sim.device()), false);
        TfMain& w = *f.window;
        w.FormShow();
        QTRY_COMPARE_WITH_TIMEOUT(f.dialogs.boxes.size(), std::size_t{1}, 30000);
        // 18 rows are the first row plus the 17 whole records.
        QCOMPARE(w.table().rowCount(), std::size_t{18});
        QCOMPARE(countOf(w.textPage().text(), "Numer testu: "), 17);
        const QString box = f.dialogs.boxes[0].text;
        QVERIFY2(box.contains(u("od\u0142\u0105czone")), qPrintable(box));
        QVERIFY2(box.contains(u("otrzymano 17 z 50 test\u00F3w, brakuje 33.")), qPrintable(box));
        QVERIFY2(w.statusText().contains(u("Pobieranie niepe\u0142ne: 17 z 50, brakuje 33")),
                 qPrintable(w.statusText()));
        QCOMPARE(w.linkStatus->progress->value(), 17);
        QCOMPARE(w.linkStatus->progress->maximum(), 50);
        // Told once: the reader's end adds nothing.
        QTRY_VERIFY_WITH_TIMEOUT(!w.AsFST().GetActive(), 30000);
        QCOMPARE(f.dialogs.boxes.size(), std::size_t{1});
    }

    // The closing line after 3 of the 5 tests its header announced: the link stays up, a
    // box of its own says 2 are missing.
    void closingLineBeforeAllTestsIsIncomplete() {
        std::string download = sim::fstDownloadText(3, 2);
        const auto tests = download.find("Tests: 3");
        QVERIFY(tests != std::string::npos);
        // Replacing the 8 characters of "Tests: 3" makes the header announce 5 tests while only 3
        // records follow.
        download.replace(tests, 8, "Tests: 5");
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("short.txt"));
        // The ofstream is a temporary, so it is flushed and closed at the end of this statement,
        // before the simulator reads the file.
        std::ofstream(file.toStdString(), std::ios::binary) << download;
        Simulator sim({"--fst", "--download", file, "--interval", "1000"});
        QVERIFY(!sim.device().empty());
        WindowFixture f(fstOnCom1(sim.device()), false);
        TfMain& w = *f.window;
        w.FormShow();
        QTRY_COMPARE_WITH_TIMEOUT(f.dialogs.boxes.size(), std::size_t{1}, 30000);
        // 4 rows are the first row plus the 3 records received.
        QCOMPARE(w.table().rowCount(), std::size_t{4});
        QCOMPARE(f.dialogs.boxes[0].text,
                 u("Pobieranie niepe\u0142ne: otrzymano 3 z 5 test\u00F3w, brakuje 2."));
        QCOMPARE(w.linkStatus->monitor().state(), LinkState::Incomplete);
        QVERIFY(w.AsFST().GetActive());
        QVERIFY2(w.statusText().endsWith(u("Pobieranie niepe\u0142ne: 3 z 5, brakuje 2")),
                 qPrintable(w.statusText()));
    }

    // The simulator falls silent for 4 s after 20 records; with a stall time of 1 s the
    // status bar warns, the link stays open, and the download then completes.
    void stallWarnsAndTheDownloadResumes() {
        const std::string download = sim::fstDownloadText(50, 1);
        // The stall starts right after record 20, so 21 rows (the first row plus 20 records) must
        // be in the table when Stalled is seen.
        const std::size_t at = bytesThroughRecord(download, 20);
        Simulator sim({"--fst", "--records", "50", "--interval", "1000", "--stall-after",
                       QString::number(at), "4"});
        QVERIFY(!sim.device().empty());
        const std::string device = sim.device();
        // The device string is copied into the lambda, so the settings function does not depend on
        // sim's storage.
        WindowFixture f(
            [device](MemorySettingsStore& s) {
                fstOnCom1(device)(s);
                s.write("Link/StallSeconds", "1");
            },
            false);
        TfMain& w = *f.window;
        StateLog log(w);
        w.FormShow();
        QTRY_COMPARE_WITH_TIMEOUT(w.linkStatus->monitor().state(), LinkState::Stalled, 30000);
        QCOMPARE(w.table().rowCount(), std::size_t{21});
        QVERIFY2(w.statusText().contains(u("Pobieranie: 20 / 50 | Brak danych od 1 s")),
                 qPrintable(w.statusText()));
        QVERIFY(w.AsFST().GetActive());
        QCOMPARE(w.linkStatus->progress->value(), 20);
        QTRY_VERIFY_WITH_TIMEOUT(log.saw(LinkState::Complete), 30000);
        QVERIFY(w.table().rowCount() >= std::size_t{51});
        const sim::FstDownload sent = sim::generateFstDownload(50, 1);
        // Column 2 of rows 1 to 50 must hold the test numbers of the seed-1 download, in order;
        // this shows the stall lost no records.
        for (std::size_t i = 0; i < 50; ++i) {
            QCOMPARE(w.table().cell(2, i + 1), std::to_string(sent.tests[i].number));
        }
        // A Downloading state anywhere after the first Stalled shows that the download went on
        // after the warning.
        const auto stalled = std::find(log.states.begin(), log.states.end(), LinkState::Stalled);
        QVERIFY(std::find(stalled, log.states.end(), LinkState::Downloading) != log.states.end());
        QVERIFY(f.dialogs.boxes.empty());
    }

    // The adapter behind a /dev/serial/by-id style link is pulled mid-download and another
    // comes back behind the same link while the operator still has the disconnect box
    // open: the console reconnects by itself and the next download fills the table below
    // the rows it already had.
    void reconnectsBehindTheSameLink() {
        QTemporaryDir dir;
        const std::string link = dir.filePath(QStringLiteral("usb-fst-if00")).toStdString();
        const std::string download = sim::fstDownloadText(50, 1);
        const std::size_t cut = bytesThroughRecord(download, 17) + 5;
        auto first = std::make_unique<Simulator>(
            QStringList{"--fst", "--records", "50", "--hangup-after", QString::number(cut)});
        QVERIFY(!first->device().empty());
        // The window opens the symlink, not the pseudo-terminal itself, so pointing the link at
        // another device mimics a new adapter on the same by-id path.
        std::filesystem::create_symlink(first->device(), link);
        WindowFixture f(fstOnCom1(link), false);
        TfMain& w = *f.window;
        StateLog log(w);
        std::unique_ptr<Simulator> second;
        bool reconnectedBehindTheBox = false;
        f.dialogs.onBox = [&] {
            // Only the first box starts the second simulator; any later box returns at once and is
            // left for the count check below.
            if (second) {
                return;
            }
            // While the disconnect box is open, the link must already be Reconnecting, so
            // reconnecting does not wait for the operator.
            QVERIFY(w.linkStatus->monitor().state() == LinkState::Reconnecting);
            second = std::make_unique<Simulator>(
                QStringList{"--fst", "--records", "30", "--seed", "2", "--interval", "1000"});
            QVERIFY(!second->device().empty());
            const std::string fresh = link + ".new";
            std::filesystem::create_symlink(second->device(), fresh);
            // The new link is made under a temporary name and then renamed over the old one, so
            // the path is replaced in one step and no partly made link is seen under it.
            std::filesystem::rename(fresh, link);
            reconnectedBehindTheBox =
                QTest::qWaitFor([&] { return w.table().rowCount() >= 18 + 30; }, 60000);
        };
        w.FormShow();
        QTRY_VERIFY_WITH_TIMEOUT(second != nullptr, 30000);
        QVERIFY(reconnectedBehindTheBox);
        QCOMPARE(f.dialogs.boxes.size(), std::size_t{1});
        const QString box = f.dialogs.boxes[0].text;
        QVERIFY2(box.contains(u("od\u0142\u0105czone")), qPrintable(box));
        QVERIFY2(box.contains(u("brakuje 33.")), qPrintable(box));
        // The old rows stay, the new ones follow.
        const sim::FstDownload before = sim::generateFstDownload(50, 1);
        const sim::FstDownload after = sim::generateFstDownload(30, 2);
        // Rows 1 to 17 keep the first download's numbers; the second download starts at row 18,
        // where the cut-off 18th record never arrived.
        for (std::size_t i = 0; i < 17; ++i) {
            QCOMPARE(w.table().cell(2, i + 1), std::to_string(before.tests[i].number));
        }
        for (std::size_t i = 0; i < 30; ++i) {
            QCOMPARE(w.table().cell(2, 18 + i), std::to_string(after.tests[i].number));
        }
        // The text page must show at least two separator lines and 47 test headers (17 plus 30),
        // as the old text is kept and the new download follows it.
        QVERIFY(countOf(w.textPage().text(), "------------------") >= 2);
        QVERIFY(countOf(w.textPage().text(), "Numer testu: ") >= 47);
        // Back on the line, the last download is still said to be incomplete until the
        // next one starts.
        const std::vector<LinkState> expected{LinkState::Reconnecting, LinkState::Incomplete,
                                              LinkState::Answered, LinkState::Downloading};
        QVERIFY2(std::search(log.states.begin(), log.states.end(), expected.begin(),
                             expected.end()) != log.states.end(),
                 qPrintable(log.dump()));
        // Once the link is back, the reconnect watch must have stopped watching.
        QVERIFY(!w.reconnectWatch->watching());
        // The link is made inactive and the test waits for the reader to stop before the fixture
        // and simulators are torn down.
        w.AsFST().SetActive(false);
        QTRY_VERIFY(!w.AsFST().GetActive());
    }

    // An ASIV printout gives no record count, so the progress bar stays hidden and the status only
    // says data is being received.
    void asivShowsNoProgressBar() {
        Simulator sim({"--iv", "--records", "1", "--interval", "1000"});
        QVERIFY(!sim.device().empty());
        WindowFixture f(ivOnCom1(sim.device()), false);
        TfMain& w = *f.window;
        w.FormShow();
        QTRY_COMPARE_WITH_TIMEOUT(w.linkStatus->monitor().state(), LinkState::Answered, 30000);
        QVERIFY2(w.statusText().endsWith(u("Odbieranie danych")), qPrintable(w.statusText()));
        QVERIFY(w.linkStatus->progress->isHidden());
    }
};

// QTEST_MAIN provides main(); the .moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(E2eLinkStateTest)
#include "e2e_link_state_test.moc"
