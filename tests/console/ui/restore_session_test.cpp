// Getting the last run back after a crash, in the window: a run that is still without an
// end (here: a live window on a pseudo-terminal, which has not ended its run yet) is
// offered to the next window once, and Yes rebuilds its text page and table exactly as the
// live window shows them; No leaves both empty; a run that ended normally is not offered.

#include "archive/archive_store.h"
#include "console/archive_hook.h"
#include "console/logic/session_replay.h"
#include "console_test_support.h"
#include "platform/pseudo_terminal.h"
#include "sim/fst_download.h"
#include "sim/fst_printout.h"
#include "sim/iv_printout.h"
#include "support/instrument_line.h"

#include <QDateTime>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <functional>
#include <memory>
#include <set>
#include <thread>

using namespace vorpanel;
using namespace vorpanel::test;

namespace {

std::string langFile() {
    return std::string(VORPANEL_SOURCE_DIR) + "/data/lang.ini";
}

// What a live window receives: its settings, the instrument's side of the line (run on a
// thread of its own) and every byte the window reads from it.
struct Session {
    std::function<void(MemorySettingsStore&, const std::string& device)> settings;
    std::function<void(int master)> instrument;
    std::string sent;
    std::size_t tableRows = 2; // the header and one empty row
};

// The bytes of a run's archived reads, in order. The archive hook stores a read before
// the window's handler shows it, in the same hand-off: once every byte sent is here, the
// window has shown all of it (the FST's records come in hand-offs of their own).
std::string archivedBytes(const std::string& location, const std::string& session) {
    std::string bytes;
    for (const auto& c : archive::openArchiveStore(location)->sessionChunks(session)) {
        bytes += c.bytes;
    }
    return bytes;
}

const std::string& ivText() {
    static const std::string text = sim::ivPrintoutText(sim::IvForm::SingleTest, 3, 7) + "\r\n" +
                                    sim::ivPrintoutText(sim::IvForm::ResultsList, 4, 8);
    return text;
}

const std::string& fstText() {
    static const std::string text = sim::fstDownloadText(40, 3);
    return text;
}

const std::string& fstTestText() {
    static const std::string text = [] {
        const sim::FstDownload d = sim::generateFstDownload(3, 4);
        std::string all;
        for (const sim::FstTest& t : d.tests) {
            all += sim::formatFstTestPrintout(t, d.serialNumber);
        }
        return all;
    }();
    return text;
}

Session asivSession() {
    return {[](MemorySettingsStore& s, const std::string& device) { ivOnCom1(device)(s); },
            [](int master) { writeAll(master, ivText(), 33); }, ivText()};
}

Session fstMemorySession() {
    return {[](MemorySettingsStore& s, const std::string& device) { fstOnCom1(device)(s); },
            [](int master) {
                if (fstHandshake(master)) {
                    writeAll(master, fstText(), 50);
                }
            },
            "Running\n" + fstText(), 41};
}

Session fstTestSession() {
    return {[](MemorySettingsStore& s, const std::string& device) {
                ivOnCom1(device)(s);
                s.write("FST", "2");
            },
            [](int master) { writeAll(master, fstTestText(), 21); }, fstTestText()};
}

} // namespace

class RestoreSessionTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void yesRebuildsThePagesAsTheyWere_data();
    void yesRebuildsThePagesAsTheyWere();
    void twoCapturesOfTwoModes();
    void noLeavesThePagesEmpty();
    void normallyEndedRunIsNotOffered();
    void offeredOnShowBeforeTheLinkStarts();

private:
    // A live window receiving `session` on a pseudo-terminal, archived in `location`.
    std::unique_ptr<WindowFixture> live(PseudoTerminal& line, const std::string& location,
                                        const Session& session);
    // `session`'s instrument played on `line` until `window` has archived and shown it all.
    void receive(PseudoTerminal& line, const std::string& location, const Session& session,
                 TfMain& window);
    std::unique_ptr<WindowFixture> restart(const std::string& location, bool answer);
};

std::unique_ptr<WindowFixture> RestoreSessionTest::live(PseudoTerminal& line,
                                                        const std::string& location,
                                                        const Session& session) {
    auto f = std::make_unique<WindowFixture>(
        [&](MemorySettingsStore& s) {
            session.settings(s, line.slavePath());
            s.write("Archive/Database", location);
        },
        false, langFile());
    f->window->FormShow();
    return f;
}

void RestoreSessionTest::receive(PseudoTerminal& line, const std::string& location,
                                 const Session& session, TfMain& window) {
    std::jthread instrument([&] { session.instrument(line.master()); });
    QTRY_COMPARE_WITH_TIMEOUT(archivedBytes(location, window.archive()->sessionId()), session.sent,
                              30000);
    QTRY_COMPARE(window.table().rowCount(), session.tableRows);
}

std::unique_ptr<WindowFixture> RestoreSessionTest::restart(const std::string& location,
                                                           bool answer) {
    auto f = std::make_unique<WindowFixture>(
        [&](MemorySettingsStore& s) { s.write("Archive/Database", location); }, true, langFile());
    f->dialogs.questionAnswer = answer;
    return f;
}

void RestoreSessionTest::yesRebuildsThePagesAsTheyWere_data() {
    QTest::addColumn<int>("which");
    QTest::newRow("ASIV printouts") << 0;
    QTest::newRow("FST memory download") << 1;
    QTest::newRow("FST test printouts") << 2;
}

void RestoreSessionTest::yesRebuildsThePagesAsTheyWere() {
    QFETCH(int, which);
    const Session session = which == 0   ? asivSession()
                            : which == 1 ? fstMemorySession()
                                         : fstTestSession();
    QTemporaryDir dir;
    const std::string location = dir.filePath(QStringLiteral("archive.sqlite")).toStdString();
    PseudoTerminal line;
    auto a = live(line, location, session);
    TfMain& first = *a->window;
    receive(line, location, session, first);
    if (QTest::currentTestFailed()) {
        return;
    }
    first.refreshDisplay();
    QVERIFY(!first.textPage().empty());

    // The window that comes next, while that run still has no end.
    auto b = restart(location, true);
    TfMain& next = *b->window;
    next.offerRestore();
    QCOMPARE(b->dialogs.questions.size(), std::size_t{1});
    const RecordedBox& box = b->dialogs.questions[0];
    QCOMPARE(box.caption, QStringLiteral("Przywracanie sesji"));
    QVERIFY(box.owned);
    auto store = archive::openArchiveStore(location);
    const auto chunks = store->sessionChunks(first.archive()->sessionId());
    QVERIFY(!chunks.empty());
    const QString endedAt =
        QDateTime::fromString(QString::fromStdString(chunks.back().receivedAt), Qt::ISODateWithMs)
            .toLocalTime()
            .toString(QStringLiteral("HH:mm"));
    QCOMPARE(box.text, QStringLiteral("Poprzednia sesja nie zakończyła się normalnie. Przywrócić "
                                      "stronę tekstu i tabelę sesji zakończonej o %1?")
                           .arg(endedAt));
    QCOMPARE(b->dialogs.answers[0], qMakePair(QStringLiteral("Tak"), QStringLiteral("Nie")));

    QCOMPARE(next.textPage().text(), first.textPage().text());
    QCOMPARE(next.table().toRows(), first.table().toRows());
    // What was restored is in the archive already: nothing was stored again.
    QVERIFY(next.archive()->writer()->waitUntil([](const auto& s) { return s.idle(); },
                                                std::chrono::seconds(30)));
    QCOMPARE(next.archive()->writerState().added, std::size_t{0});
    QVERIFY(store->sessionChunks(next.archive()->sessionId()).empty());

    // Offered once: asked again, nothing is offered.
    QCOMPARE(readSetting(b->settings, kSettingRestoreOffered), first.archive()->sessionId());
    next.offerRestore();
    QCOMPARE(b->dialogs.questions.size(), std::size_t{1});
    QVERIFY(b->dialogs.boxes.empty());
}

// "ASIV" first, then the FST's memory on the same line: each chunk goes back to its mode.
void RestoreSessionTest::twoCapturesOfTwoModes() {
    QTemporaryDir dir;
    const std::string location = dir.filePath(QStringLiteral("archive.sqlite")).toStdString();
    PseudoTerminal line;
    auto a = live(line, location, asivSession());
    TfMain& first = *a->window;
    {
        std::jthread instrument([&] { writeAll(line.master(), ivText(), 33); });
        QTRY_COMPARE_WITH_TIMEOUT(first.textPage().text(), ivText(), 30000);
    }
    first.rbFST_MEM->setChecked(true); // the mode switch starts the FST's link
    // The FST's link has the line open: nothing the instrument sends now is lost (what a
    // pseudo-terminal receives while nobody holds its other end is).
    QTRY_VERIFY(first.AsFST().GetActive() && first.linkConnected());
    {
        std::jthread instrument([&] {
            if (fstHandshake(line.master())) {
                writeAll(line.master(), fstText(), 50);
            }
        });
        QTRY_COMPARE_WITH_TIMEOUT(archivedBytes(location, first.archive()->sessionId()),
                                  ivText() + "Running\n" + fstText(), 30000);
    }
    QTRY_COMPARE(first.table().rowCount(), std::size_t{41});
    first.refreshDisplay();
    auto store = archive::openArchiveStore(location);
    std::set<std::string> captures;
    for (const auto& c : store->sessionChunks(first.archive()->sessionId())) {
        captures.insert(c.capture);
    }
    QCOMPARE(captures.size(), std::size_t{2});

    auto b = restart(location, true);
    b->window->offerRestore();
    QCOMPARE(b->dialogs.questions.size(), std::size_t{1});
    QCOMPARE(b->window->textPage().text(), first.textPage().text());
    QCOMPARE(b->window->table().toRows(), first.table().toRows());
}

void RestoreSessionTest::noLeavesThePagesEmpty() {
    QTemporaryDir dir;
    const std::string location = dir.filePath(QStringLiteral("archive.sqlite")).toStdString();
    PseudoTerminal line;
    const Session session = fstMemorySession();
    auto a = live(line, location, session);
    receive(line, location, session, *a->window);
    if (QTest::currentTestFailed()) {
        return;
    }
    auto b = restart(location, false);
    b->window->offerRestore();
    QCOMPARE(b->dialogs.questions.size(), std::size_t{1});
    QVERIFY(b->window->textPage().empty());
    QCOMPARE(b->window->table().rowCount(), std::size_t{2}); // the header and one empty row
    QVERIFY(b->window->table().cell(0, 1).empty());
    // Not offered again either.
    QVERIFY(!readSetting(b->settings, kSettingRestoreOffered).empty());
    b->window->offerRestore();
    QCOMPARE(b->dialogs.questions.size(), std::size_t{1});
}

void RestoreSessionTest::normallyEndedRunIsNotOffered() {
    QTemporaryDir dir;
    const std::string location = dir.filePath(QStringLiteral("archive.sqlite")).toStdString();
    {
        PseudoTerminal line;
        const Session session = asivSession();
        auto a = live(line, location, session);
        receive(line, location, session, *a->window);
    } // the window closes: its run ends normally
    if (QTest::currentTestFailed()) {
        return;
    }
    auto store = archive::openArchiveStore(location);
    const auto sessions = store->sessions();
    QCOMPARE(sessions.size(), std::size_t{1});
    QVERIFY(sessions[0].ended());
    QVERIFY(!store->sessionChunks(sessions[0].id).empty());
    auto b = restart(location, true);
    b->window->offerRestore();
    QVERIFY(b->dialogs.questions.empty());
    QVERIFY(b->window->textPage().empty());
}

// The console shown: the offer comes before the link is started, and the restored page
// is not disturbed by it.
void RestoreSessionTest::offeredOnShowBeforeTheLinkStarts() {
    QTemporaryDir dir;
    const std::string location = dir.filePath(QStringLiteral("archive.sqlite")).toStdString();
    PseudoTerminal line;
    const Session session = asivSession();
    auto a = live(line, location, session);
    receive(line, location, session, *a->window);
    if (QTest::currentTestFailed()) {
        return;
    }
    auto b = restart(location, true);
    std::size_t opensBeforeOffer = 99;
    b->dialogs.onQuestion = [&] { opensBeforeOffer = b->opener.opened().size(); };
    b->window->show();
    QTRY_COMPARE(b->dialogs.questions.size(), std::size_t{1});
    QCOMPARE(opensBeforeOffer, std::size_t{0});
    QTRY_VERIFY(!b->opener.opened().empty());
    QCOMPARE(b->window->textPage().text(), ivText());
}

QTEST_MAIN(RestoreSessionTest)
#include "restore_session_test.moc"
