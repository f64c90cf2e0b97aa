// The main window: connection routine and modes, text capture, FST table, error boxes,
// data files, languages, links and the port dialog, under the offscreen platform.

#include "console_test_support.h"
#include "support/files.h"

#include "console/fst_table_model.h"
#include "console/settings_qt.h"
#include "console/table_columns.h"
#include "console/text_page_view.h"
#include "datafile/datafile.h"
#include "platform/qt/qstring_cp1250.h"
#include "tools/tf_set_port.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <filesystem>
#include <fstream>

using namespace vorpanel;
using namespace vorpanel::test;

namespace {

// Drives TfMain through WindowFixture, which supplies in-memory settings, a RecordingOpener that
// records the device paths it is asked to open, and fake dialogs. The fake dialogs record message
// boxes, opened URLs and file-dialog answers. FormShow runs the connection routine: it reads
// CommPort and FST from the settings, checks a mode radio button, activates the AsIV or AsFST link
// on the port, and reports a failed open in a box that may come after FormShow returns. Incoming
// data is fed by calling the link handlers AsIVData, AsFSTItem, AsIVError and AsFSTError directly.
// refreshDisplay then moves the text page and the table into Memo and the grid model. Further
// tests cover data and plain files, languages read from the language file, links, the port dialog,
// exports and the Qt settings store.
std::string readBytes(const QString& path) {
    return fileBytes(path.toStdString());
}

// Compares the action text exactly, '&' included, and returns null when no language has that name.
QAction* languageAction(TfMain& w, const QString& name) {
    for (QAction* a : w.languageGroup->actions()) {
        if (a->text() == name) {
            return a;
        }
    }
    return nullptr;
}

// The fixed fields decide the expected cells: 0.0456F shows as 0.046, PASSIVE is translated and
// the serial is 4711. Only the test number and records received vary between calls.
TASFSTData fstRecord(int testNumber, int recordsReceived) {
    TASFSTData d;
    d.SerialNumber = 4711;
    d.Protocol.assign("Police");
    d.TestNumber = testNumber;
    d.Result = 0.0456F;
    d.TestTime = p_dt{5, 4, 3, 2, 1, 26};
    d.TestType.assign("PASSIVE");
    d.TestStatus.assign("Sample criteria met");
    d.RecordsReceived = static_cast<uint16_t>(recordsReceived);
    d.TestsTotal = 3;
    return d;
}

} // namespace

class FormMainTest : public QObject {
    Q_OBJECT
private slots:
    // Test mode keeps settings and standard paths away from the user's own, and the C locale fixes
    // number and date formats.
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        QLocale::setDefault(QLocale::c());
    }

    void layoutAtStart() {
        WindowFixture f;
        TfMain& w = *f.window;
        QCOMPARE(w.windowTitle(), QStringLiteral("Vorpanel v4.1"));
        QCOMPARE(w.size(), QSize(698, 544));
        QCOMPARE(w.palette().color(QPalette::Window), QColor(2, 114, 170));
        QVERIFY(w.rbASIV->isChecked());
        QVERIFY(!w.FSTzmianadatyiczasu1->isEnabled());
        QVERIFY(!w.Bezszyfrowania1->menuAction()->isVisible());
        QVERIFY(!w.Stronadomowaproduktu1->isVisible());
        QVERIFY(!w.Omberly1->isVisible());
        QVERIFY(w.ZentorInternational1->isVisible());
        QCOMPARE(w.ComboBox1->currentText(), QStringLiteral("14"));
        QCOMPARE(w.ComboBox1->count(), 9);
        QCOMPARE(w.AdvOfficePager1->currentWidget(), w.AdvOfficePager11);
        QCOMPARE(w.AdvOfficePager1->tabPosition(), QTabWidget::South);
        // Seven columns, and the model shows one row before any record arrives.
        QCOMPARE(w.gridModel->columnCount(), 7);
        QCOMPARE(w.gridModel->rowCount(), 1);
        // The design widths scaled to the table's font and the screen (the rule itself is
        // the table columns test's).
        const ColumnWidths widths = startColumnWidths(w.tableColumns->measures());
        // Widths come from the same rule the window uses, so the test holds on any font or screen.
        for (int c = 0; c < 7; ++c) {
            QCOMPARE(w.Grid->columnWidth(c), widths[std::size_t(c)]);
        }
        QVERIFY(w.Grid->isSortingEnabled());
        QCOMPARE(w.AdvPicture1->width(), 95);
        QCOMPARE(w.Memo->font().pointSize(), 14);
        QVERIFY(w.Memo->font().bold() && w.Memo->font().italic());
        // Every toolbar button has a fixed size and an icon.
        for (QToolButton* b : {w.bOpen, w.bSave, w.bPrint, w.bClear, w.bSetPort}) {
            QCOMPARE(b->size(), QSize(23, 22));
            QVERIFY(!b->icon().isNull());
        }
    }

    void noSettingsConnectsAsivOnPortOne() {
        WindowFixture f;
        TfMain& w = *f.window;
        // Without stored settings the language is Polski and the mode is ASIV.
        QCOMPARE(QString::fromStdString(w.LanguageName()), QStringLiteral("Polski"));
        QVERIFY(languageAction(w, QStringLiteral("Polski"))->isChecked());
        w.FormShow();
        QVERIFY(w.rbASIV->isChecked());
        QVERIFY(w.AsIV().GetActive());
        QVERIFY(!w.AsFST().GetActive());
        // Port numbers start at 1, and port N is opened as /dev/ttyS followed by N minus 1, here
        // /dev/ttyS0.
        QCOMPARE(w.AsIV().PortSzeregowy, 1U);
        QVERIFY(!w.FSTzmianadatyiczasu1->isEnabled());
        // The mode is stored only by a mode switch.
        QCOMPARE(readSetting(f.settings, "FST"), std::string());
        // The failed open is reported after FormShow returns, so the box is awaited.
        QTRY_COMPARE(f.dialogs.boxes.size(), std::size_t{1});
        QCOMPARE(f.opener.opened(), std::vector<std::string>{"/dev/ttyS0"});
    }

    // FST 1 chooses FST_MEM and starts the AsFST link. FST 2 chooses FST_TEST, which keeps the
    // AsIV link but enables the clock item. Any other value falls back to ASIV.
    void storedPortAndMode_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("fst");
        QTest::addColumn<bool>("clock");
        QTest::newRow("FST 0") << "0"
                               << "rbASIV" << false << false;
        QTest::newRow("FST 1") << "1"
                               << "rbFST_MEM" << true << true;
        QTest::newRow("FST 2") << "2"
                               << "rbFST_TEST" << false << true;
        QTest::newRow("FST 7") << "7"
                               << "rbASIV" << false << false;
        QTest::newRow("FST empty") << ""
                                   << "rbASIV" << false << false;
        QTest::newRow("FST x") << "x"
                               << "rbASIV" << false << false;
    }
    void storedPortAndMode() {
        QFETCH(QString, mode);
        QFETCH(QString, button);
        QFETCH(bool, fst);
        QFETCH(bool, clock);
        // CommPort holds the port index from 0: a stored 3 gives port 4, COM4, opened as
        // /dev/ttyS3.
        WindowFixture f([&](MemorySettingsStore& s) {
            s.write("CommPort", "3");
            s.write("FST", mode.toStdString());
        });
        TfMain& w = *f.window;
        w.FormShow();
        QVERIFY(w.findChild<QRadioButton*>(button)->isChecked());
        QCOMPARE(w.AsFST().GetActive(), fst);
        // In every row exactly one of the two links is active.
        QCOMPARE(w.AsIV().GetActive(), !fst);
        QCOMPARE(w.AsIV().PortSzeregowy, 4U);
        QCOMPARE(w.AsFST().PortSzeregowy, 4U);
        QCOMPARE(w.FSTzmianadatyiczasu1->isEnabled(), clock);
        QTRY_COMPARE(f.dialogs.boxes.size(), std::size_t{1});
        QCOMPARE(f.opener.opened(), std::vector<std::string>{"/dev/ttyS3"});
        QVERIFY(f.dialogs.boxes[0].text.startsWith(
            QStringLiteral("Nie mo\u017Cna otworzy\u0107 portu COM4\n/dev/ttyS3: No such file")));
        // The box is owned by the window and carries the error caption.
        QVERIFY(f.dialogs.boxes[0].owned);
        QCOMPARE(f.dialogs.boxes[0].caption, QStringLiteral("B\u0142\u0105d"));
    }

    void permissionErrorNamesTheGroup() {
        // The opener fails with a permission error instead of a missing device.
        WindowFixture f({}, true, {}, [](RecordingOpener& o) {
            o.kind = OpenFailureKind::Permission;
            o.errnoValue = 13;
            o.description = "Permission denied";
        });
        f.window->FormShow();
        QTRY_COMPARE(f.dialogs.boxes.size(), std::size_t{1});
        const QString text = f.dialogs.boxes[0].text;
        QVERIFY2(text.startsWith(QStringLiteral(
                     "Nie mo\u017Cna otworzy\u0107 portu COM1\n/dev/ttyS0: Permission denied\n")),
                 qPrintable(text));
        // The text adds a hint naming the dialout group.
        QVERIFY(text.contains(QStringLiteral("dialout")));
        // After the failure the link ends inactive, and the status says the port is closed.
        QTRY_VERIFY(!f.window->AsIV().GetActive());
        QVERIFY(!f.window->linkConnected());
        QVERIFY(f.window->statusText().contains(QStringLiteral("Port zamkni\u0119ty")));
    }

    void badCommPortKeepsModeAndPort() {
        WindowFixture f([](MemorySettingsStore& s) {
            s.write("CommPort", "3");
            s.write("FST", "1");
        });
        TfMain& w = *f.window;
        w.FormShow();
        QTRY_COMPARE(f.dialogs.boxes.size(), std::size_t{1});
        QTRY_VERIFY(!w.AsFST().GetActive());
        // An unparsable CommPort makes the routine apply neither value. The mode stays FST_MEM
        // even though FST now says 2, and the port stays 4.
        f.settings.write("CommPort", "x");
        f.settings.write("FST", "2");
        w.FormShow();
        QVERIFY(w.rbFST_MEM->isChecked());
        QVERIFY(w.AsFST().GetActive());
        QCOMPARE(w.AsFST().PortSzeregowy, 4U);
        // It still reconnects and reports the failed open again.
        QTRY_COMPARE(f.dialogs.boxes.size(), std::size_t{2});
    }

    // Stored values the connection routine must survive: too large for a port number, below
    // the first port, not a number.
    void unusualCommPort_data() {
        QTest::addColumn<QString>("commPort");
        QTest::addColumn<bool>("applied"); // mode and port taken from the settings
        QTest::addColumn<uint>("port");
        // Refused like text: the previous mode and port 4 stay.
        QTest::newRow("2147483647") << "2147483647" << false << 4U;
        // -1 is accepted and gives port 0, shown as COM0 with no minus sign anywhere in the text.
        QTest::newRow("-1") << "-1" << true << 0U;
        QTest::newRow("abc") << "abc" << false << 4U;
    }
    void unusualCommPort() {
        QFETCH(QString, commPort);
        QFETCH(bool, applied);
        QFETCH(uint, port);
        WindowFixture f([](MemorySettingsStore& s) {
            s.write("CommPort", "3");
            s.write("FST", "1");
        });
        TfMain& w = *f.window;
        w.FormShow();
        QTRY_COMPARE(f.dialogs.boxes.size(), std::size_t{1});
        QTRY_VERIFY(!w.AsFST().GetActive());
        f.settings.write("CommPort", commPort.toStdString());
        f.settings.write("FST", "2");
        w.FormShow();
        // Accepted values take the mode FST_TEST from the settings; refused ones keep FST_MEM.
        QCOMPARE(w.rbFST_TEST->isChecked(), applied);
        QCOMPARE(w.rbFST_MEM->isChecked(), !applied);
        QCOMPARE(w.AsIV().PortSzeregowy, port);
        QCOMPARE(w.AsFST().PortSzeregowy, port);
        QTRY_COMPARE(f.dialogs.boxes.size(), std::size_t{2});
        const QString text = f.dialogs.boxes[1].text;
        QVERIFY2(
            text.startsWith(QStringLiteral("Nie mo\u017Cna otworzy\u0107 portu COM%1").arg(port)),
            qPrintable(text));
        QVERIFY2(!text.contains(QLatin1Char('-')), qPrintable(text));
    }

    void modeSwitchReconnectsWithoutClearing() {
        // CommPort 1 gives port 2.
        WindowFixture f([](MemorySettingsStore& s) { s.write("CommPort", "1"); });
        TfMain& w = *f.window;
        w.FormShow();
        QTRY_COMPARE(f.dialogs.boxes.size(), std::size_t{1});
        w.textPage().appendRaw("kept\r\n");
        // A mode switch stores the mode at once and reconnects without clearing the text page.
        w.rbFST_TEST->click();
        QCOMPARE(readSetting(f.settings, "FST"), std::string("2"));
        QVERIFY(w.FSTzmianadatyiczasu1->isEnabled());
        QVERIFY(w.AsIV().GetActive());
        QCOMPARE(w.AsIV().PortSzeregowy, 2U);
        QCOMPARE(w.textPage().text(), std::string("kept\r\n"));
        QTRY_COMPARE(f.dialogs.boxes.size(), std::size_t{2});
        // Two connects so far, so two opens.
        QCOMPARE(f.opener.opened().size(), std::size_t{2});
        w.rbASIV->click();
        QCOMPARE(readSetting(f.settings, "FST"), std::string("0"));
        QVERIFY(!w.FSTzmianadatyiczasu1->isEnabled());
    }

    void failedModeWriteShowsErrorAndDoesNotReconnect() {
        WindowFixture f([](MemorySettingsStore& s) { s.write("CommPort", "0"); });
        TfMain& w = *f.window;
        // Every settings write fails from here on.
        f.settings.setFailWrites(true);
        w.rbFST_MEM->click();
        // The box for the failed FST write comes at once, with no wait, and neither link is
        // started.
        QCOMPARE(f.dialogs.boxes.size(), std::size_t{1});
        QVERIFY(f.dialogs.boxes[0].text.contains(QStringLiteral("FST")));
        QVERIFY(!w.AsFST().GetActive());
        QVERIFY(!w.AsIV().GetActive());
    }

    void nonStringLanguageFailsConstruction() {
        bool threw = false;
        try {
            // The SettingsError from reading the language escapes the window constructor and so
            // the fixture.
            WindowFixture f([](MemorySettingsStore& s) { s.setNonString("Jezyk"); });
        } catch (const SettingsError&) {
            threw = true;
        }
        QVERIFY(threw);
    }

    void nonStringPortEndsOnlyTheGuardedBlock() {
        WindowFixture f([](MemorySettingsStore& s) { s.setNonString("CommPort"); });
        f.window->FormShow();
        // The failed CommPort read is caught inside FormShow, which still connects ASIV on port 1,
        // as with no settings.
        QVERIFY(f.window->AsIV().GetActive());
        QCOMPARE(f.window->AsIV().PortSzeregowy, 1U);
    }

    void clearLeavesTwoRows() {
        WindowFixture f;
        TfMain& w = *f.window;
        for (int i = 1; i <= 3; ++i) {
            TASFSTData d = fstRecord(i, i);
            w.AsFSTItem(&w.AsFST(), &d);
        }
        w.refreshDisplay();
        // table() keeps one row more than the grid model shows. Its records start at row 1, and
        // cells are addressed column first.
        QCOMPARE(w.table().rowCount(), std::size_t{4});
        QCOMPARE(w.gridModel->rowCount(), 3);
        w.bClear->click();
        // Clearing keeps two empty table rows and one grid row, and empties the page.
        QCOMPARE(w.table().rowCount(), std::size_t{2});
        QCOMPARE(w.table().cell(0, 1), std::string());
        QCOMPARE(w.gridModel->rowCount(), 1);
        QCOMPARE(w.textPage().text(), std::string());
        TASFSTData d = fstRecord(9, 2);
        w.AsFSTItem(&w.AsFST(), &d);
        w.refreshDisplay();
        // The next record fills the empty row 1 instead of adding a row.
        QCOMPARE(w.table().rowCount(), std::size_t{2});
        // Column 2 of grid row 0 holds that record's test number.
        QCOMPARE(w.gridModel->data(w.gridModel->index(0, 2)).toString(), QStringLiteral("9"));
    }

    void fstRowsAndTranslations() {
        WindowFixture f;
        TfMain& w = *f.window;
        TASFSTData first = fstRecord(1, 1);
        w.AsFSTItem(&w.AsFST(), &first);
        TASFSTData second = fstRecord(2, 2);
        second.TestTime = p_dt{}; // no date: an empty cell, the download goes on
        second.TestType.clear();
        second.TestStatus.assign("OPERATOR ABORT");
        // ResultText replaces the number in the result column. The cell holds it without its outer
        // spaces, with its bytes read as cp1250.
        second.ResultText.assign(" Negativn\xC3\xAD ");
        w.AsFSTItem(&w.AsFST(), &second);
        TASFSTData third = fstRecord(3, 3);
        third.TestTime = p_dt{0, 0, 0, 31, 2, 26}; // impossible: the numbers as text
        w.AsFSTItem(&w.AsFST(), &third);
        w.refreshDisplay();
        QCOMPARE(w.gridModel->rowCount(), 3);
        auto cell = [&](int row, int column) {
            return w.gridModel->data(w.gridModel->index(row, column)).toString();
        };
        QCOMPARE(cell(0, 0), QStringLiteral("4711"));
        QCOMPARE(cell(0, 1), QStringLiteral("Police"));
        QCOMPARE(cell(0, 3), QStringLiteral("0.046"));
        QCOMPARE(cell(0, 5), QStringLiteral("Pasywny"));
        // The grid keeps the status as received, while the test type is translated.
        QCOMPARE(cell(0, 6), QStringLiteral("Sample criteria met"));
        QVERIFY(cell(0, 4).contains(QStringLiteral("26")));
        QCOMPARE(cell(1, 3), QStringLiteral("Negativn\u00ED\u00AD"));
        QCOMPARE(cell(1, 4), QString());
        QCOMPARE(cell(1, 6), QStringLiteral("OPERATOR ABORT"));
        QCOMPARE(cell(2, 4), QStringLiteral("31/02/26 00:00:00"));
        const QString text = fromCp1250(w.textPage().text());
        QVERIFY(text.startsWith(
            QStringLiteral("------------------\r\nNumer seryjny: 4711\r\nProtok\u00F3\u0142: "
                           "Police\r\n\r\n\r\nNumer testu: 1\r\nWynik: 0.046\r\n")));
        // On the page the status is translated, and OPERATOR ABORT gets its own text too.
        QVERIFY(text.contains(QStringLiteral("Status testu: Spe\u0142niono kryteria\r\n")));
        QVERIFY(text.contains(QStringLiteral("Status testu: Przerwane przez operatora\r\n")));
        // The separator line opens the page once, not once per record.
        QCOMPARE(text.count(QStringLiteral("------------------")), 1);
        QCOMPARE(w.gridModel->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Wynik"));
    }

    void midnightHasNoTime() {
        WindowFixture f;
        TfMain& w = *f.window;
        TASFSTData d = fstRecord(1, 1);
        // A date with zero time, so the cell shows only the date in the locale's short format,
        // with year 91 read as 1991.
        d.TestTime = p_dt{0, 0, 0, 2, 1, 91};
        w.AsFSTItem(&w.AsFST(), &d);
        // Column 4 of row 1 is the first record's date.
        const QString date = fromCp1250(w.table().cell(4, 1));
        QCOMPARE(date, QLocale().toString(QDate(1991, 1, 2), QLocale::ShortFormat));
    }

    void asivAppendsUnchanged() {
        WindowFixture f;
        TfMain& w = *f.window;
        // ASIV chunks are appended unchanged, bare LF included.
        w.AsIVData(&w.AsIV(), "AB");
        w.AsIVData(&w.AsIV(), "C\r\n");
        w.AsIVData(&w.AsIV(), "x\ny");
        QCOMPARE(w.textPage().text(), std::string("ABC\r\nx\ny"));
        w.refreshDisplay();
        // A bare LF also breaks a line, so the page shows three lines.
        QCOMPARE(w.Memo->shownLineCount(), 3);
    }

    void fstTestConvertsLineFeedsAndCutsAtNul() {
        WindowFixture f;
        TfMain& w = *f.window;
        // FST_TEST turns each LF into CR LF.
        w.rbFST_TEST->setChecked(true);
        w.AsIVData(&w.AsIV(), "A\n");
        const char chunk[] = "B\0C\n";
        // Passed as a C string, the chunk stops at the NUL, so C and its LF never arrive.
        w.AsIVData(&w.AsIV(), chunk);
        QCOMPARE(w.textPage().text(), std::string("A\r\nB"));
    }

    // "FST - Test" printouts with CR LF in them (shown as CR CR LF) and CRs at the end of a
    // chunk: the page text does not depend on where the chunks were cut, and the page shows
    // and prints the same lines.
    void fstTestCrCrLf_data() {
        QTest::addColumn<QStringList>("chunks");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        const QStringList ab{QStringLiteral("a"), QStringLiteral("b")};
        // Each LF becomes CR LF even after a CR, so CR LF turns into CR CR LF wherever the chunks
        // were cut.
        QTest::newRow("a CR LF b") << QStringList{"a\r\nb"} << "a\r\r\nb" << ab;
        QTest::newRow("a CR | LF b") << QStringList{"a\r", "\nb"} << "a\r\r\nb" << ab;
        QTest::newRow("a | CR | LF | b") << QStringList{"a", "\r", "\n", "b"} << "a\r\r\nb" << ab;
        // A trailing CR stays in the text and ends the line.
        QTest::newRow("a CR") << QStringList{"a\r"} << "a\r" << QStringList{"a"};
        QTest::newRow("CR LF") << QStringList{"\r\n"} << "\r\r\n" << QStringList{""};
        QTest::newRow("CR | LF") << QStringList{"\r", "\n"} << "\r\r\n" << QStringList{""};
        // The first LF becomes CR LF and the second, after its CR, becomes CR CR LF, giving three
        // lines: a, empty and b.
        QTest::newRow("a LF | CR LF b")
            << QStringList{"a\n", "\r\nb"} << "a\r\n\r\r\nb" << QStringList{"a", "", "b"};
    }
    void fstTestCrCrLf() {
        QFETCH(QStringList, chunks);
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        WindowFixture f;
        TfMain& w = *f.window;
        w.rbFST_TEST->setChecked(true);
        for (const QString& chunk : chunks) {
            const std::string bytes = chunk.toStdString();
            w.AsIVData(&w.AsIV(), bytes.c_str());
        }
        QCOMPARE(QString::fromStdString(w.textPage().text()), text);
        QStringList printed;
        // These are the printed lines; they must split the text the same way line() does on the
        // page.
        for (const std::string& line : w.textPageLines()) {
            printed << QString::fromStdString(line);
        }
        QCOMPARE(printed, lines);
        QStringList shown;
        for (std::size_t i = 0; i < std::size_t(lines.size()); ++i) {
            shown << QString::fromStdString(std::string(w.textPage().line(i)));
        }
        QCOMPARE(shown, lines);
    }

    void slovakRelabelling() {
        WindowFixture f([](MemorySettingsStore& s) { s.write("Jezyk", "Slovensky"); });
        TfMain& w = *f.window;
        w.rbFST_TEST->setChecked(true);
        w.textPage().setText("Czas z pliku\r\n");
        // Relabelling works on words cut across chunks and also reaches text already on the page,
        // while test ilosciowy stays as it is.
        w.AsIVData(&w.AsIV(), "Data 01/02/26\nKONTROLA CZY");
        w.AsIVData(&w.AsIV(), "STOSCI\ntest ilosciowy\n");
        QCOMPARE(fromCp1250(w.textPage().text()),
                 QStringLiteral("\u010Cas z pliku\r\nD\u00E1tum 01/02/26\r\nKONTROLA "
                                "\u010CISTOTY\r\ntest ilosciowy\r\n"));
        // In "ASIV" nothing is replaced.
        w.rbASIV->setChecked(true);
        w.AsIVData(&w.AsIV(), "Data\n");
        // ASIV also keeps the bare LF.
        QVERIFY(w.textPage().text().ends_with("Data\n"));
    }

    void errorBoxes() {
        WindowFixture f;
        TfMain& w = *f.window;
        // The AsIV error shows the port-open message for COM3; its text argument does not appear.
        w.AsIVError(&w.AsIV(), "ignored", 100, 3);
        // The AsFST error text is shown as given, converted from cp1250, under the error caption.
        w.AsFSTError(&w.AsFST(),
                     "Parser: 30 b\xB3\xB9"
                     "d",
                     30, 12);
        QCOMPARE(f.dialogs.boxes.size(), std::size_t{2});
        QCOMPARE(f.dialogs.boxes[0].text,
                 QStringLiteral("Nie mo\u017Cna otworzy\u0107 portu COM3"));
        QCOMPARE(f.dialogs.boxes[1].text, QStringLiteral("Parser: 30 b\u0142\u0105d"));
        QCOMPARE(f.dialogs.boxes[1].caption, QStringLiteral("B\u0142\u0105d"));
    }

    void oneBoxAtATime() {
        WindowFixture f;
        TfMain& w = *f.window;
        int nested = 0;
        // onBox runs while a box is open, and the error raised there gets no box of its own.
        f.dialogs.onBox = [&] {
            if (nested++ == 0) {
                w.AsIVError(&w.AsIV(), "again", 0, 0); // arrives while the box is open
            }
        };
        w.AsIVError(&w.AsIV(), "first", 0, 0);
        QCOMPARE(f.dialogs.boxes.size(), std::size_t{1});
        // Once the first box is closed, a new error shows a box again.
        w.AsIVError(&w.AsIV(), "later", 0, 0);
        QCOMPARE(f.dialogs.boxes.size(), std::size_t{2});
    }

    void fontSize() {
        WindowFixture f;
        TfMain& w = *f.window;
        const QFont gridFont = w.Grid->font();
        // The size list changes only the text page font.
        w.ComboBox1->setCurrentText(QStringLiteral("20"));
        QCOMPARE(w.Memo->font().pointSize(), 20);
        QCOMPARE(w.Grid->font(), gridFont);
    }

    void typingChangesNothing() {
        WindowFixture f;
        TfMain& w = *f.window;
        w.textPage().setText("abc");
        w.show();
        w.Memo->setFocus();
        // The page is read-only: typed keys, Backspace, and Ctrl+A with Delete all leave its text
        // unchanged.
        QTest::keyClicks(w.Memo, QStringLiteral("xyz"));
        QTest::keyClick(w.Memo, Qt::Key_Backspace);
        QTest::keyClick(w.Memo, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(w.Memo, Qt::Key_Delete);
        QCOMPARE(w.textPage().text(), std::string("abc"));
    }

    void webLinks() {
        WindowFixture f(
            [](MemorySettingsStore& s) { s.write("Links/Maker", "https://maker.test/"); });
        TfMain& w = *f.window;
        w.ZentorInternational1->trigger();
        QTest::mouseClick(w.AdvPicture1, Qt::LeftButton);
        w.Omberly1Click();
        w.Stronadomowaproduktu1Click();
        // The menu item and the picture open the same default link; the link from the fourth call
        // is not checked.
        QCOMPARE(f.dialogs.urls.size(), std::size_t{4});
        QCOMPARE(f.dialogs.urls[0].host(), QStringLiteral("www.example.com"));
        QCOMPARE(f.dialogs.urls[0], f.dialogs.urls[1]);
        QCOMPARE(f.dialogs.urls[2], QUrl(QStringLiteral("https://maker.test/")));
        // Czech gives the picture another link on the same site, and Slovak gives the default
        // again.
        languageAction(w, QStringLiteral("\u010Cesky"))->trigger();
        w.AdvPicture1Click();
        QVERIFY(f.dialogs.urls.back() != f.dialogs.urls[0]);
        QVERIFY(f.dialogs.urls.back().toString().contains(QStringLiteral("example.com")));
        languageAction(w, QStringLiteral("Slovensky"))->trigger();
        w.AdvPicture1Click();
        QCOMPARE(f.dialogs.urls.back(), f.dialogs.urls[0]);
    }

    void languagesAtRunTime() {
        WindowFixture f;
        TfMain& w = *f.window;
        // The fixture's language file holds three sections.
        QCOMPARE(w.languageGroup->actions().size(), 3);
        QCOMPARE(w.Wyczy1->text(), QStringLiteral("Wyczy\u015B\u0107"));
        QCOMPARE(w.bClear->toolTip(), QStringLiteral("Wyczy\u015B\u0107"));
        QAction* czech = languageAction(w, QStringLiteral("\u010Cesky"));
        czech->trigger();
        QVERIFY(czech->isChecked());
        QVERIFY(!languageAction(w, QStringLiteral("Polski"))->isChecked());
        // The language is stored under Jezyk as its cp1250 name.
        QCOMPARE(readSetting(f.settings, "Jezyk"), std::string("\xC8"
                                                               "esky"));
        QCOMPARE(w.Wyczy1->text(), QStringLiteral("Vymazat"));
        QCOMPARE(w.Wyczy2->text(), QStringLiteral("Vymazat"));
        QCOMPARE(w.bClear->toolTip(), QStringLiteral("Vymazat"));
        QCOMPARE(w.Plik1->title(), QStringLiteral("Soubor"));
        QCOMPARE(w.Edycja1->title(), QString()); // missing numbers become empty
        QCOMPARE(w.gridModel->headerData(2, Qt::Horizontal).toString(),
                 QStringLiteral("\u010C\u00EDslo testu"));
        QCOMPARE(w.rbASIV->text(), QStringLiteral("ASIV"));
        // The error caption follows the language too.
        QCOMPARE(QString::fromStdString(w.TextSlots().ErrorCaption), QStringLiteral("Chyba"));
        // New records take the new headers and words; rows already there keep theirs.
        TASFSTData d = fstRecord(5, 2);
        w.AsFSTItem(&w.AsFST(), &d);
        QVERIFY(
            fromCp1250(w.textPage().text()).contains(QStringLiteral("\u010C\u00EDslo testu: 5")));
        // The new record's test type uses the Czech word.
        QCOMPARE(fromCp1250(w.table().cell(5, 1)), QStringLiteral("Pasivn\u00ED"));
    }

    void ampersandInSectionName() {
        QTemporaryDir dir;
        const std::string file = dir.filePath(QStringLiteral("lang.ini")).toStdString();
        // A language file whose second section name contains an ampersand.
        std::ofstream(file, std::ios::binary)
            << "[Polski]\n10=Wyczy\x9C\xE6\n[Eng&lish]\n10=Clear\n";
        WindowFixture f({}, true, file);
        TfMain& w = *f.window;
        // The action carries the raw section name, ampersand included.
        QAction* english = languageAction(w, QStringLiteral("Eng&lish"));
        QVERIFY(english != nullptr);
        english->trigger();
        QVERIFY(english->isChecked());
        // The stored name drops the ampersand, and that name finds no section, so the texts go
        // empty.
        QCOMPARE(readSetting(f.settings, "Jezyk"), std::string("English"));
        QCOMPARE(w.Wyczy1->text(), QString()); // "English" is no section of the file
    }

    void sortingByColumnHeader() {
        WindowFixture f;
        TfMain& w = *f.window;
        for (int number : {10, 9, 100}) {
            TASFSTData d = fstRecord(number, 2);
            w.AsFSTItem(&w.AsFST(), &d);
        }
        w.refreshDisplay();
        w.Grid->sortByColumn(2, Qt::AscendingOrder);
        auto cell = [&](int row) {
            return w.gridModel->data(w.gridModel->index(row, 2)).toString();
        };
        // Sorting is numeric: 9, then 10, then 100, where text order would put 10 first.
        QCOMPARE(cell(0), QStringLiteral("9"));
        QCOMPARE(cell(1), QStringLiteral("10"));
        QCOMPARE(cell(2), QStringLiteral("100"));
        w.Grid->sortByColumn(2, Qt::DescendingOrder);
        QCOMPARE(cell(0), QStringLiteral("100"));
        // Sorting also reorders the table behind the model, so row 1 of table() now holds 100.
        QCOMPARE(w.table().cell(2, 1), std::string("100"));
    }

    void longPageShowsItsEnd() {
        WindowFixture f;
        TfMain& w = *f.window;
        w.resize(698, 544);
        w.show();
        std::string page;
        // 500000 lines plus the arriving last line make 500001.
        for (int i = 0; i < 500000; ++i) {
            page += "line " + std::to_string(i) + "\r\n";
        }
        w.textPage().setText(page);
        w.AsIVData(&w.AsIV(), "last");
        w.refreshDisplay();
        QCOMPARE(w.Memo->shownLineCount(), 500001);
        // The view ends at the last line, so arriving text scrolls to the end even on a long page.
        QCOMPARE(w.Memo->firstVisibleLine() + w.Memo->visibleLineCount(), 500001);
        QCOMPARE(w.textPage().line(500000), std::string_view("last"));
    }

    void storedLanguageMissingFromFile() {
        // A stored language missing from the file checks no menu item and leaves all texts empty.
        WindowFixture f([](MemorySettingsStore& s) { s.write("Jezyk", "Deutsch"); });
        TfMain& w = *f.window;
        for (QAction* a : w.languageGroup->actions()) {
            QVERIFY(!a->isChecked());
        }
        QCOMPARE(w.Wyczy1->text(), QString());
        QCOMPARE(w.TextSlots().ErrorCaption, std::string());
    }

    void dataFilesThroughTheWindow() {
        WindowFixture f;
        TfMain& w = *f.window;
        const QString path = f.dir.filePath(QStringLiteral("page.zdf"));
        // A cp1250 byte in the text means the round trip must keep the bytes exactly.
        const std::string text = "Numer testu: 1\r\nWynik: 0.046 \xB3\r\n";
        w.textPage().setText(text);
        f.dialogs.fileNames = {path};
        w.bSave->click();
        // The save dialog offers the zdf filter and suffix.
        QCOMPARE(f.dialogs.lastSuffix, QStringLiteral("zdf"));
        QVERIFY(f.dialogs.lastFilter.contains(QStringLiteral("*.zdf")));
        QVERIFY(QFile::exists(path));
        // Clearing before opening shows that the text comes from the file.
        w.Wyczy1Click();
        f.dialogs.fileNames = {path};
        w.bOpen->click();
        QCOMPARE(w.textPage().text(), text);
        QVERIFY(f.dialogs.boxes.empty());

        // Cancelled dialogs change nothing.
        w.bOpenClick();
        w.bSaveClick();
        QCOMPARE(w.textPage().text(), text);

        // A changed file: one box without owner, and an empty page.
        std::string bytes = readBytes(path);
        // Flipping the lowest bit of the third byte from the end must make the file fail its
        // check.
        bytes[bytes.size() - 3] = static_cast<char>(bytes[bytes.size() - 3] ^ 0x01);
        std::ofstream(path.toStdString(), std::ios::binary) << bytes;
        f.dialogs.fileNames = {path};
        w.Otwrz2->trigger();
        QCOMPARE(w.textPage().text(), std::string());
        QCOMPARE(f.dialogs.boxes.size(), std::size_t{1});
        QVERIFY(!f.dialogs.boxes[0].owned);
        QCOMPARE(
            f.dialogs.boxes[0].text,
            QStringLiteral("Nieprawid\u0142owy format pliku, lub plik zosta\u0142 zmieniony!"));

        // A missing file: the same box.
        w.textPage().setText("x");
        f.dialogs.fileNames = {f.dir.filePath(QStringLiteral("missing.zdf"))};
        w.bOpenClick();
        QCOMPARE(w.textPage().text(), std::string());
        QCOMPARE(f.dialogs.boxes.size(), std::size_t{2});
    }

    void dataFileUnderAnotherKeyIsRefused() {
        // A file of the default key, opened by a window whose DataFileKey is another.
        WindowFixture f([](MemorySettingsStore& s) { s.write("DataFileKey", "another key"); });
        TfMain& w = *f.window;
        const QString path = f.dir.filePath(QStringLiteral("default.zdf"));
        // The file is encoded under the default key directly, not by the window.
        std::ofstream(path.toStdString(), std::ios::binary)
            << encodeDataFile("Wynik: 0.046\r\n", kDefaultDataFileKey);
        w.textPage().setText("x");
        f.dialogs.fileNames = {path};
        w.bOpenClick();
        QCOMPARE(w.textPage().text(), std::string());
        QCOMPARE(f.dialogs.boxes.size(), std::size_t{1});
        QCOMPARE(
            f.dialogs.boxes[0].text,
            QStringLiteral("Nieprawid\u0142owy format pliku, lub plik zosta\u0142 zmieniony!"));

        // What this window saves opens in it again.
        w.textPage().setText("Wynik: 0.046\r\n");
        f.dialogs.fileNames = {path};
        // Saving replaces the file with one under the window's own key, which then opens with no
        // new box.
        w.bSaveClick();
        w.Wyczy1Click();
        f.dialogs.fileNames = {path};
        w.bOpenClick();
        QCOMPARE(w.textPage().text(), std::string("Wynik: 0.046\r\n"));
        QCOMPARE(f.dialogs.boxes.size(), std::size_t{1});
    }

    void plainFiles() {
        WindowFixture f;
        TfMain& w = *f.window;
        const QString path = f.dir.filePath(QStringLiteral("plain.txt"));
        w.textPage().setText("a\r\nb");
        f.dialogs.fileNames = {path};
        // Plain text is saved byte for byte.
        w.Zapisz3->trigger();
        QCOMPARE(readBytes(path), std::string("a\r\nb"));
        std::ofstream(path.toStdString(), std::ios::binary) << "x\ny\rz";
        f.dialogs.fileNames = {path};
        w.Otworz1->trigger();
        // Opening plain text turns a lone LF or CR into CR LF.
        QCOMPARE(w.textPage().text(), std::string("x\r\ny\r\nz"));
    }

    void saveFailureShowsAnError() {
        WindowFixture f;
        TfMain& w = *f.window;
        // The folders do not exist, so the save fails with one box.
        f.dialogs.fileNames = {f.dir.filePath(QStringLiteral("no/such/folder/page.zdf"))};
        w.bSave->click();
        QCOMPARE(f.dialogs.boxes.size(), std::size_t{1});
    }

    void portDialogStoresAndReconnects() {
        WindowFixture f;
        TfMain& w = *f.window;
        // runDialog stands in for showing the dialog and returns its result.
        f.dialogs.runDialog = [](QDialog& dialog) {
            auto& port = dynamic_cast<TfSetPort&>(dialog);
            // With no CommPort stored, the dialog must start with nothing chosen and OK disabled.
            if (port.cBox->currentIndex() != -1 || port.bOK->isEnabled()) {
                return int(QDialog::Rejected);
            }
            port.cBox->setCurrentIndex(2);
            // setCurrentIndex does not emit activated, so the choice is signalled by hand; that
            // signal is what enables OK.
            emit port.cBox->activated(2);
            if (!port.bOK->isEnabled()) {
                return int(QDialog::Rejected);
            }
            port.bOK->click();
            return port.result();
        };
        w.bSetPort->click();
        // Index 2 is stored as CommPort 2 and gives port 3, opened as /dev/ttyS2.
        QCOMPARE(readSetting(f.settings, "CommPort"), std::string("2"));
        QVERIFY(w.AsIV().GetActive());
        QCOMPARE(w.AsIV().PortSzeregowy, 3U);
        QTRY_COMPARE(f.opener.opened().size(), std::size_t{1});
        QCOMPARE(f.opener.opened()[0], std::string("/dev/ttyS2"));

        // Cancelled: nothing stored, the link stays.
        QTRY_VERIFY(!w.AsIV().GetActive());
        f.dialogs.runDialog = [](QDialog& dialog) {
            auto& port = dynamic_cast<TfSetPort&>(dialog);
            // The dialog must preselect the stored index 2.
            if (port.cBox->currentIndex() != 2) {
                return int(QDialog::Accepted); // would be a wrong preselection
            }
            port.cBox->setCurrentIndex(5);
            emit port.cBox->activated(5);
            // Cancelling after a new choice stores nothing and starts no link.
            port.bAnuluj->click();
            return port.result();
        };
        w.Port1->trigger();
        QCOMPARE(readSetting(f.settings, "CommPort"), std::string("2"));
        QVERIFY(!w.AsIV().GetActive());
    }

    void boundDeviceIsOpened() {
        // Ports/COM5 binds port 5, CommPort 4, to a device path that is opened instead of
        // /dev/ttyS4.
        WindowFixture f([](MemorySettingsStore& s) {
            s.write("CommPort", "4");
            s.write("Ports/COM5", "/dev/serial/by-id/usb-test-adapter");
        });
        f.window->FormShow();
        QTRY_COMPARE(f.opener.opened().size(), std::size_t{1});
        QCOMPARE(f.opener.opened()[0], std::string("/dev/serial/by-id/usb-test-adapter"));
        // The status names both the port and the device.
        QVERIFY(f.window->statusText().contains(QStringLiteral("COM5")));
        QVERIFY(f.window->statusText().contains(QStringLiteral("usb-test-adapter")));
    }

    void exportsAndPrintAreWired() {
        WindowFixture f;
        TfMain& w = *f.window;
        TASFSTData d = fstRecord(1, 1);
        w.AsFSTItem(&w.AsFST(), &d);
        const QString csv = f.dir.filePath(QStringLiteral("table.csv"));
        // The queued name answers the CSV export's save dialog.
        f.dialogs.fileNames = {csv};
        w.EksportujdoCSV1->trigger();
        const std::string bytes = readBytes(csv);
        // The record appears as a CSV row after the header.
        QVERIFY(bytes.starts_with("Numer seryjny,Protok\xF3\xB3,Numer testu,"));
        QVERIFY(bytes.find("4711,Police,1,0.046,") != std::string::npos);
        const QString xlsx = f.dir.filePath(QStringLiteral("table.xlsx"));
        f.dialogs.fileNames = {xlsx};
        w.ZapiszdoXLS1->trigger();
        QVERIFY(QFile::exists(xlsx));
        // Print and print settings go through the seam: cancelled, nothing happens.
        int dialogs = 0;
        // Every dialog is counted and rejected.
        f.dialogs.runDialog = [&](QDialog&) {
            ++dialogs;
            return int(QDialog::Rejected);
        };
        w.Drukuj1->trigger();
        w.AdvOfficePager1->setCurrentWidget(w.AdvOfficePager12);
        w.bPrint->click();
        w.Ustawieniawydrukutabeli1->trigger();
        // Print, the print button on the table page and the table print settings each run one
        // dialog.
        QCOMPARE(dialogs, 3);
        QVERIFY(f.dialogs.boxes.empty());
    }

    void qtSettingsStore() {
        // QtSettingsStore works on real QSettings, and test mode keeps it away from the user's
        // settings.
        QtSettingsStore store;
        // A missing key reads as no value, not as an empty string.
        QCOMPARE(store.read("Nothing"), std::optional<std::string>());
        store.write("Jezyk", "\xC8"
                             "esky");
        // The cp1250 bytes come back unchanged.
        QCOMPARE(readSetting(store, "Jezyk"), std::string("\xC8"
                                                          "esky"));
        // A list written straight through QSettings in the scope the store reads is not a string,
        // so reading it throws SettingsError.
        QSettings(QStringLiteral("Omberly"), QStringLiteral("Vorpanel"))
            .setValue(QStringLiteral("List"),
                      QStringList{QStringLiteral("a"), QStringLiteral("b")});
        bool threw = false;
        try {
            (void)store.read("List");
        } catch (const SettingsError&) {
            threw = true;
        }
        QVERIFY(threw);
    }
};

QTEST_MAIN(FormMainTest)
#include "formmain_test.moc"
