/*
 * Tests the command that sets the FST clock. `run` builds `FstClockCommandServices` with a fixed
 * clock, short timings, a language file and recording dialogs, then calls `runFstClockCommand`.
 * Instead of a modal loop, that command's dialog is handed to a per-test scenario that acts as the
 * operator. The device is an `FstStandIn`, the FST simulator on a pseudo-terminal, or a path that
 * does not exist. Each opened port is wrapped in `CountingPort`, so scenarios can wait on the
 * dialog thread's read count and byte total. The FST link is a `FakeLink` flag or a real
 * `TAlcosensorFST`. Tests check the bytes the device received, the message boxes shown, and that
 * the link was stopped for the dialog and started again.
 */
#include "devicelink/alcosensor_fst.h"
#include "platform/qt/qstring_cp1250.h"
#include "platform/qt/qt_dispatcher.h"
#include "platform/serial_port.h"
#include "tools/dialog_language.h"
#include "tools/fst_clock_command.h"
#include "tools/tf_set_date.h"

#include "fst_stand_in.h"
#include "platform/pseudo_terminal.h"
#include "recording_dialogs.h"
#include "sim/fst_simulator.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>

using namespace vorpanel;
using namespace std::chrono_literals;

namespace {

// Passing tests end their waits long before this bound, which keeps a hung thread from blocking
// the run forever.
constexpr int kBound = 20000; // ms; only reached when something is broken

using Recorded = vorpanel::test::RecordedBox;
using vorpanel::test::BoxIcon;

// The serial layer's port, counting what the dialog's thread reads.
class CountingPort : public SerialPort {
public:
    // Takes ownership of the opened port but only refers to the counters, which must outlive it;
    // the test passes its own atomic fields. The counters are atomic because the dialog's thread
    // increments them while scenarios poll them on the GUI thread.
    CountingPort(std::unique_ptr<SerialPort> port, std::atomic<int>& reads, std::atomic<int>& bytes)
        : port_(std::move(port)), reads_(reads), bytes_(bytes) {}
    bool getTimeouts(SerialTimeouts& t) override { return port_->getTimeouts(t); }
    bool setTimeouts(const SerialTimeouts& t) override { return port_->setTimeouts(t); }
    bool setLineState(const SerialLineState& s) override { return port_->setLineState(s); }
    // Every call is counted, including reads that return no bytes after a timeout, so `reads_`
    // keeps rising while the device is silent; tests use `reads_ >= 2` as proof that the thread is
    // polling the port.
    ReadResult read(void* buffer, std::size_t size) override {
        const ReadResult result = port_->read(buffer, size);
        bytes_ += static_cast<int>(result.count);
        ++reads_;
        return result;
    }
    // Writes are passed through uncounted; tests check what the device received instead.
    WriteResult write(const void* data, std::size_t size) override {
        return port_->write(data, size);
    }
    void close() override { port_->close(); }
    bool isOpen() const override { return port_->isOpen(); }
    bool isTerminal() const override { return port_->isTerminal(); }

private:
    std::unique_ptr<SerialPort> port_;
    std::atomic<int>& reads_;
    std::atomic<int>& bytes_;
};

// Rewrites the file on each call, in binary mode so the code-page bytes and line feeds reach the
// file exactly as written. The numbered keys under the section header are what
// `dateDialogLanguage` applies to the dialog.
std::filesystem::path languageFile() {
    const auto path =
        std::filesystem::path(VORPANEL_BINARY_DIR) / "tests" / "tools" / "date-dialog-lang.ini";
    std::ofstream(path, std::ios::binary)
        << "[Polski]\n9=Zamknij okno\n38=Zegar FST\n53=FST nieaktywny\n"
           "54=Nie mo\xBFna otworzy\xE6 portu\n55=Limity czasu odrzucone\n"
           "56=Ustawienia portu odrzucone\n57=Data i czas ustawione\n"
           "60=<b>Wci\x9Cnij</b> oba przyciski\n";
    return path;
}

// The window's FST link, played by a flag, or by a real component.
struct FakeLink {
    bool active = true;
    std::vector<bool> calls;
    FstLinkControl control() {
        FstLinkControl link;
        link.getActive = [this] { return active; };
        link.setActive = [this](bool on) {
            calls.push_back(on);
            active = on;
        };
        link.portNumber = [] { return 3; };
        return link;
    }
};

} // namespace

class TfSetDateTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void setsTheClockAndClosesWithTheSuccessBox();
    void waitsWithThePromptAndLanguageTexts();
    void announcementSplitOrMergedIsNotAnswered_data();
    void announcementSplitOrMergedIsNotAnswered();
    void closingBeforeTheAnnouncementSendsAndShowsNothing_data();
    void closingBeforeTheAnnouncementSendsAndShowsNothing();
    void inactiveLinkShowsOnlyTheMessage();
    void portThatCannotBeOpenedIsReported();
    void vanishedDeviceIsReportedNotSuccess();
    void linkRestartsWhenAnExceptionPasses();
    void realFstLinkIsStoppedAndStartedAgain();
    void simulatedFstTakesTheCommand();
    void simulatedFstServedByTheLinkBeforeAndAfter();

private:
    // Runs the command; `scenario` plays the operator on the shown dialog.
    void run(const FstLinkControl& link, const std::function<void(TfSetDate&)>& scenario,
             const std::string& device);

    // Recreated in `init` for each test, so a real `TAlcosensorFST` and the command share a
    // dispatcher that no earlier test has used.
    std::unique_ptr<QtDispatcher> dispatcher_;
    // Filled by `RecordingDialogs::onBox` with every message box the command shows, in order.
    std::vector<Recorded> messages_;
    std::atomic<int> reads_{0};
    std::atomic<int> bytesRead_{0};
    // Set only when the command actually executes the dialog; it stays false when the command
    // stops before showing it.
    bool shown_ = false;
};

void TfSetDateTest::init() {
    dispatcher_ = std::make_unique<QtDispatcher>();
    messages_.clear();
    reads_ = 0;
    bytesRead_ = 0;
    shown_ = false;
}

void TfSetDateTest::cleanup() {
    dispatcher_.reset();
}

// The port number passed to `resolver` is ignored, so whatever port the link reports resolves to
// the test's `device` path.
void TfSetDateTest::run(const FstLinkControl& link, const std::function<void(TfSetDate&)>& scenario,
                        const std::string& device) {
    FstClockCommandServices services;
    services.dispatcher = dispatcher_.get();
    services.resolver = [device](std::uint32_t) { return device; };
    services.open = [this](const std::string& path, SerialAccess access,
                           SerialOpenError& error) -> std::unique_ptr<SerialPort> {
        // On failure the open callback returns null and leaves `error` filled, which lets the
        // command report an unopenable port.
        auto port = openSerialDevice(path, access, error);
        if (!port) {
            return nullptr;
        }
        return std::make_unique<CountingPort>(std::move(port), reads_, bytesRead_);
    };
    // The fixed time makes the sent command predictable: month/day/year, then the time, gives "T
    // 07/04/2009 09:05:06\n", which is 2 + 10 + 1 + 8 + 1 = 22 bytes.
    services.clock = [] { return LocalDateTime{2009, 7, 4, 9, 5, 6}; };
    vorpanel::test::RecordingDialogs dialogs;
    dialogs.onBox = [this](const Recorded& box) { messages_.push_back(box); };
    services.dialogs = &dialogs;
    // Short timings keep waits in the tens of milliseconds; what each value controls is defined by
    // `SetDateTimings`.
    services.timings = SetDateTimings{50ms, 50ms, 20ms, 20ms, 50ms};
    services.applyTexts = dateDialogLanguage(languageFile(), "Polski");
    // Replaces the modal execution. The dialog is shown without its own event loop, and the
    // scenario drives it with `QTest`. The QTRY macros spin the event loop while they wait, so the
    // dialog's queued updates still arrive.
    dialogs.onExec = [&](QDialog& shown) {
        auto& dialog = static_cast<TfSetDate&>(shown);
        shown_ = true;
        dialog.show();
        scenario(dialog);
        // Whatever the scenario did, the dialog is gone before the command ends.
        if (dialog.isVisible()) {
            // Clicking the close button returns only after the dialog's thread has ended, so `run`
            // never returns while that thread still holds the port.
            QTest::mouseClick(dialog.AdvGlowButton2, Qt::LeftButton);
        }
        return dialog.result();
    };
    // The null parent keeps the dialog top-level. The string is the message shown when the link is
    // inactive, as `inactiveLinkShowsOnlyTheMessage` checks.
    runFstClockCommand(nullptr, link, "FST nieaktywny", services);
}

void TfSetDateTest::setsTheClockAndClosesWithTheSuccessBox() {
    FstStandIn fst;
    FakeLink link;
    run(
        link.control(), [&](TfSetDate& d) { QTRY_VERIFY_WITH_TIMEOUT(!d.isVisible(), kBound); },
        fst.path());
    QTRY_COMPARE_WITH_TIMEOUT(QString::fromStdString(fst.received()),
                              QString("T 07/04/2009 09:05:06\n"), kBound);
    QCOMPARE(fst.received().size(), std::size_t(22));
    QCOMPARE(messages_.size(), std::size_t(1));
    QCOMPARE(messages_[0].text, QString("Data i czas ustawione"));
    QCOMPARE(messages_[0].icon, BoxIcon::Information);
    // The link is stopped before the port is opened and started once afterwards.
    QCOMPARE(link.calls, (std::vector<bool>{false, true}));
    QVERIFY(link.active);
}

void TfSetDateTest::waitsWithThePromptAndLanguageTexts() {
    FstStandIn fst;
    fst.setAnnouncing(false);
    FakeLink link;
    run(
        link.control(),
        [&](TfSetDate& d) {
            // The link is already off while the dialog is shown, so only the dialog's thread uses
            // the port.
            QVERIFY(!link.active);
            QCOMPARE(d.windowTitle(), QString("Zegar FST"));
            QCOMPARE(d.AdvGlowButton2->text(), QString("Zamknij okno"));
            QCOMPARE(d.Label1->text(), QString::fromUtf8("<b>Wciśnij</b> oba przyciski"));
            // The message texts are kept as code-page `std::string`s, unlike the widget texts,
            // which are compared in decoded form.
            QCOMPARE(d.PortOpenFailedText, std::string("Nie mo\xBFna otworzy\xE6 portu"));
            QCOMPARE(d.DateSetText, std::string("Data i czas ustawione"));
            QTRY_VERIFY_WITH_TIMEOUT(d.Label1->isVisible(), kBound);
            QTRY_VERIFY_WITH_TIMEOUT(reads_ >= 2, kBound);
            QVERIFY(d.threadRunning());
            QTest::mouseClick(d.AdvGlowButton2, Qt::LeftButton);
            // The click returns only when the thread has ended.
            QVERIFY(!d.threadRunning());
            QVERIFY(!d.isVisible());
            // Closing resets the prompt to "...", as the check below shows.
            QCOMPARE(d.Label1->text(), QString("..."));
        },
        fst.path());
    QVERIFY(messages_.empty());
    QCOMPARE(fst.received(), std::string());
    QVERIFY(link.active);
}

// Four ways the announcement can arrive other than as one exact line in one read. None of them may
// be answered.
void TfSetDateTest::announcementSplitOrMergedIsNotAnswered_data() {
    QTest::addColumn<QStringList>("chunks");
    QTest::newRow("split") << QStringList{"Runn", "ing\n"};
    QTest::newRow("merged with the next") << QStringList{"Running\nRunning\n"};
    QTest::newRow("with a byte before") << QStringList{"\rRunning\n"};
    QTest::newRow("without its line feed") << QStringList{"Running"};
}

void TfSetDateTest::announcementSplitOrMergedIsNotAnswered() {
    QFETCH(QStringList, chunks);
    std::vector<std::string> bytes;
    // `total` is the byte length of one pass through the chunks; for "split" it is 4 + 4 = 8.
    int total = 0;
    for (const QString& chunk : chunks) {
        bytes.push_back(chunk.toStdString());
        total += static_cast<int>(bytes.back().size());
    }
    FstStandIn fst(bytes, 200ms);
    // Announced only once the port is open: bytes sent before would wait in the line and
    // be read together, whatever their gaps.
    fst.setAnnouncing(false);
    FakeLink link;
    run(
        link.control(),
        [&](TfSetDate& d) {
            QTRY_VERIFY_WITH_TIMEOUT(reads_ >= 1, kBound);
            fst.setAnnouncing(true);
            // Two whole announcements read, and more reads after them than the answer
            // would need to be on its way.
            QTRY_VERIFY_WITH_TIMEOUT(bytesRead_ >= 2 * total, kBound);
            // The read count is taken once, so the wait needs four more reads from that point.
            const int after = reads_ + 4;
            QTRY_VERIFY_WITH_TIMEOUT(reads_ >= after, kBound);
            QVERIFY(d.threadRunning());
            QTest::mouseClick(d.AdvGlowButton2, Qt::LeftButton);
        },
        fst.path());
    QCOMPARE(fst.received(), std::string());
    QVERIFY(messages_.empty());
    QVERIFY(link.active);
}

// `how` selects the closing method: the close button, the window's close, the Escape key, or the
// button clicked without first waiting for the thread to poll.
void TfSetDateTest::closingBeforeTheAnnouncementSendsAndShowsNothing_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("Zamknij") << "button";
    QTest::newRow("title bar") << "close";
    QTest::newRow("Escape") << "escape";
    QTest::newRow("at once") << "at once";
}

void TfSetDateTest::closingBeforeTheAnnouncementSendsAndShowsNothing() {
    QFETCH(QString, how);
    FstStandIn fst;
    fst.setAnnouncing(false);
    FakeLink link;
    run(
        link.control(),
        [&](TfSetDate& d) {
            // "at once" closes without first waiting for reads, so the click may come before the
            // thread's first read.
            if (how != "at once") {
                QTRY_VERIFY_WITH_TIMEOUT(reads_ >= 2, kBound);
            }
            if (how == "close") {
                d.close();
            } else if (how == "escape") {
                QTest::keyClick(&d, Qt::Key_Escape);
            } else {
                QTest::mouseClick(d.AdvGlowButton2, Qt::LeftButton);
            }
            QVERIFY(!d.isVisible());
            QVERIFY(!d.threadRunning());
        },
        fst.path());
    QCOMPARE(fst.received(), std::string());
    QVERIFY(messages_.empty());
    // The link is restarted even though nothing was sent.
    QCOMPARE(link.calls, (std::vector<bool>{false, true}));
    QVERIFY(link.active);
}

// With the link inactive, the command shows only the message passed to `runFstClockCommand`, with
// an error icon. The scenario fails the test if it runs, and `shown_` confirms the dialog was
// never executed.
void TfSetDateTest::inactiveLinkShowsOnlyTheMessage() {
    FakeLink link;
    link.active = false;
    run(
        link.control(), [](TfSetDate&) { QFAIL("no dialog expected"); }, "/dev/null");
    QVERIFY(!shown_);
    QCOMPARE(messages_.size(), std::size_t(1));
    QCOMPARE(messages_[0].text, QString("FST nieaktywny"));
    QCOMPARE(messages_[0].icon, BoxIcon::Error);
    // `setActive` is never called, so an inactive link is not switched on by this command.
    QVERIFY(link.calls.empty());
    QVERIFY(!link.active);
}

void TfSetDateTest::portThatCannotBeOpenedIsReported() {
    // A path in the build tree that is never created, so opening it fails.
    const std::string missing =
        (std::filesystem::path(VORPANEL_BINARY_DIR) / "tests" / "tools" / "no-such-tty").string();
    FakeLink link;
    run(
        link.control(),
        [&](TfSetDate& d) {
            QTRY_COMPARE_WITH_TIMEOUT(messages_.size(), std::size_t(1), kBound);
            QTRY_VERIFY_WITH_TIMEOUT(!d.threadRunning(), kBound);
            // The dialog stays open until the operator closes it.
            QVERIFY(d.isVisible());
            QVERIFY(!d.Label1->isVisible());
            QTest::mouseClick(d.AdvGlowButton2, Qt::LeftButton);
        },
        missing);
    QCOMPARE(messages_.size(), std::size_t(1));
    QCOMPARE(messages_[0].icon, BoxIcon::Error);
    // The box text starts with the language file's port-open text and a line feed, and it names
    // the path.
    QVERIFY(messages_[0].text.startsWith(QString::fromUtf8("Nie można otworzyć portu\n")));
    QVERIFY(messages_[0].text.contains(QString::fromStdString(missing)));
    QVERIFY(link.active);
}

void TfSetDateTest::vanishedDeviceIsReportedNotSuccess() {
    FstStandIn fst;
    fst.setAnnouncing(false);
    FakeLink link;
    run(
        link.control(),
        [&](TfSetDate& d) {
            QTRY_VERIFY_WITH_TIMEOUT(reads_ >= 2, kBound);
            fst.unplug();
            QTRY_COMPARE_WITH_TIMEOUT(messages_.size(), std::size_t(1), kBound);
            QTRY_VERIFY_WITH_TIMEOUT(!d.threadRunning(), kBound);
            QVERIFY(d.isVisible());
        },
        fst.path());
    QCOMPARE(messages_.size(), std::size_t(1));
    QCOMPARE(messages_[0].icon, BoxIcon::Error);
    // `deviceGoneText` is a code-page string, so it is converted with `fromCp1250` before the
    // comparison.
    QCOMPARE(messages_[0].text, fromCp1250(TSetDateThread::deviceGoneText()));
    QVERIFY(link.active);
}

// An exception thrown inside the dialog propagates out of `run`. The link must still be started
// again, and nothing is sent.
void TfSetDateTest::linkRestartsWhenAnExceptionPasses() {
    FstStandIn fst;
    fst.setAnnouncing(false);
    FakeLink link;
    bool thrown = false;
    try {
        run(
            link.control(),
            [&](TfSetDate&) { throw std::runtime_error("failure inside the dialog"); }, fst.path());
    } catch (const std::runtime_error&) {
        thrown = true;
    }
    QVERIFY(thrown);
    QCOMPARE(link.calls, (std::vector<bool>{false, true}));
    QVERIFY(link.active);
    QCOMPARE(fst.received(), std::string());
}

void TfSetDateTest::realFstLinkIsStoppedAndStartedAgain() {
    FstStandIn fst({"Running\n"}, 300ms);
    TAlcosensorFST asFst(*dispatcher_, [&](std::uint32_t) { return fst.path(); });
    asFst.PortSzeregowy = 3;
    asFst.SetActive(true);
    // The link holds the port and answers the announcement.
    QTRY_VERIFY_WITH_TIMEOUT(fst.received().find("U\n") != std::string::npos, kBound);

    FstLinkControl link;
    link.getActive = [&] { return asFst.GetActive(); };
    link.setActive = [&](bool on) { asFst.SetActive(on); };
    link.portNumber = [&] { return static_cast<int>(asFst.PortSzeregowy); };
    // To open the port, the command must stop the real link, then start it again after the dialog
    // closes.
    run(
        link, [&](TfSetDate& d) { QTRY_VERIFY_WITH_TIMEOUT(!d.isVisible(), kBound); }, fst.path());

    const std::string command = "T 07/04/2009 09:05:06\n";
    QTRY_VERIFY_WITH_TIMEOUT(fst.received().find(command) != std::string::npos, kBound);
    QCOMPARE(messages_.size(), std::size_t(1));
    QCOMPARE(messages_[0].icon, BoxIcon::Information);
    QVERIFY(asFst.GetActive());
    // Started again on the same port: it answers the next announcement.
    const std::size_t after = fst.received().find(command) + command.size();
    QTRY_VERIFY_WITH_TIMEOUT(fst.received().find("U\n", after) != std::string::npos, kBound);
    asFst.SetActive(false);
    QVERIFY(dispatcher_->serveUntil([&] { return !asFst.GetActive(); }, 20s));
}

namespace {

// The FST simulator on a pseudo-terminal, with the set-clock commands it took.
struct SimulatedFst {
    PseudoTerminal pty;
    std::string path = pty.slavePath();
    std::mutex mutex;
    std::vector<sim::ClockCommand> commands;
    std::unique_ptr<sim::FstSimulator> fst;

    explicit SimulatedFst(std::chrono::milliseconds interval) {
        sim::FstSimulatorOptions options;
        options.records = 3;
        options.interval = interval;
        // The callback runs on the simulator's side, so `commands` is guarded by `mutex`;
        // `taken()` returns a copy under the same lock.
        options.onClockCommand = [this](const sim::ClockCommand& command) {
            std::lock_guard lock(mutex);
            commands.push_back(command);
        };
        fst = std::make_unique<sim::FstSimulator>(pty.releaseMaster(), options);
        fst->start();
    }
    // The destructor body runs before any member is destroyed, so after `wait()` no callback can
    // touch `commands`.
    ~SimulatedFst() {
        fst->stop();
        fst->wait();
    }
    std::vector<sim::ClockCommand> taken() {
        std::lock_guard lock(mutex);
        return commands;
    }
};

} // namespace

void TfSetDateTest::simulatedFstTakesTheCommand() {
    SimulatedFst fst(200ms);
    FakeLink link;
    run(
        link.control(), [&](TfSetDate& d) { QTRY_VERIFY_WITH_TIMEOUT(!d.isVisible(), kBound); },
        fst.path);
    // The command line is taken asynchronously, so the test waits for it instead of checking at
    // once.
    QTRY_COMPARE_WITH_TIMEOUT(fst.taken().size(), std::size_t(1), kBound);
    const sim::ClockCommand command = fst.taken()[0];
    // The simulator reports the line without its line feed, so one is appended before comparing
    // with the bytes sent.
    QCOMPARE(QString::fromStdString(command.line + "\n"), QString("T 07/04/2009 09:05:06\n"));
    QVERIFY(command.valid);
    QCOMPARE(messages_.size(), std::size_t(1));
    QCOMPARE(messages_[0].icon, BoxIcon::Information);
    QVERIFY(link.active);
}

// The real link serves the simulator before and after the command. `OnItem` counts parsed records,
// so `records >= 1` proves the link downloaded data.
void TfSetDateTest::simulatedFstServedByTheLinkBeforeAndAfter() {
    SimulatedFst fst(200ms);
    TAlcosensorFST asFst(*dispatcher_, [&](std::uint32_t) { return fst.path; });
    asFst.PortSzeregowy = 3;
    std::atomic<int> records{0};
    asFst.OnItem = [&](TAlcosensor*, TASFSTData*) { ++records; };
    asFst.SetActive(true);
    // The link holds the port: it answers the announcement and parses the download.
    QTRY_VERIFY_WITH_TIMEOUT(records >= 1, kBound);

    FstLinkControl link;
    link.getActive = [&] { return asFst.GetActive(); };
    link.setActive = [&](bool on) { asFst.SetActive(on); };
    link.portNumber = [&] { return static_cast<int>(asFst.PortSzeregowy); };
    run(
        link, [&](TfSetDate& d) { QTRY_VERIFY_WITH_TIMEOUT(!d.isVisible(), kBound); }, fst.path);
    // Exactly one set-clock command reached the simulator while the link was stopped.
    QCOMPARE(fst.taken().size(), std::size_t(1));
    QCOMPARE(QString::fromStdString(fst.taken()[0].line), QString("T 07/04/2009 09:05:06"));
    QVERIFY(asFst.GetActive());
    // The link is back on the port: the next announcement brings a download to it.
    const int recordsBefore = records;
    QTRY_VERIFY_WITH_TIMEOUT(records > recordsBefore, kBound);
    asFst.SetActive(false);
    QVERIFY(dispatcher_->serveUntil([&] { return !asFst.GetActive(); }, 20s));
}

QTEST_MAIN(TfSetDateTest)
#include "tf_set_date_test.moc"
