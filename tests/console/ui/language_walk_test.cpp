// Every text a window, a dialog or a box shows comes from the section of the language chosen:
// the main window, the port dialog, the error boxes, the status bar through a download on a
// pseudo-terminal, the clock dialog, the find bar, the archive page with its record view and
// setting dialog, the print settings dialog and the print's error are walked in each section
// of the shipped lang.ini, and every caption, label, hint, item and box line must be one of
// that section's texts (a template's "%1" and "%2" standing for what it names) or one of the
// few words that no language changes (the program's name, "ASIV", port and device names,
// numbers, and the instrument's own data in the archive).

#include "console_test_support.h"

#include "support/archive_sample.h"
#include "support/instrument_line.h"

#include "archive/archive_store.h"
#include "console/archive_page.h"
#include "console/archive_table_model.h"
#include "console/find_bar.h"
#include "console/find_command.h"
#include "console/fst_table_model.h"
#include "console/link_status_bar.h"
#include "console/table_print_settings_dialog.h"
#include "lang/langfile.h"
#include "platform/pseudo_terminal.h"
#include "platform/qt/qstring_cp1250.h"
#include "sim/fst_download.h"
#include "tools/dialog_language.h"
#include "tools/port_dialog_command.h"
#include "tools/tf_set_date.h"
#include "tools/tf_set_port.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDate>
#include <QDialogButtonBox>
#include <QFile>
#include <QFontComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStringList>
#include <QTabWidget>
#include <QTest>
#include <QTranslator>

#include <fstream>
#include <thread>

using namespace vorpanel;
using namespace vorpanel::test;

namespace {

const std::string kLanguageFile = VORPANEL_SOURCE_DIR "/data/lang.ini";

// Texts no language changes (instrument names among them).
bool languageFree(const QString& line) {
    static const QRegularExpression free(
        QStringLiteral("^(|Vorpanel v4\\.1|ASIV|FST|IV|Text|WWW|Zentor International|Omberly|Aa|"
                       "COM\\d+( \\(.*\\))?|\\d+|\\d+ / \\d+|/\\S+(: .*)?)$"));
    return free.match(line).hasMatch();
}

class SectionTexts {
public:
    explicit SectionTexts(const std::string& language) {
        const LanguageTexts texts = readLanguageTexts(kLanguageFile, language);
        for (const auto& [key, value] : texts.pairs()) {
            add(fromCp1250(value));
        }
        // The port-open box: the language's text, " COM" and the number.
        add(fromCp1250(texts.text(36)) + QStringLiteral(" COM%1"));
        for (const std::string& name : readLanguageNames(kLanguageFile)) {
            add(fromCp1250(name));
        }
    }

    // The instrument's own words (data values), which no language section holds.
    void allowData(const QString& value) { data_ << value; }

    bool holds(QString line) const {
        line.remove(QLatin1Char('&'));
        if (languageFree(line) || data_.contains(line)) {
            return true;
        }
        for (const QRegularExpression& pattern : patterns_) {
            if (pattern.match(line).hasMatch()) {
                return true;
            }
        }
        return false;
    }

private:
    void add(const QString& text) {
        if (text.isEmpty()) {
            return;
        }
        // What stands for "%1", "%2", ... is any text.
        QStringList parts;
        for (const QString& part : text.split(QRegularExpression(QStringLiteral("%[1-9]")))) {
            parts << QRegularExpression::escape(part);
        }
        QString pattern = parts.join(QStringLiteral(".+"));
        // A label ending in a colon is followed by its count.
        if (text.endsWith(QLatin1Char(':'))) {
            pattern += QStringLiteral("( \\d+)?");
        }
        patterns_.emplace_back(QRegularExpression::anchoredPattern(pattern));
    }
    std::vector<QRegularExpression> patterns_;
    QStringList data_;
};

// Every text `window` shows, one per line, with where it was found.
void collect(QWidget& window, std::vector<std::pair<QString, QString>>& out,
             const QStringList& skipped = {}) {
    auto add = [&](const QString& where, const QString& text) {
        for (const QString& line : text.split(QLatin1Char('\n'))) {
            out.emplace_back(where, line);
        }
    };
    add(window.objectName() + QStringLiteral(".title"), window.windowTitle());
    for (QAction* a : window.findChildren<QAction*>()) {
        // An item of a hidden submenu is never seen.
        auto* menu = qobject_cast<QMenu*>(a->parent());
        const bool inHiddenMenu = menu != nullptr && !menu->menuAction()->isVisible();
        if (a->isVisible() && !a->isSeparator() && !inHiddenMenu) {
            add(a->objectName() + QStringLiteral(" action"), a->text());
            add(a->objectName() + QStringLiteral(" hint"), a->toolTip());
        }
    }
    for (QWidget* w : window.findChildren<QWidget*>()) {
        if (skipped.contains(w->objectName())) {
            continue;
        }
        const QString where = w->objectName().isEmpty()
                                  ? QString::fromLatin1(w->metaObject()->className())
                                  : w->objectName();
        add(where + QStringLiteral(" hint"), w->toolTip());
        if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            add(where, b->text());
        } else if (auto* l = qobject_cast<QLabel*>(w)) {
            add(where, l->text());
        } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
            add(where, g->title());
        } else if (auto* t = qobject_cast<QTabWidget*>(w)) {
            for (int i = 0; i < t->count(); ++i) {
                add(where + QStringLiteral(" tab"), t->tabText(i));
            }
        } else if (qobject_cast<QFontComboBox*>(w) != nullptr) {
            // The fonts installed on this machine.
        } else if (auto* c = qobject_cast<QComboBox*>(w)) {
            for (int i = 0; i < c->count(); ++i) {
                add(where + QStringLiteral(" item"), c->itemText(i));
            }
        } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
            add(where + QStringLiteral(" placeholder"), e->placeholderText());
        } else if (auto* m = qobject_cast<QMenu*>(w); m && m->menuAction()->isVisible()) {
            add(where + QStringLiteral(" menu"), m->title());
        }
    }
}

QString foreign(const SectionTexts& section,
                const std::vector<std::pair<QString, QString>>& texts) {
    QStringList wrong;
    for (const auto& [where, line] : texts) {
        if (!section.holds(line)) {
            wrong << where + QStringLiteral(": \"") + line + QLatin1Char('"');
        }
    }
    return wrong.join(QLatin1Char('\n'));
}

// The status bar's line: the port and device, then the link state's texts between " | ".
void collectStatus(TfMain& w, std::vector<std::pair<QString, QString>>& out) {
    for (const QString& part : w.linkStatus->label->text().split(QStringLiteral(" | "))) {
        out.emplace_back(QStringLiteral("statusLink"), part);
    }
    if (w.linkStatus->progress->isVisible()) {
        out.emplace_back(QStringLiteral("statusProgress"), w.linkStatus->progress->text());
    }
}

void collectBoxes(const std::vector<RecordedBox>& boxes,
                  std::vector<std::pair<QString, QString>>& out) {
    for (const RecordedBox& box : boxes) {
        out.emplace_back(QStringLiteral("box caption"), box.caption);
        for (const QString& line : box.text.split(QLatin1Char('\n'))) {
            out.emplace_back(QStringLiteral("box"), line);
        }
    }
}

void collectBoxes(const RecordingDialogs& dialogs, std::vector<std::pair<QString, QString>>& out) {
    collectBoxes(dialogs.boxes, out);
    collectBoxes(dialogs.information, out);
}

// The window in `language` with its archive in `archive`.
std::function<void(MemorySettingsStore&)> inLanguage(const std::string& language,
                                                     const std::string& archive) {
    return [language, archive](MemorySettingsStore& s) {
        s.write("Jezyk", language);
        s.write("Archive/Database", archive);
    };
}

void languages() {
    QTest::addColumn<QString>("language");
    for (const std::string& name : readLanguageNames(kLanguageFile)) {
        QTest::newRow(qPrintable(fromCp1250(name))) << fromCp1250(name);
    }
}

void verifyTexts(const QString& language, const SectionTexts& section,
                 const std::vector<std::pair<QString, QString>>& texts) {
    const QString wrong = foreign(section, texts);
    QVERIFY2(wrong.isEmpty(),
             qPrintable(QStringLiteral("not from [") + language + QStringLiteral("]:\n") + wrong));
}

// One row's walk: the row's language, its section's texts, a folder of the walk's own and
// the texts collected on the way, which must all be the section's.
struct Walk {
    explicit Walk(const QString& row) : language(row), name(toCp1250Lossy(row)), section(name) {}

    // The archive of the walk's window.
    std::string archive() const { return dir.filePath(QStringLiteral("a.sqlite")).toStdString(); }
    void verify() const { verifyTexts(language, section, texts); }

    const QString language;
    const std::string name;
    SectionTexts section;
    QTemporaryDir dir;
    std::vector<std::pair<QString, QString>> texts;
};

// A standard Cancel button's text as Qt gives it now.
QString cancelText() {
    QDialogButtonBox buttons(QDialogButtonBox::Cancel);
    return buttons.button(QDialogButtonBox::Cancel)->text();
}

// Whether Qt's words are those of its translation for `code` ("pl", "cs", ...): Qt has a
// translation for it, and what a dialog says is that translation's word wherever it has one
// (some translations lack some words), at least one word being translated but in English.
bool qtSpeaks(const std::string& code) {
    QTranslator probe;
    if (code.empty() || !probe.load(QStringLiteral("qtbase_") + QString::fromStdString(code),
                                    QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        qWarning("no Qt translation for \"%s\"", code.c_str());
        return false;
    }
    const std::pair<const char*, const char*> words[] = {{"QPlatformTheme", "Cancel"},
                                                         {"QPlatformTheme", "Close"},
                                                         {"QPrintDialog", "Print"},
                                                         {"QFileDialog", "File &name:"},
                                                         {"QFileDialog", "Look in:"}};
    QPrintDialog print;
    int translated = 0;
    for (const auto& [context, source] : words) {
        const QString want = probe.translate(context, source);
        if (want.isEmpty()) {
            continue;
        }
        ++translated;
        if (QCoreApplication::translate(context, source) != want) {
            qWarning("%s/%s is not \"%s\"", context, source, qPrintable(want));
            return false;
        }
    }
    if (const QString want = probe.translate("QPlatformTheme", "Cancel"); !want.isEmpty()) {
        if (cancelText() != want) {
            return false;
        }
    }
    if (const QString want = probe.translate("QPrintDialog", "Print"); !want.isEmpty()) {
        if (print.windowTitle() != want) {
            qWarning("print dialog: \"%s\"", qPrintable(print.windowTitle()));
            return false;
        }
    }
    return translated > 0 || code == "en";
}

// The link states seen, by number, for a failure's message.
QString stateNames(const std::vector<LinkState>& states) {
    QStringList names;
    for (const LinkState state : states) {
        names << QString::number(static_cast<int>(state));
    }
    return QStringLiteral("states seen: ") + names.join(QLatin1Char(' '));
}

} // namespace

class LanguageWalkTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void everyTextIsTheSections_data() { languages(); }

    void everyTextIsTheSections() {
        QFETCH(QString, language);
        Walk walk(language);
        WindowFixture f(inLanguage(walk.name, walk.archive()), true, kLanguageFile);
        TfMain& w = *f.window;
        // The status bar tells the link's state; its words are the link state's own texts.
        collect(w, walk.texts, {QStringLiteral("statusLink"), QStringLiteral("statusProgress")});
        for (int c = 0; c < 7; ++c) {
            walk.texts.emplace_back(QStringLiteral("column %1").arg(c),
                                    w.gridModel->headerData(c, Qt::Horizontal).toString());
        }

        // The port dialog, with a device bound that is not plugged in.
        f.settings.write("CommPort", "2");
        f.settings.write("Ports/COM3", "/dev/serial/by-id/usb-gone");
        PortDialogServices services;
        services.applyTexts = portDialogLanguage(kLanguageFile, walk.name);
        services.devices = [] { return std::vector<DetectedSerialDevice>{}; };
        services.dialogs = &f.dialogs;
        f.dialogs.runDialog = [&](QDialog& dialog) {
            collect(dialog, walk.texts);
            return int(QDialog::Rejected);
        };
        runPortDialog(&w, f.settings, services);

        // Error boxes: a port that cannot be opened for each reason, a file that cannot be
        // written, a setting that cannot be stored.
        for (const OpenFailureKind kind : {OpenFailureKind::Permission, OpenFailureKind::Busy,
                                           OpenFailureKind::Missing, OpenFailureKind::Other}) {
            RecordingOpener opener;
            opener.kind = kind;
            SerialOpenError error;
            error.path = "/dev/ttyUSB0";
            error.description = "No such file or directory";
            error.kind = kind;
            w.AsIV().SetSerialOpener([error](const std::string&, SerialAccess, SerialOpenError& e) {
                e = error;
                return std::unique_ptr<SerialPort>();
            });
            f.dialogs.boxes.clear();
            w.AsIV().PortSzeregowy = 3;
            w.AsIV().SetActive(true);
            QTRY_VERIFY_WITH_TIMEOUT(!f.dialogs.boxes.empty(), 20000);
            QTRY_VERIFY_WITH_TIMEOUT(!w.AsIV().GetActive(), 20000);
        }
        std::vector<RecordedBox> boxes = f.dialogs.boxes;
        f.dialogs.fileNames = {f.dir.filePath(QStringLiteral("no/such/folder/t.xlsx")),
                               f.dir.filePath(QStringLiteral("no/such/folder/t.csv"))};
        w.ZapiszdoXLS1Click();
        w.EksportujdoCSV1Click();
        f.settings.setFailWrites(true);
        w.rbFST_TEST->click();
        f.settings.setFailWrites(false);
        // The port dialog from the window, when the port cannot be stored: the dialog stays
        // open, its box captioned as the window's error boxes.
        const std::size_t beforePort = f.dialogs.boxes.size();
        f.dialogs.runDialog = [&](QDialog& dialog) {
            auto* port = qobject_cast<TfSetPort*>(&dialog);
            if (port == nullptr) {
                return int(QDialog::Rejected);
            }
            f.settings.setFailWrites(true);
            port->cBox->setCurrentIndex(2);
            emit port->cBox->activated(2); // as the operator's pick enables OK
            port->bOK->click();
            f.settings.setFailWrites(false);
            return int(QDialog::Rejected);
        };
        w.Port1Click();
        QCOMPARE(f.dialogs.boxes.size(), beforePort + 1);
        QCOMPARE(f.dialogs.boxes.back().caption,
                 fromCp1250(readLanguageTexts(kLanguageFile, walk.name).text(23)));
        boxes.insert(boxes.end(), f.dialogs.boxes.begin(), f.dialogs.boxes.end());
        QVERIFY(boxes.size() >= 4);
        collectBoxes(boxes, walk.texts);
        walk.verify();
    }

    // The status bar through the states of a download the FST plays on a pseudo-terminal
    // (waiting, answered, n / N, stalled, complete, incomplete, disconnected, reconnecting),
    // the boxes of an incomplete download and of the line hanging up, and the clock dialog
    // with its box for a port that is not there.
    void statusBarAndClockDialog_data() { languages(); }
    void statusBarAndClockDialog() {
        QFETCH(QString, language);
        Walk walk(language);
        PseudoTerminal line;
        const std::string device = line.slavePath();
        WindowFixture f(
            [&](MemorySettingsStore& s) {
                inLanguage(walk.name, walk.archive())(s);
                fstOnCom1(device)(s);
                s.write("Link/StallSeconds", "1");
            },
            false, kLanguageFile);
        TfMain& w = *f.window;
        std::vector<LinkState> states;
        QObject::connect(w.linkStatus, &LinkStatusBar::stateChanged, [&](LinkState state) {
            states.push_back(state);
            collectStatus(w, walk.texts);
        });
        auto saw = [&](LinkState state) {
            return std::find(states.begin(), states.end(), state) != states.end();
        };
        w.FormShow();
        QTRY_VERIFY_WITH_TIMEOUT(w.AsFST().GetActive(), 20000);
        collectStatus(w, walk.texts);

        // A whole download that falls silent after its fifth record for longer than the
        // stall time.
        const std::string whole = sim::fstDownloadText(10, 1);
        const std::size_t cut = bytesThroughRecord(whole, 5);
        bool played = false;
        std::thread player([&] {
            played = fstHandshake(line.master()) && writeAll(line.master(), whole.substr(0, cut));
        });
        QTRY_VERIFY_WITH_TIMEOUT(saw(LinkState::Stalled), 30000);
        player.join();
        QVERIFY(played);
        collectStatus(w, walk.texts);
        QVERIFY(writeAll(line.master(), whole.substr(cut)));
        QTRY_VERIFY_WITH_TIMEOUT(saw(LinkState::Complete), 30000);

        // A download whose closing line comes after 3 of the 5 tests its header announced.
        std::string shortOne = sim::fstDownloadText(3, 2);
        const auto tests = shortOne.find("Tests: 3");
        QVERIFY(tests != std::string::npos);
        shortOne.replace(tests, 8, "Tests: 5");
        player = std::thread(
            [&] { played = fstHandshake(line.master()) && writeAll(line.master(), shortOne); });
        QTRY_VERIFY_WITH_TIMEOUT(saw(LinkState::Incomplete), 30000);
        player.join();
        QVERIFY(played);
        QTRY_VERIFY_WITH_TIMEOUT(!f.dialogs.boxes.empty(), 20000);

        // The clock dialog, on a device that is not plugged in: its box says what to do.
        f.settings.write("Ports/COM1", "/dev/serial/by-id/usb-vorpanel-walk-gone");
        bool clockShown = false;
        f.dialogs.runDialog = [&](QDialog& dialog) {
            auto* clock = qobject_cast<TfSetDate*>(&dialog);
            if (clock == nullptr) {
                return int(QDialog::Rejected);
            }
            clockShown = true;
            collect(dialog, walk.texts);
            const std::size_t before = f.dialogs.boxes.size();
            // Checked after the dialog: its box came.
            (void)QTest::qWaitFor([&] { return f.dialogs.boxes.size() > before; }, 20000);
            // The link goes back to the line it had.
            f.settings.write("Ports/COM1", device);
            clock->AdvGlowButton2Click();
            return dialog.result();
        };
        const std::size_t boxesBefore = f.dialogs.boxes.size();
        const std::size_t statesBeforeClock = states.size();
        w.FSTzmianadatyiczasu1Click();
        QVERIFY(clockShown);
        QVERIFY2(f.dialogs.boxes.size() > boxesBefore, "the clock dialog showed no box");
        QVERIFY(f.dialogs.boxes[boxesBefore].text.contains(
            QStringLiteral("/dev/serial/by-id/usb-vorpanel-walk-gone")));
        QTRY_VERIFY_WITH_TIMEOUT(w.AsFST().GetActive(), 20000);
        // The hang-up must meet a port the link has open again, not one it is still opening.
        QTRY_VERIFY_WITH_TIMEOUT(std::find(states.begin() + statesBeforeClock, states.end(),
                                           LinkState::Waiting) != states.end(),
                                 20000);

        // The line hangs up: the device is gone and watched for.
        line.closeMaster();
        QTRY_VERIFY2_WITH_TIMEOUT(saw(LinkState::Reconnecting) || saw(LinkState::Disconnected),
                                  qPrintable(stateNames(states)), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(f.dialogs.boxes.size() > boxesBefore + 1, 30000);
        collectStatus(w, walk.texts);
        collectBoxes(f.dialogs, walk.texts);
        for (const LinkState state :
             {LinkState::Waiting, LinkState::Answered, LinkState::Downloading, LinkState::Stalled,
              LinkState::Complete, LinkState::Incomplete}) {
            QVERIFY2(saw(state), qPrintable(QString::number(static_cast<int>(state))));
        }
        walk.verify();
    }

    // The find bar of each page with a text that is not there.
    void findBar_data() { languages(); }
    void findBar() {
        QFETCH(QString, language);
        Walk walk(language);
        WindowFixture f(inLanguage(walk.name, walk.archive()), true, kLanguageFile);
        TfMain& w = *f.window;
        for (QWidget* page : {w.AdvOfficePager11, w.AdvOfficePager12}) {
            w.AdvOfficePager1->setCurrentWidget(page);
            w.findCommand->open();
            FindBar* bar =
                page == w.AdvOfficePager11 ? w.findCommand->textBar : w.findCommand->tableBar;
            bar->edit->setText(QStringLiteral("zzqq"));
            QTRY_VERIFY_WITH_TIMEOUT(!bar->message->text().isEmpty(), 20000);
            collect(*bar, walk.texts);
        }
        walk.verify();
    }

    // The archive page on a small archive, a test's record view, and the setting dialog
    // with its connection test.
    void archivePageAndDialogs_data() { languages(); }
    void archivePageAndDialogs() {
        QFETCH(QString, language);
        Walk walk(language);
        // The instrument's own words in the archived tests.
        for (const char* data : kSampleFstTypes) {
            walk.section.allowData(QString::fromUtf8(data));
        }
        for (const char* data : kSampleIvTypes) {
            walk.section.allowData(QString::fromUtf8(data));
        }
        {
            auto store = archive::openArchiveStore(walk.archive());
            const QDate today = QDate::currentDate();
            storeSample(*store, 0, 20, 20, localMidnight(today.year(), today.month(), today.day()),
                        3);
        }
        WindowFixture f(inLanguage(walk.name, walk.archive()), true, kLanguageFile);
        TfMain& w = *f.window;
        w.AdvOfficePager1->setCurrentWidget(w.archivePage);
        w.archivePage->openArchive();
        w.archivePage->applyFilterNow();
        QTRY_VERIFY_WITH_TIMEOUT(w.archivePage->model->rowCount() == 20, 20000);
        collect(*w.archivePage, walk.texts);
        walk.texts.emplace_back(
            QStringLiteral("archive tab"),
            w.AdvOfficePager1->tabText(w.AdvOfficePager1->indexOf(w.archivePage)));
        for (int c = 0; c < w.archivePage->model->columnCount(); ++c) {
            walk.texts.emplace_back(QStringLiteral("archive column %1").arg(c),
                                    w.archivePage->model->headerData(c, Qt::Horizontal).toString());
        }

        // The record view: its labels; the values and the raw bytes are the test's own.
        bool recordShown = false;
        f.dialogs.runDialog = [&](QDialog& dialog) {
            recordShown = true;
            collect(dialog, walk.texts, {QStringLiteral("archiveRecordText")});
            const auto* view =
                dialog.findChild<QPlainTextEdit*>(QStringLiteral("archiveRecordText"));
            if (view == nullptr) {
                walk.texts.emplace_back(QStringLiteral("record"),
                                        QStringLiteral("(no record text)"));
                return int(QDialog::Rejected);
            }
            for (const QString& line : view->toPlainText().split(QLatin1Char('\n'))) {
                const qsizetype colon = line.indexOf(QStringLiteral(": "));
                if (colon > 0) {
                    walk.texts.emplace_back(QStringLiteral("record label"), line.left(colon));
                } else if (line.endsWith(QLatin1Char(':'))) {
                    // The heading of the raw bytes, which follow as they came.
                    walk.texts.emplace_back(QStringLiteral("record heading"), line.chopped(1));
                    break;
                }
            }
            return int(QDialog::Rejected);
        };
        w.archivePage->showRecord(0);
        QVERIFY(recordShown);

        // The setting dialog, its connection test answered in a box.
        bool settingsShown = false;
        f.dialogs.runDialog = [&](QDialog& dialog) {
            settingsShown = true;
            collect(dialog, walk.texts);
            if (auto* test = dialog.findChild<QPushButton*>(QStringLiteral("testButton"))) {
                test->click();
            }
            return int(QDialog::Rejected);
        };
        w.Archiwum1Click();
        QVERIFY(settingsShown);
        QVERIFY(!f.dialogs.information.empty() || !f.dialogs.boxes.empty());
        collectBoxes(f.dialogs, walk.texts);
        walk.verify();
    }

    // The print settings dialog from the window, its boxes for a file that is missing, has
    // no section or a wrong value, and the box of a print that cannot start.
    void printDialogs_data() { languages(); }
    void printDialogs() {
        QFETCH(QString, language);
        Walk walk(language);
        WindowFixture f(inLanguage(walk.name, walk.archive()), true, kLanguageFile);
        TfMain& w = *f.window;
        bool shown = false;
        f.dialogs.runDialog = [&](QDialog& dialog) {
            shown = qobject_cast<TablePrintSettingsDialog*>(&dialog) != nullptr;
            collect(dialog, walk.texts);
            return int(QDialog::Rejected);
        };
        w.Ustawieniawydrukutabeli1Click();
        QVERIFY(shown);

        const LanguageTexts languageTexts = readLanguageTexts(kLanguageFile, walk.name);
        const std::string noSection = walk.dir.filePath(QStringLiteral("other.ini")).toStdString();
        std::ofstream(noSection) << "[OTHER]\nA=1\n";
        const std::string badValue = walk.dir.filePath(QStringLiteral("bad.ini")).toStdString();
        std::ofstream(badValue) << "[PRINTSETTINGS]\nMarginTop=nan\n";
        for (const std::string& file :
             {walk.dir.filePath(QStringLiteral("missing/Vorpanel.ini")).toStdString(), noSection,
              badValue}) {
            TablePrintSettingsDialog dialog(TablePrintSettings{}, file, {}, f.dialogs,
                                            languageTexts);
            dialog.loadFromFile();
        }
        QCOMPARE(f.dialogs.boxes.size(), std::size_t{3});

        // A printer that cannot start: a PDF in a folder that is not there.
        f.dialogs.runDialog = [&](QDialog& dialog) {
            auto* print = qobject_cast<QPrintDialog*>(&dialog);
            if (print == nullptr) {
                return int(QDialog::Rejected);
            }
            print->printer()->setOutputFormat(QPrinter::PdfFormat);
            print->printer()->setOutputFileName(walk.dir.filePath(QStringLiteral("no/such/t.pdf")));
            return int(QDialog::Accepted);
        };
        w.AdvOfficePager1->setCurrentWidget(w.AdvOfficePager12);
        w.bPrintClick();
        QCOMPARE(f.dialogs.boxes.size(), std::size_t{4});
        collectBoxes(f.dialogs, walk.texts);
        walk.verify();
    }
    // Qt's own dialogs and buttons speak the section's language too: Qt's translation for
    // the code the section gives (text 599) is installed with the window, follows the
    // language menu and goes with the window.
    void qtDialogsSpeakTheLanguage_data() { languages(); }
    void qtDialogsSpeakTheLanguage() {
        QFETCH(QString, language);
        const std::string name = toCp1250Lossy(language);
        const std::string other = name == "English" ? "Polski" : "English";
        QTemporaryDir dir;
        {
            WindowFixture f(
                inLanguage(name, dir.filePath(QStringLiteral("a.sqlite")).toStdString()), true,
                kLanguageFile);
            QVERIFY(qtSpeaks(readLanguageTexts(kLanguageFile, name).text(599)));
            for (QAction* item : f.window->Jzyk1->actions()) {
                if (toCp1250Lossy(item->text()).find(other) != std::string::npos) {
                    item->trigger();
                }
            }
            QCOMPARE(f.window->LanguageName(), other);
            QVERIFY(qtSpeaks(readLanguageTexts(kLanguageFile, other).text(599)));
        }
        QCOMPARE(cancelText(), QStringLiteral("Cancel"));
    }
};

QTEST_MAIN(LanguageWalkTest)
#include "language_walk_test.moc"
