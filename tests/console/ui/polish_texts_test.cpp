// Every status-bar text and every error box the window builds, in Polish from the shipped
// lang.ini, compared whole: one row per text, each saying how it is brought about and the
// exact text the operator reads. {dev} stands for the device of the row's line and {dir}
// for its temporary folder; everything else is written out as the operator sees it.

#include "console_test_support.h"
#include "support/instrument_line.h"

#include "console/archive_hook.h"
#include "console/link_status_bar.h"
#include "console/logic/settings.h"
#include "platform/pseudo_terminal.h"
#include "sim/fst_download.h"
#include "tools/tf_set_port.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTime>

#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <thread>

using namespace vorpanel;
using namespace vorpanel::test;

namespace {

// Expected texts in the table are UTF-8 literals with Polish letters; reading them through
// fromUtf8 keeps those letters intact when compared with what the window shows.
QString u(const char* text) {
    return QString::fromUtf8(text);
}

// What one row reads: the box's caption and text, or the status bar's text (no caption).
struct Seen {
    // Empty for status-bar readings, since they have no caption; "(no box)" when box() gave up
    // waiting.
    QString caption;
    QString text;
};

// A window on the shipped language file with an archive of its own, and, where a row needs
// one, an instrument line.
class Bench {
public:
    using Prepare = std::function<void(MemorySettingsStore&)>;

    // The window on the row's line (the real serial open step).
    void onLine(const Prepare& prepare) { open(prepare, false, {}); }
    // The window with the recording open step, whose every open fails as `configure` says.
    void withOpener(const Prepare& prepare, std::function<void(RecordingOpener&)> configure) {
        // `true` selects the recording open step, so no real device is opened and every open fails
        // as `configure` sets it.
        open(prepare, true, std::move(configure));
    }

    // Valid only after onLine or withOpener has built the fixture.
    TfMain& w() { return *fixture_->window; }
    RecordingDialogs& dialogs() { return fixture_->dialogs; }
    MemorySettingsStore& settings() { return fixture_->settings; }
    PseudoTerminal& line() { return line_; }
    // The pseudo terminal's slave path; texts() puts it in place of {dev}.
    QString device() const { return QString::fromStdString(line_.slavePath()); }
    // The row's own temporary folder; texts() puts it in place of {dir}.
    QString dir() const { return dir_.path(); }
    // Only joins the name to the folder and never creates anything, so "no/page.zdf" names a file
    // in a subfolder that does not exist.
    std::string file(const char* name) const {
        return dir_.filePath(QString::fromLatin1(name)).toStdString();
    }

    // The status text the first time the link reached each state.
    std::map<LinkState, QString> firstText;

    // Runs `play` on the instrument's end in a thread of its own (the handshake needs the
    // window's event loop) and serves the window until it is done.
    bool play(const std::function<bool(int master)>& play) {
        // Polled by the GUI thread inside qWaitFor while the player thread sets it, hence atomic.
        std::atomic<bool> done{false};
        // Written by the player thread and read only after join(), which orders the write before
        // the read.
        bool ok = false;
        std::thread player([&] {
            ok = play(line_.master());
            done = true;
        });
        (void)QTest::qWaitFor([&] { return done.load(); }, 30000);
        // Must come before reading `ok`, and before `play`'s captures go out of scope.
        player.join();
        return ok;
    }

    // Waits until the table holds `n` rows (the header's included). A wait that ends
    // without is seen in the row's text.
    void rows(std::size_t n) {
        (void)QTest::qWaitFor([&] { return fixture_->window->table().rowCount() == n; }, 30000);
    }
    // Waits until the FST link reports itself inactive, for example once the port was closed after
    // refused input.
    void inactive() {
        (void)QTest::qWaitFor([&] { return !fixture_->window->AsFST().GetActive(); }, 30000);
    }

    // Waits until the link is in `state`.
    bool reach(LinkState state) {
        // firstText keeps only the first text for each state, so this is true even if the link has
        // since left `state`.
        return QTest::qWaitFor([&] { return firstText.count(state) > 0; }, 30000);
    }

    // The text at this moment, which may already differ from the one shown when a state was first
    // reached.
    Seen status() const { return {{}, fixture_->window->statusText()}; }
    // A missing state yields a sentinel text, so the row's comparison fails with a readable
    // message instead of an empty string.
    Seen statusAt(LinkState state) const {
        const auto it = firstText.find(state);
        // The sentinel text is chosen right here, inside the returned brace list.
        return {{}, it == firstText.end() ? QStringLiteral("(state never reached)") : it->second};
    }
    // Waits until the link is in `state` and reads the text it showed on coming there.
    Seen statusOn(LinkState state) {
        // The wait's result is ignored; statusAt already reports a state that never came.
        reach(state);
        return statusAt(state);
    }
    // `index` counts boxes in the order they were shown: 0 is the first, 1 the second.
    Seen box(std::size_t index = 0) {
        // Waits until at least `index + 1` boxes were recorded. Earlier boxes stay in the list, so
        // a later call can read them too.
        if (!QTest::qWaitFor([&] { return dialogs().boxes.size() > index; }, 30000)) {
            // The caption sentinel makes the comparison fail visibly when no box came within the
            // wait.
            return {QStringLiteral("(no box)"), {}};
        }
        return {dialogs().boxes[index].caption, dialogs().boxes[index].text};
    }
    // Reads the separate archive label, not the link's status text.
    Seen archiveStatus() const { return {{}, fixture_->window->statusArchive->text()}; }
    // With the recording open step: `name` (in the row's folder) is what the file dialog
    // returns when `action` runs; the box that follows.
    Seen boxAfterChoosing(const char* name, QAction* TfMain::*action) {
        // Opens the window with the recording open step and default settings, so no serial line is
        // involved in file dialogs.
        withOpener({}, {});
        // Set before the action runs, because the file dialog returns the first recorded name as
        // soon as it is asked.
        dialogs().fileNames = {QString::fromStdString(file(name))};
        (w().*action)->trigger();
        return box();
    }
    // Closes the window as the program's end does; its boxes stay recorded.
    void closeWindow() { fixture_->window.reset(); }

private:
    // Builds a fresh WindowFixture; each call replaces the previous window.
    void open(const Prepare& prepare, bool recording,
              std::function<void(RecordingOpener&)> configure) {
        // Each row gets its own archive file in the temporary folder, so rows never share stored
        // tests.
        const std::string archive = file("archive.sqlite");
        fixture_ = std::make_unique<WindowFixture>(
            [&](MemorySettingsStore& s) {
                // Written before `prepare` runs, so a row's `prepare` can point the archive
                // elsewhere (see onBadArchive).
                s.write(kSettingArchiveDatabase, archive);
                if (prepare) {
                    prepare(s);
                }
            },
            recording, VORPANEL_SOURCE_DIR "/data/lang.ini", std::move(configure));
        // Records the status text on each state change, but only signals sent after this connect.
        // try_emplace keeps the first text per state, so later visits to the same state do not
        // overwrite it.
        QObject::connect(w().linkStatus, &LinkStatusBar::stateChanged, [this](LinkState s) {
            firstText.try_emplace(s, fixture_->window->statusText());
        });
    }

    // Declared before fixture_, so members are destroyed in reverse: the window goes first, then
    // the pseudo terminal, then the folder it may still be using.
    QTemporaryDir dir_;
    PseudoTerminal line_;
    std::unique_ptr<WindowFixture> fixture_;
};

// An FST download of `total` tests whose first `records` lines go out, then `end`.
std::string download(int total, int records, const std::string& end = {}) {
    const std::string text = sim::fstDownloadText(static_cast<std::size_t>(total), 7);
    // Finds the line of field types that ends the download's header. The record lines follow it.
    std::size_t at = text.find("I,S,I,S,D,T,F,D,T,F,S\n");
    // Moves `at` to the newline that ends that line.
    at = text.find('\n', at);
    // Each pass moves to the next newline, so `records` more lines are kept. For records = 2, the
    // cut falls after the second record line; for 0, right after the field-type line.
    for (int i = 0; i < records; ++i) {
        at = text.find('\n', at + 1);
    }
    // Keeps everything up to and including that newline, then appends `end`. The closing line is
    // only sent when `end` carries it.
    return text.substr(0, at + 1) + end;
}

// The download's closing line and its last words.
const std::string kClosing = "End of data\nSUCCESS\nLOGOFF";
// After the closing line, words the grammar does not know.
const std::string kRefused = "End of data\nFAILURE\n";

// Writes, in the row's folder, a file an archive could be pointed at that is no database;
// returns its name.
std::string notADatabase(Bench& b) {
    // Lies in the row's folder, so its path is known to the expected text through {dir}.
    const std::string bad = b.file("bad.sqlite");
    QFile f(QString::fromStdString(bad));
    f.open(QIODevice::WriteOnly);
    // 4096 bytes of 'x' carry no SQLite header, so opening it as an archive reports "file is not a
    // database", as the rows expect.
    f.write(QByteArray(4096, 'x'));
    return bad;
}

// The window with the recording open step, its archive a file that is no database.
void onBadArchive(Bench& b) {
    const std::string bad = notADatabase(b);
    // The archive path written here overrides the default one set in Bench::open.
    b.withOpener([bad](MemorySettingsStore& s) { s.write(kSettingArchiveDatabase, bad); }, {});
}

// The recording open step refusing every open as the user's lacking right.
void permissionDenied(RecordingOpener& o) {
    // The kind selects the explanation line of the box. The errno value and description give the
    // "device: reason" line, which is "/dev/ttyS0: Permission denied" in the row.
    o.kind = OpenFailureKind::Permission;
    o.errnoValue = EACCES;
    o.description = "Permission denied";
}

// The FST's handshake, then `bytes`.
std::function<bool(int)> fst(std::string bytes) {
    // The bytes are moved into the lambda so it stays valid once run on the player thread.
    return [bytes = std::move(bytes)](int master) {
        // `&&` sends the bytes only after a successful handshake; the combined result becomes
        // Bench::play's return value.
        return fstHandshake(master) && writeAll(master, bytes);
    };
}

// The window in "FST - Pamięć" on the line, its link started.
void fstWindow(Bench& b, Bench::Prepare more = {}) {
    // Read before onLine so the lambda captures the path by value.
    const std::string device = b.line().slavePath();
    b.onLine([device, more](MemorySettingsStore& s) {
        // The FST settings come first and `more` second, so a row can override them, e.g. the
        // stall time.
        fstOnCom1(device)(s);
        if (more) {
            more(s);
        }
    });
    // Showing the form is what starts the connection routine; before it the status shows no
    // device.
    b.w().FormShow();
}

// The ASIV window on the line with no extra settings, its link started by FormShow.
void ivWindow(Bench& b) {
    b.onLine(ivOnCom1(b.line().slavePath()));
    b.w().FormShow();
}

// The window in "ASIV" on the line, its reader past its set-up (a printout line came).
void ivReading(Bench& b) {
    ivWindow(b);
    // Waiting for the port to be open first keeps the printout line from being written before the
    // window reads.
    b.reach(LinkState::Waiting);
    writeAll(b.line().master(), "TEST\r\n");
    // The first received bytes move the link to Answered.
    b.reach(LinkState::Answered);
}

// The FST window's device hangs up once 2 of 5 records are in the table.
void fstHangsUpAfterTwo(Bench& b) {
    fstWindow(b);
    b.play(fst(download(5, 2)));
    // Three table rows are the header plus the two records, so the hang-up comes only after both
    // are shown.
    b.rows(3);
    // Closing the master end is how the device hanging up is simulated.
    b.line().closeMaster();
}

struct Row {
    // Also serves as the QTest data row's name.
    const char* name;
    // Builds the situation on the given Bench and returns what it read.
    std::function<Seen(Bench&)> bring;
    // nullptr for a status-bar text.
    const char* caption;
    // May contain {dev} and {dir}, which texts() fills in before comparing.
    const char* text;
};

// A null caption tells texts() to compare the text only.
const char* const kStatus = nullptr;

// Built once on first call and shared by texts_data and every texts run. The lambdas capture
// nothing, so each run gets the Bench it is passed.
const std::vector<Row>& rows() {
    static const std::vector<Row> table{
        // ---- the status bar: the link --------------------------------------------------
        {"before the connection routine: no device resolved yet",
         [](Bench& b) {
             // The window is not shown, so the link never ran; the text lacks the device in
             // parentheses.
             b.onLine(fstOnCom1(b.line().slavePath()));
             return b.status();
         },
         kStatus, "COM1 | Port zamknięty"},
        {"ASIV: port open, nothing received",
         [](Bench& b) {
             ivWindow(b);
             // Reads the text shown when the port had opened, before anything arrived.
             return b.statusOn(LinkState::Waiting);
         },
         kStatus, "COM1 ({dev}) | Port otwarty, czekam na przyrząd"},
        {"ASIV: bytes received",
         [](Bench& b) {
             ivReading(b);
             // ivReading has already reached Answered, so no further wait is needed.
             return b.statusAt(LinkState::Answered);
         },
         kStatus, "COM1 ({dev}) | Odbieranie danych"},
        {"FST memory: port open, no Running yet",
         [](Bench& b) {
             fstWindow(b);
             return b.statusOn(LinkState::Waiting);
         },
         kStatus, "COM1 ({dev}) | Port otwarty, czekam na zgłoszenie FST (Running)"},
        {"FST memory: handshake done",
         [](Bench& b) {
             fstWindow(b);
             // Only the handshake is sent, with no records, which is enough to move the link to
             // Answered.
             b.play(fst({}));
             return b.statusOn(LinkState::Answered);
         },
         kStatus, "COM1 ({dev}) | FST odpowiedział, pobieranie rozpoczęte"},
        {"FST memory: 2 of 5 records",
         [](Bench& b) {
             fstWindow(b);
             b.play(fst(download(5, 2)));
             // Waits for the two records to be in the table; the current text then shows the count
             // against the total.
             b.rows(3);
             return b.status();
         },
         kStatus, "COM1 ({dev}) | Pobieranie: 2 / 5"},
        {"FST memory: closing line after all 5 (the time is the row's own, checked apart)",
         [](Bench& b) {
             fstWindow(b);
             // The clock is read before and after the download to bound the completion time in the
             // text.
             const QTime before = QTime::currentTime();
             b.play(fst(download(5, 5, kClosing)));
             b.reach(LinkState::Complete);
             const QTime after = QTime::currentTime();
             QString text = b.statusAt(LinkState::Complete).text;
             // The time of completion lies between the two readings of the clock.
             const QString at = text.section(QStringLiteral(" o "), 1).left(8);
             const QTime time = QTime::fromString(at, QStringLiteral("HH:mm:ss"));
             const bool inRange =
                 time.isValid() && time >= before.addMSecs(-before.msec()) && time <= after;
             // The time is swapped for {time} only when it is in range, so a wrong time fails the
             // comparison.
             text.replace(at, inRange ? QStringLiteral("{time}") : QStringLiteral("(bad time)"));
             return Seen{{}, text};
         },
         kStatus, "COM1 ({dev}) | Pobrano 5 / 5 o {time} (komplet)"},
        {"FST memory: closing line after 3 of 5",
         [](Bench& b) {
             fstWindow(b);
             b.play(fst(download(5, 3, kClosing)));
             // The closing line comes after 3 of 5 records, which makes the download incomplete
             // with 2 missing.
             return b.statusOn(LinkState::Incomplete);
         },
         kStatus, "COM1 ({dev}) | Pobieranie niepełne: 3 z 5, brakuje 2"},
        {"FST memory: silent for the stall time after 2 of 5",
         [](Bench& b) {
             // A stall time of 1 second keeps the wait short and sets the "1 s" in the expected
             // text.
             fstWindow(b, [](MemorySettingsStore& s) { s.write(kSettingStallSeconds, "1"); });
             b.play(fst(download(5, 2)));
             return b.statusOn(LinkState::Stalled);
         },
         kStatus, "COM1 ({dev}) | Pobieranie: 2 / 5 | Brak danych od 1 s, łącze otwarte"},
        {"FST memory: silent for the stall time after the handshake",
         [](Bench& b) {
             // Same stall time, but with no records, so the stall text follows the handshake text.
             fstWindow(b, [](MemorySettingsStore& s) { s.write(kSettingStallSeconds, "1"); });
             b.play(fst({}));
             return b.statusOn(LinkState::Stalled);
         },
         kStatus,
         "COM1 ({dev}) | FST odpowiedział, pobieranie rozpoczęte | Brak danych od 1 s, łącze "
         "otwarte"},
        {"ASIV: the device hangs up",
         [](Bench& b) {
             ivReading(b);
             // The hang-up comes after the reader is running, so it is a disconnection of a live
             // link.
             b.line().closeMaster();
             return b.statusOn(LinkState::Disconnected);
         },
         kStatus, "COM1 ({dev}) | Urządzenie odłączone"},
        {"ASIV: the device hangs up, then is watched for",
         [](Bench& b) {
             ivReading(b);
             b.line().closeMaster();
             // Reconnecting is recorded separately from Disconnected, so both rows can read their
             // first text.
             return b.statusOn(LinkState::Reconnecting);
         },
         kStatus, "COM1 ({dev}) | Ponowne łączenie..."},
        {"FST memory: the device hangs up after 2 of 5",
         [](Bench& b) {
             fstHangsUpAfterTwo(b);
             return b.statusOn(LinkState::Disconnected);
         },
         kStatus, "COM1 ({dev}) | Urządzenie odłączone | Pobieranie niepełne: 2 z 5, brakuje 3"},
        {"FST memory: the device hangs up after 2 of 5, then is watched for",
         [](Bench& b) {
             fstHangsUpAfterTwo(b);
             return b.statusOn(LinkState::Reconnecting);
         },
         kStatus, "COM1 ({dev}) | Ponowne łączenie... | Pobieranie niepełne: 2 z 5, brakuje 3"},
        {"FST memory: input the parser refuses after 2 of 5",
         [](Bench& b) {
             fstWindow(b);
             b.play(fst(download(5, 2, kRefused)));
             // Waits for the parser's error box, which comes before the port is closed.
             b.box();
             // Only once the link is inactive does the status show the closed port along with the
             // incomplete count.
             b.inactive();
             return b.status();
         },
         kStatus, "COM1 ({dev}) | Port zamknięty | Pobieranie niepełne: 2 z 5, brakuje 3"},
        {"a port the user may not open",
         [](Bench& b) {
             // The recording open step reports its own device, /dev/ttyS0, not the pseudo
             // terminal, hence no {dev} in the row.
             b.withOpener({}, permissionDenied);
             b.w().FormShow();
             // Waiting for the error box makes sure the failed open has been handled before the
             // status is read.
             b.box();
             return b.status();
         },
         kStatus, "COM1 (/dev/ttyS0) | Port zamknięty"},
        {"a missing device, watched for",
         [](Bench& b) {
             // An empty `configure` leaves the recording opener's default failure, which this row
             // expects to be watched for.
             b.withOpener({}, {});
             b.w().FormShow();
             b.box();
             return b.status();
         },
         kStatus, "COM1 (/dev/ttyS0) | Ponowne łączenie..."},

        // ---- the status bar: the archive -----------------------------------------------
        {"archive: a download of 5 stored",
         [](Bench& b) {
             fstWindow(b);
             b.play(fst(download(5, 5, kClosing)));
             b.reach(LinkState::Complete);
             (void)QTest::qWaitFor(
                 [&] {
                     // The display is refreshed on each poll so the archive label is rebuilt. The
                     // wait ends once it shows the count 5.
                     b.w().refreshDisplay();
                     return b.archiveStatus().text.endsWith(QLatin1Char('5'));
                 },
                 30000);
             return b.archiveStatus();
         },
         kStatus, "Archiwum: zapisano testów: 5"},
        {"archive: turned off",
         [](Bench& b) {
             // With the archive turned off, the label is read right away; no link needs to run.
             b.withOpener([](MemorySettingsStore& s) { s.write(kSettingArchiveEnabled, "0"); }, {});
             return b.archiveStatus();
         },
         kStatus, "Archiwum: wyłączone"},
        {"archive: a file that is no database",
         [](Bench& b) {
             onBadArchive(b);
             // Waiting for the archive's error box makes sure the failure has reached the label.
             b.box();
             return b.archiveStatus();
         },
         kStatus, "Archiwum: błąd zapisu, testów oczekujących: 0"},

        // ---- error boxes: the link -----------------------------------------------------
        {"box: a bound device that does not exist",
         [](Bench& b) {
             // A path in the row's folder that never exists, so the open fails with "No such file
             // or directory".
             const std::string missing = b.file("ttyUSB7");
             b.onLine(ivOnCom1(missing));
             b.w().FormShow();
             return b.box();
         },
         "Błąd",
         "Nie można otworzyć portu COM1\n{dir}/ttyUSB7: No such file or directory\n"
         "Urządzenie nie jest podłączone; wybierz port w Ustawienia / Port."},
        {"box: a port another program holds",
         [](Bench& b) {
             // Opens the slave end and holds an exclusive, non-blocking advisory lock on it before
             // the window tries its own open.
             const int held = b.line().openSlave();
             ::flock(held, LOCK_EX | LOCK_NB);
             ivWindow(b);
             Seen seen = b.box();
             ::close(held);
             return seen;
         },
         "Błąd",
         "Nie można otworzyć portu COM1\n{dev}: Device or resource busy\n"
         "Port jest zajęty przez inny program."},
        {"box: a port the user may not open",
         [](Bench& b) {
             b.withOpener({}, permissionDenied);
             b.w().FormShow();
             return b.box();
         },
         "Błąd",
         "Nie można otworzyć portu COM1\n/dev/ttyS0: Permission denied\n"
         "Użytkownik musi należeć do grupy dialout (sudo usermod -aG dialout $USER) i "
         "zalogować się ponownie."},
        {"box: a port bound to a folder",
         [](Bench& b) {
             // Binding the port to the temporary folder makes the open fail with "Is a directory";
             // that box has no explanation line.
             b.onLine(ivOnCom1(b.dir().toStdString()));
             b.w().FormShow();
             return b.box();
         },
         "Błąd", "Nie można otworzyć portu COM1\n{dir}: Is a directory"},
        {"box: the device hangs up while idle",
         [](Bench& b) {
             ivReading(b);
             b.line().closeMaster();
             // The hang-up comes with no download running, so the box has no incomplete-download
             // line.
             return b.box();
         },
         "Błąd", "Urządzenie zostało odłączone od portu COM1!"},
        {"box: the device hangs up after 2 of 5",
         [](Bench& b) {
             fstHangsUpAfterTwo(b);
             return b.box();
         },
         "Błąd",
         "Urządzenie zostało odłączone od portu COM1!\n"
         "Pobieranie niepełne: otrzymano 2 z 5 testów, brakuje 3."},
        {"box: input the parser refuses after 2 of 5",
         [](Bench& b) {
             // The refused words come after two records, so the box adds the incomplete line with
             // 3 missing.
             fstWindow(b);
             b.play(fst(download(5, 2, kRefused)));
             return b.box();
         },
         "Błąd",
         "BŁĄD: Dane wejściowe niezgodne z definicjami parsera! Kod rozszerzony: 300\n"
         "Pobieranie niepełne: otrzymano 2 z 5 testów, brakuje 3."},
        {"box: closing line after 3 of 5",
         [](Bench& b) {
             fstWindow(b);
             // The closing line after 3 records shows only the incomplete box.
             b.play(fst(download(5, 3, kClosing)));
             return b.box();
         },
         "Błąd", "Pobieranie niepełne: otrzymano 3 z 5 testów, brakuje 2."},
        {"box: FST clock while the FST link is not active",
         [](Bench& b) {
             // These settings put the window on a port and mode whose open the Busy opener
             // refuses.
             b.withOpener(
                 [](MemorySettingsStore& s) {
                     s.write(kSettingCommPort, "0");
                     s.write(kSettingMode, "1");
                 },
                 [](RecordingOpener& o) { o.kind = OpenFailureKind::Busy; });
             b.w().FormShow();
             // The first box is the failed open; it is waited for so that box(1) is the clock
             // action's own.
             b.box();
             // The clock action is triggered only once the FST link is inactive, which is the case
             // this row covers.
             b.inactive();
             b.w().FSTzmianadatyiczasu1->trigger();
             // The second box recorded; its caption is expected to be empty.
             return b.box(1);
         },
         "", "Połączenie z urządzeniem FST nie jest aktywne. Wybierz tryb „FST - Pamięć”."},
        {"box: the archive is no database",
         [](Bench& b) {
             onBadArchive(b);
             return b.box();
         },
         "Błąd",
         "Archiwum testów jest niedostępne. Odbierane testy są przechowywane w pamięci i "
         "zostaną zapisane, gdy archiwum znów zadziała.\n\n"
         "archive '{dir}/bad.sqlite': file is not a database"},

        {"box: the window closes with tests the archive did not take",
         [](Bench& b) {
             const std::string bad = notADatabase(b);
             // The FST window on the line with an archive that cannot store, so the downloaded
             // tests stay unsaved.
             fstWindow(b, [bad](MemorySettingsStore& s) { s.write(kSettingArchiveDatabase, bad); });
             b.play(fst(download(5, 5, kClosing)));
             b.reach(LinkState::Complete);
             // The first box is the archive's error. Waiting for it keeps it from being taken for
             // the closing box.
             b.box();
             // Closing the window brings up a second box counting the 5 tests never written.
             b.closeWindow();
             return b.box(1);
         },
         "Błąd",
         "Nie wszystkie testy zostały zapisane w archiwum. Testów niezapisanych: 5\n\n"
         "archive '{dir}/bad.sqlite': file is not a database"},

        // ---- error boxes: files, exports, print, settings ------------------------------
        {"box: a data file that is not one",
         [](Bench& b) {
             // Written in the row's folder, so the file dialog can return it by name.
             QFile f(QString::fromStdString(b.file("bad.zdf")));
             f.open(QIODevice::WriteOnly);
             f.write("not a data file\r\n");
             f.close();
             // Otwrz1 opens data files, and this content is not in that format.
             return b.boxAfterChoosing("bad.zdf", &TfMain::Otwrz1);
         },
         "Błąd", "Nieprawidłowy format pliku, lub plik został zmieniony!"},
        {"box: a plain text file that does not exist opened",
         [](Bench& b) { return b.boxAfterChoosing("absent.txt", &TfMain::Otworz1); }, "Błąd",
         "Nie można odczytać pliku {dir}/absent.txt: plik nie istnieje."},
        {"box: a data file saved into a missing folder",
         [](Bench& b) { return b.boxAfterChoosing("no/page.zdf", &TfMain::Zapisz1); }, "Błąd",
         "Nie można zapisać pliku {dir}/no/page.zdf: folder nie istnieje."},
        {"box: CSV exported into a missing folder",
         [](Bench& b) { return b.boxAfterChoosing("no/table.csv", &TfMain::EksportujdoCSV1); },
         "Błąd", "Nie można zapisać pliku {dir}/no/table.csv: folder nie istnieje."},
        {"box: workbook exported into a missing folder",
         [](Bench& b) { return b.boxAfterChoosing("no/table.xlsx", &TfMain::ZapiszdoXLS1); },
         "Błąd", "Nie można zapisać pliku {dir}/no/table.xlsx: folder nie istnieje."},
        {"box: the text page printed into a missing folder",
         [](Bench& b) {
             b.withOpener({}, {});
             // Gives the text page one line, so there is something to print.
             b.w().AsIVData(&b.w().AsIV(), "line\r\n");
             const QString pdf = QString::fromStdString(b.file("no/page.pdf"));
             // Replaces the printer dialog's run. Any other dialog is rejected, and the print
             // dialog is pointed at a PDF in a folder that does not exist.
             b.dialogs().runDialog = [pdf](QDialog& dialog) {
                 auto* print = qobject_cast<QPrintDialog*>(&dialog);
                 if (print == nullptr) {
                     return int(QDialog::Rejected);
                 }
                 print->printer()->setOutputFormat(QPrinter::PdfFormat);
                 print->printer()->setOutputFileName(pdf);
                 return int(QDialog::Accepted);
             };
             // Printing cannot start on that file name, which brings up the box naming it.
             b.w().Drukuj1->trigger();
             return b.box();
         },
         "Błąd", "Nie można rozpocząć wydruku na drukarce \"{dir}/no/page.pdf\"."},
        {"box: the mode switch cannot store the mode",
         [](Bench& b) {
             b.withOpener({}, {});
             // Makes every settings write fail, so switching the mode cannot store it.
             b.settings().setFailWrites(true);
             b.w().rbFST_MEM->click();
             return b.box();
         },
         "Błąd", "Nie można zapisać ustawienia FST."},
        {"box: the port dialog cannot store the port",
         [](Bench& b) {
             b.withOpener({}, {});
             // Runs in place of the port dialog; any other dialog is rejected.
             b.dialogs().runDialog = [&b](QDialog& dialog) {
                 auto* port = qobject_cast<TfSetPort*>(&dialog);
                 if (port == nullptr) {
                     return int(QDialog::Rejected);
                 }
                 // Writes are made to fail only inside the dialog, so opening it is not affected.
                 b.settings().setFailWrites(true);
                 port->cBox->setCurrentIndex(2);
                 emit port->cBox->activated(2); // as the operator's pick enables OK
                 port->bOK->click();
                 // Returns whatever result the OK click left on the dialog.
                 return dialog.result();
             };
             b.w().Port1->trigger();
             return b.box();
         },
         "Błąd", "Nie można zapisać ustawienia CommPort."},
    };
    return table;
}

} // namespace

class PolishTextsTest : public QObject {
    Q_OBJECT
private slots:
    // QStandardPaths test mode keeps the program's standard locations apart from the user's;
    // together with the application name it decides where they lie.
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        QCoreApplication::setApplicationName(QStringLiteral("Vorpanel"));
    }

    // One data row per table entry. Only the index is passed, and texts() looks the row up again.
    void texts_data() {
        QTest::addColumn<int>("row");
        for (std::size_t i = 0; i < rows().size(); ++i) {
            QTest::newRow(rows()[i].name) << static_cast<int>(i);
        }
    }

    // A fresh Bench per row gives each row its own temporary folder, pseudo terminal and archive.
    void texts() {
        QFETCH(int, row);
        const Row& r = rows()[static_cast<std::size_t>(row)];
        Bench bench;
        const Seen seen = r.bring(bench);
        // Fills {dev} and {dir} into expected captions and texts alike.
        const auto filled = [&](const char* text) {
            return u(text)
                .replace(QStringLiteral("{dev}"), bench.device())
                .replace(QStringLiteral("{dir}"), bench.dir());
        };
        // An empty caption is still compared; only a null one is skipped.
        if (r.caption != nullptr) {
            QCOMPARE(seen.caption, filled(r.caption));
        }
        QCOMPARE(seen.text, filled(r.text));
    }
};

QTEST_MAIN(PolishTextsTest)
#include "polish_texts_test.moc"
