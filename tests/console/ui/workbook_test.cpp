// The window's workbook, judged against the window's own CSV of the same table: numbers and
// dates are cells a spreadsheet computes with (read back with openpyxl), and LibreOffice
// shows every cell as the table does, in several regional settings.

#include "console_test_support.h"
#include "print_test_support.h"

#include <QLocale>
#include <QTest>

using namespace vorpanel;
using namespace vorpanel::test;

namespace {

// Writes the same five FST rows to the window's workbook and to its CSV, then has a Python script,
// run by an interpreter with openpyxl, compare the two, once per regional setting in the data
// table. The default locale is set before the window is built and reset to C in cleanup. The two
// file dialogs are answered in order from dialogs.fileNames, so the workbook name must come first
// to match ZapiszdoXLS1Click being called before EksportujdoCSV1Click; any message box during
// either save fails the row.
TASFSTData record(int testNumber, float result, const char* resultText, p_dt time) {
    TASFSTData d;
    d.SerialNumber = 4711;
    d.Protocol.assign("PL, 2");
    d.TestNumber = testNumber;
    d.Result = result;
    d.ResultText.assign(resultText);
    d.TestTime = time;
    d.TestType.assign("PASSIVE");
    d.TestStatus.assign("Sample criteria met");
    d.RecordsReceived = static_cast<uint16_t>(testNumber);
    d.TestsTotal = 5;
    return d;
}

} // namespace

class WorkbookTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void spreadsheetShowsTheTable_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::newRow("C") << QLocale::c();
        QTest::newRow("pl_PL") << QLocale(QLocale::Polish, QLocale::Poland);
        QTest::newRow("en_GB") << QLocale(QLocale::English, QLocale::UnitedKingdom);
        QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates); // 12 hours
        QTest::newRow("sk_SK") << QLocale(QLocale::Slovak, QLocale::Slovakia);      // "2. 1. 2090"
        QTest::newRow("cs_CZ") << QLocale(QLocale::Czech, QLocale::CzechRepublic);
        QTest::newRow("de_DE") << QLocale(QLocale::German, QLocale::Germany);
    }

    void spreadsheetShowsTheTable() {
        QFETCH(QLocale, locale);
        // An empty path means no interpreter with openpyxl was found, and the row fails with the
        // package to install.
        const QString python = vorpanel::testing::pythonWithOpenpyxl();
        QVERIFY2(!python.isEmpty(), "python3 with openpyxl is needed (python3-openpyxl)");
        QLocale::setDefault(locale);
        WindowFixture f;
        TfMain& w = *f.window;
        const std::vector<TASFSTData> records{
            record(1, 0.0456F, "", p_dt{5, 4, 13, 4, 9, 24}), // afternoon
            record(2, 0.0F, "", p_dt{0, 0, 0, 5, 9, 24}),     // midnight: date only
            record(10, 0.0F, " Pozitivn\xED ", p_dt{59, 59, 23, 31, 12, 99}),
            record(3, 1.2345F, "", p_dt{0, 0, 0, 31, 2, 24}), // no such day
            record(4, 0.1F, "", p_dt{0, 0, 0, 0, 0, 0}),      // no date at all
        };
        // Each record is copied because AsFSTItem takes a non-const pointer while the vector is
        // const.
        for (TASFSTData d : records) {
            w.AsFSTItem(&w.AsFST(), &d);
        }
        const QString book = f.dir.filePath(QStringLiteral("tabela.xlsx"));
        const QString table = f.dir.filePath(QStringLiteral("tabela.csv"));
        f.dialogs.fileNames = {book, table};
        w.ZapiszdoXLS1Click();
        w.EksportujdoCSV1Click();
        QVERIFY2(f.dialogs.boxes.empty(),
                 f.dialogs.boxes.empty() ? "" : qPrintable(f.dialogs.boxes[0].text));

        QProcess judge;
        judge.start(python, {QStringLiteral(VORPANEL_SOURCE_DIR "/tests/support/workbook_judge.py"),
                             book, table});
        // Waits up to five minutes for the script; a timeout fails the row.
        QVERIFY(judge.waitForFinished(300000));
        // On failure the script's standard error becomes the test message.
        QVERIFY2(judge.exitStatus() == QProcess::NormalExit && judge.exitCode() == 0,
                 judge.readAllStandardError().constData());
    }
};

QTEST_MAIN(WorkbookTest)
#include "workbook_test.moc"
