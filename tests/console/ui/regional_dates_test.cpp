// The FST table's dates and numbers in the regional conventions of the four languages' home
// countries: the short date with a four-digit year, the long time, the decimal comma; the
// same text in the table, on the text page and in the CSV file; the same values in the
// workbook.

#include "console_test_support.h"
#include "print_test_support.h"
#include "support/files.h"

#include "console/fst_table_model.h"
#include "console/regional_format.h"
#include "platform/qt/qstring_cp1250.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace vorpanel;
using namespace vorpanel::test;

namespace {

// Serial, protocol, type and status are fixed, so only the number, result and time differ between
// rows. RecordsReceived mirrors the test number.
TASFSTData record(int testNumber, float result, p_dt time) {
    TASFSTData d;
    d.SerialNumber = 4711;
    d.Protocol.assign("Police");
    d.TestNumber = testNumber;
    d.Result = result;
    d.TestTime = time;
    d.TestType.assign("PASSIVE");
    d.TestStatus.assign("Sample criteria met");
    d.RecordsReceived = static_cast<uint16_t>(testNumber);
    d.TestsTotal = 2;
    return d;
}

// p_dt is second, minute, hour, day, month, year.
const p_dt kMidnight2090{0, 0, 0, 2, 1, 90};    // 2 January 2090, 00:00:00
// Both stamps hold two-digit years, 90 and 91. The rows in cells_data expect them as 2090 and 1991
// with four digits.
const p_dt kAfternoon1991{0, 30, 14, 2, 1, 91}; // 2 January 1991, 14:30:00

} // namespace

class RegionalDatesTest : public QObject {
    Q_OBJECT
private slots:
    // Qt's test mode points standard paths at test locations instead of the user's own.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    // window() changes the process-wide default locale on each row, so it is put back to C at the
    // end.
    void cleanupTestCase() { QLocale::setDefault(QLocale::c()); }

    // The midnight stamp is expected as a date alone and the afternoon one with a long time. The
    // result 0.0625 is expected with three decimals, and the second character of result is the
    // locale's decimal separator.
    void cells_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("midnight");
        QTest::addColumn<QString>("afternoon");
        QTest::addColumn<QString>("result");
        QTest::newRow("pl_PL") << "pl_PL"
                               << "2.01.2090"
                               << "2.01.1991 14:30:00"
                               << "0,063";
        QTest::newRow("cs_CZ") << "cs_CZ"
                               << "02.01.2090"
                               << "02.01.1991 14:30:00"
                               << "0,063";
        QTest::newRow("sk_SK") << "sk_SK"
                               << "2. 1. 2090"
                               << "2. 1. 1991 14:30:00"
                               << "0,063";
        QTest::newRow("en_US") << "en_US"
                               << "1/2/2090"
                               << "1/2/1991 2:30:00 PM"
                               << "0.063";
    }

    // The rule by itself.
    void cells() {
        QFETCH(QString, locale);
        QFETCH(QString, midnight);
        QFETCH(QString, afternoon);
        QFETCH(QString, result);
        const RegionalFormat f = regionalFormatOf(QLocale(locale));
        QCOMPARE(fromCp1250(f.formatDateTime(CivilDateTime{2090, 1, 2, 0, 0, 0})), midnight);
        QCOMPARE(fromCp1250(f.formatDateTime(CivilDateTime{1991, 1, 2, 14, 30, 0})), afternoon);
        // mid(1, 1) picks the separator, for example "," from "0,063".
        QCOMPARE(QString(QLatin1Char(f.decimalSeparator)), result.mid(1, 1));
    }

    void window_data() { cells_data(); }

    // Through the window: table, text page and CSV hold the same text, the workbook the values.
    void window() {
        QFETCH(QString, locale);
        QFETCH(QString, midnight);
        QFETCH(QString, afternoon);
        QFETCH(QString, result);
        // The default is set before the fixture exists, so the window is built under this row's
        // locale.
        QLocale::setDefault(QLocale(locale));
        WindowFixture f;
        TfMain& w = *f.window;
        TASFSTData first = record(1, 0.0625F, kMidnight2090);
        // Each record is fed in through AsFSTItem on the window's FST object. Row 0 holds the
        // first record.
        w.AsFSTItem(&w.AsFST(), &first);
        TASFSTData second = record(2, 1.9995F, kAfternoon1991);
        w.AsFSTItem(&w.AsFST(), &second);
        w.refreshDisplay();

        auto cell = [&](int row, int column) {
            return w.gridModel->data(w.gridModel->index(row, column)).toString();
        };
        // Column 4 holds the date and time, and column 3 the result.
        QCOMPARE(cell(0, 4), midnight);
        QCOMPARE(cell(1, 4), afternoon);
        QCOMPARE(cell(0, 3), result);
        // 1.9995 rounds to three decimals as 2.000, so pl_PL expects "2,000" and en_US "2.000".
        const QString two = QStringLiteral("2") + result.mid(1, 1) + QStringLiteral("000");
        QCOMPARE(cell(1, 3), two);

        const QString page = fromCp1250(w.textPage().text());
        // Each line of the text page ends in CR LF.
        QVERIFY2(page.contains(QStringLiteral("Data i czas: ") + midnight + QStringLiteral("\r\n")),
                 qPrintable(page));
        QVERIFY(
            page.contains(QStringLiteral("Data i czas: ") + afternoon + QStringLiteral("\r\n")));
        QVERIFY(page.contains(QStringLiteral("Wynik: ") + result + QStringLiteral("\r\n")));

        const QString csv = f.dir.filePath(QStringLiteral("table.csv"));
        f.dialogs.fileNames = {csv};
        // The fake save dialog returns the file name set just above, and triggering the action
        // runs the export.
        w.EksportujdoCSV1->trigger();
        // A cell with a comma is quoted.
        auto csvCell = [](const QString& text) {
            // In a comma locale the result "0,063" is written as "\"0,063\"". The en_US date
            // "1/2/2090" has no comma and stays bare.
            return text.contains(QLatin1Char(',')) ? QLatin1Char('"') + text + QLatin1Char('"')
                                                   : text;
        };
        const QString expectedCsv =
            QStringLiteral("4711,Police,1,") + csvCell(result) + QLatin1Char(',') +
            csvCell(midnight) + QStringLiteral(",Pasywny,Sample criteria met\r\n") +
            QStringLiteral("4711,Police,2,") + csvCell(two) + QLatin1Char(',') +
            csvCell(afternoon) + QStringLiteral(",Pasywny,Sample criteria met\r\n");
        const QString csvText = fromCp1250(fileBytes(csv.toStdString()));
        // endsWith skips whatever header precedes the two data rows.
        QVERIFY2(csvText.endsWith(expectedCsv), qPrintable(csvText));

        const QString python = vorpanel::testing::pythonWithOpenpyxl();
        // A missing openpyxl fails the row rather than skipping it.
        QVERIFY2(!python.isEmpty(), "python3 with openpyxl is needed (python3-openpyxl)");
        const QString xlsx = f.dir.filePath(QStringLiteral("table.xlsx"));
        f.dialogs.fileNames = {xlsx};
        w.ZapiszdoXLS1->trigger();
        // No message box may appear during the workbook save.
        QVERIFY(f.dialogs.boxes.empty());
        bool ok = false;
        // The script prints a JSON array of three items: D2, and E2 and E3 as ISO date-time
        // strings.
        const QByteArray json = vorpanel::testing::runTool(
            python,
            {QStringLiteral("-c"),
             QStringLiteral("import json, sys, openpyxl\n"
                            "ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
                            "print(json.dumps([ws['D2'].value, ws['E2'].value.isoformat(),\n"
                            "                  ws['E3'].value.isoformat()]))\n"),
             xlsx},
            &ok);
        QVERIFY2(ok, json.constData());
        // The workbook holds the number and the dates themselves; how a spreadsheet shows
        // them is the workbook test's matter.
        const QJsonArray cells = QJsonDocument::fromJson(json).array();
        QCOMPARE(cells.size(), qsizetype(3));
        // D2 holds 0.063 in every locale, so the decimal comma belongs only to the text views.
        QCOMPARE(cells[0].toDouble(), 0.063);
        QCOMPARE(cells[1].toString(), QStringLiteral("2090-01-02T00:00:00"));
        QCOMPARE(cells[2].toString(), QStringLiteral("1991-01-02T14:30:00"));
    }

    // A year field in any width becomes four digits; quoted text stays.
    void yearWidening() {
        // With the C locale as default, only the locale passed explicitly to each call matters.
        QLocale::setDefault(QLocale::c());
        for (const char* name : {"pl_PL", "cs_CZ", "sk_SK", "en_US", "de_DE", "ja_JP"}) {
            const QString format = fourDigitYearDateFormat(QLocale(QString::fromLatin1(name)));
            // Requiring "yyyy" but not "yyyyy" shows the year field was widened to exactly four
            // digits, not given extra letters.
            QVERIFY2(format.contains(QStringLiteral("yyyy")), name);
            QVERIFY2(!format.contains(QStringLiteral("yyyyy")), name);
            // In Qt's time format 't' is the time zone, which the time without zone must not
            // contain.
            QVERIFY2(!timeFormatWithoutZone(QLocale(QString::fromLatin1(name)))
                          .contains(QLatin1Char('t')),
                     name);
        }
    }
};

QTEST_MAIN(RegionalDatesTest)
#include "regional_dates_test.moc"
