// The CSV and XLSX export commands through the dialog seam; the workbook is read back
// with openpyxl.

#include "console/export_commands.h"
#include "console/logic/csv_export.h"
#include "lang/langfile.h"
#include "platform/qt/qstring_cp1250.h"
#include "print_test_support.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include <filesystem>

using namespace vorpanel;
using vorpanel::testing::FakeDialogs;

namespace {

// Checks exportTableToCsv and exportTableToXlsx by handing them a FakeDialogs object, which
// records the filter, default suffix and suggested name it was shown, counts save calls, collects
// error boxes and answers with a preset save path. Every test writes under the one dir_ of the
// test object and reads the result back. CSV bytes are compared with tableToCsv, and the workbook
// is loaded by a Python child process with openpyxl and returned as JSON. The helpers qtFileFilter
// and filterDefaultSuffix are checked apart from the dialogs. kTable is the shared cp1250 grid: a
// header and two rows holding a comma, embedded quotes, a CR LF inside a cell, empty cells and
// number-like text such as 0042.
const TableRows kTable{
    {"Numer seryjny", "Protok\xF3\xB3", "Numer testu", "Wynik", "Data i czas", "Typ testu",
     "Status testu"},
    {"012345", "PL,1", "0042", "0.045", "12/03/2026 10:15", "Badanie", "Spe\xB3niono \"tak\""},
    {"012345", "", "7", "0.000", "", "Kalibracja", "dwie\r\nlinie"},
};

// A file that can't be opened gives an empty array, the same as an empty file, so tests that must
// tell them apart also call QFile::exists.
QByteArray readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

} // namespace

// QtTest runs these slots in order on one object, so files from earlier tests stay in dir_.
// cancelledExportWritesNothing therefore compares file counts instead of expecting an empty
// folder.
class ExportCommandsTest : public QObject {
    Q_OBJECT
private slots:
    void filterConversion_data();
    void filterConversion();
    void csvFilterOfEveryLanguage_data();
    void csvFilterOfEveryLanguage();
    void csvUsesLanguageFilterAndNameAndAddsExtension();
    void csvWithEmptyFilterAndNameOffersNeither();
    void csvReplacesExistingFile();
    void cancelledExportWritesNothing();
    void unwritableFileGivesErrorBoxAndNoFile();
    void xlsxReadBackEqualsGrid();
    void xlsxKeepsTypedExtension();

private:
    // Created with the test object and deleted with it; every output path is built inside it.
    QTemporaryDir dir_;
};

// Each row pairs a pipe filter with the Qt form and with the suffix of the first pattern. In the
// pipe filter, description and patterns alternate with '|' and patterns are split by ';'. In the
// Qt form the patterns go in brackets and pairs join with ';;'. For example "Tekst|*.csv;*.txt"
// becomes "Tekst (*.csv *.txt)" with suffix "csv".
void ExportCommandsTest::filterConversion_data() {
    QTest::addColumn<QString>("pipe");
    QTest::addColumn<QString>("qt");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("xlsx") << "Microsoft Excel|*.xlsx"
                          << "Microsoft Excel (*.xlsx)"
                          << "xlsx";
    // Only the first pair's pattern decides the suffix.
    QTest::newRow("two") << "Pliki CSV|*.csv|Wszystkie|*.*"
                         << "Pliki CSV (*.csv);;Wszystkie (*.*)"
                         << "csv";
    QTest::newRow("patterns") << "Tekst|*.csv;*.txt"
                              << "Tekst (*.csv *.txt)"
                              << "csv";
    // A pattern of "*.*" names no extension, so no suffix is given.
    QTest::newRow("any") << "Wszystkie|*.*"
                         << "Wszystkie (*.*)"
                         << "";
    QTest::newRow("empty") << ""
                           << ""
                           << "";
    // A description without any pattern passes through unchanged.
    QTest::newRow("no pattern") << "CSV"
                                << "CSV"
                                << "";
    // A description that already shows its patterns gets them once.
    QTest::newRow("shown") << "Pliki CSV (*.csv)|*.csv"
                           << "Pliki CSV (*.csv)"
                           << "csv";
    QTest::newRow("shown, two") << "Tekst (*.csv *.txt)|*.csv;*.txt"
                                << "Tekst (*.csv *.txt)"
                                << "csv";
    // Brackets that do not repeat the patterns count as part of the description, so the patterns
    // are still appended.
    QTest::newRow("other brackets") << "Pliki (CSV)|*.csv"
                                    << "Pliki (CSV) (*.csv)"
                                    << "csv";
}

// Each language section and the Qt filter its CSV entry must become in the dialog.
void ExportCommandsTest::csvFilterOfEveryLanguage_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("shown");
    QTest::newRow("Polski") << "Polski" << QString::fromUtf8("Pliki CSV (*.csv)");
    QTest::newRow("Cesky") << QString::fromUtf8("Česky")
                           << QString::fromUtf8("Soubory CSV (*.csv)");
    QTest::newRow("Slovensky") << "Slovensky" << QString::fromUtf8("Súbory CSV (*.csv)");
    QTest::newRow("English") << "English" << QString::fromUtf8("CSV files (*.csv)");
}

// The CSV filter of the program's own language file, as the dialog shows it.
void ExportCommandsTest::csvFilterOfEveryLanguage() {
    QFETCH(QString, language);
    QFETCH(QString, shown);
    const std::filesystem::path file = std::filesystem::path(VORPANEL_SOURCE_DIR) / "data/lang.ini";
    // The section names in the file are cp1250, so the UTF-8 name from the data row is converted
    // before the lookup.
    const std::string filter = readLanguageText(file, toCp1250Lossy(language), 52);
    QVERIFY(!filter.empty());
    FakeDialogs dialogs;
    // The default FakeDialogs answers with an empty path, which is a cancel, so the export returns
    // false and writes nothing. Only the filter it showed is checked.
    QVERIFY(!exportTableToCsv(nullptr, dialogs, kTable, filter, "", ""));
    QCOMPARE(dialogs.lastFilter, shown);
}

void ExportCommandsTest::filterConversion() {
    QFETCH(QString, pipe);
    QFETCH(QString, qt);
    QFETCH(QString, suffix);
    QCOMPARE(qtFileFilter(pipe), qt);
    QCOMPARE(filterDefaultSuffix(pipe), suffix);
}

void ExportCommandsTest::csvUsesLanguageFilterAndNameAndAddsExtension() {
    FakeDialogs dialogs;
    // The answer has no extension; the export appends the dialog's suffix, so the file read back
    // is wyniki.csv.
    dialogs.saveResult = dir_.filePath(QStringLiteral("wyniki"));
    // The filter's bracket is not a pattern list, so the Qt filter gains "(*.csv)". The filter,
    // the suggested name and the error caption arrive as cp1250 bytes and reach the dialog as
    // Unicode.
    QVERIFY(exportTableToCsv(nullptr, dialogs, kTable, "Pliki CSV (\xB3)|*.csv", "Tabela \xA3",
                             "B\xB3\xB9"
                             "d"));
    QCOMPARE(dialogs.lastFilter, QString::fromUtf8("Pliki CSV (ł) (*.csv)"));
    QCOMPARE(dialogs.lastSuffix, QStringLiteral("csv"));
    QCOMPARE(dialogs.lastSuggested, QString::fromUtf8("Tabela Ł"));
    const QByteArray bytes = readFile(dir_.filePath(QStringLiteral("wyniki.csv")));
    QCOMPARE(bytes.toStdString(), tableToCsv(kTable));
    // Header cells hold no comma or quote and stay unquoted.
    QVERIFY(bytes.startsWith("Numer seryjny,Protok\xF3\xB3,"));
    // The cell with quotes is wrapped in quotes, with each inner quote doubled.
    QVERIFY(bytes.contains("\"Spe\xB3niono \"\"tak\"\"\""));
    // Rows end in CR LF, the last one included.
    QVERIFY(bytes.endsWith("\r\n"));
    QVERIFY(dialogs.errors.empty());
}

void ExportCommandsTest::csvWithEmptyFilterAndNameOffersNeither() {
    FakeDialogs dialogs;
    dialogs.saveResult = dir_.filePath(QStringLiteral("bez_rozszerzenia"));
    QVERIFY(exportTableToCsv(nullptr, dialogs, kTable, "", "", ""));
    QCOMPARE(dialogs.lastFilter, QString());
    QCOMPARE(dialogs.lastSuffix, QString());
    QCOMPARE(dialogs.lastSuggested, QString());
    // With an empty filter nothing provides a suffix, so the file is written at the exact path
    // given.
    QVERIFY(QFile::exists(dialogs.saveResult));
}

void ExportCommandsTest::csvReplacesExistingFile() {
    const QString path = dir_.filePath(QStringLiteral("old.csv"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // 5000 bytes, far longer than the new CSV. A write that kept the old length would leave
        // trailing x characters and fail the comparison below.
        file.write(QByteArray(5000, 'x'));
    }
    FakeDialogs dialogs;
    dialogs.saveResult = path;
    // The header row plus one row of seven empty cells.
    const TableRows small{kTable[0], TableRow(7)};
    QVERIFY(exportTableToCsv(nullptr, dialogs, small, "CSV|*.csv", "", ""));
    QCOMPARE(readFile(path).toStdString(), tableToCsv(small));
}

void ExportCommandsTest::cancelledExportWritesNothing() {
    FakeDialogs dialogs; // an empty answer is a cancelled dialog
    const int before = int(QDir(dir_.path()).entryList(QDir::Files).size());
    QVERIFY(!exportTableToCsv(nullptr, dialogs, kTable, "CSV|*.csv", "a", ""));
    QVERIFY(!exportTableToXlsx(nullptr, dialogs, kTable, "a", ""));
    // Each export asks for a path once, even though both are cancelled.
    QCOMPARE(dialogs.saveCalls, 2);
    QCOMPARE(int(QDir(dir_.path()).entryList(QDir::Files).size()), before);
    QVERIFY(dialogs.errors.empty());
}

void ExportCommandsTest::unwritableFileGivesErrorBoxAndNoFile() {
    FakeDialogs dialogs;
    // The folder brak does not exist, so the write fails.
    dialogs.saveResult = dir_.filePath(QStringLiteral("brak/plik.xlsx"));
    QVERIFY(!exportTableToXlsx(nullptr, dialogs, kTable, "",
                               "B\xB3\xB9"
                               "d"));
    QCOMPARE(dialogs.errors.size(), std::size_t(1));
    // The box caption is the cp1250 error caption argument converted to Unicode, and the box text
    // names the file.
    QCOMPARE(dialogs.errors[0].first, QString::fromUtf8("Błąd"));
    QVERIFY2(dialogs.errors[0].second.contains(QStringLiteral("plik.xlsx")),
             qPrintable(dialogs.errors[0].second));
    dialogs.saveResult = dir_.filePath(QStringLiteral("brak/plik.csv"));
    QVERIFY(!exportTableToCsv(nullptr, dialogs, kTable, "", "",
                              "B\xB3\xB9"
                              "d"));
    QCOMPARE(dialogs.errors.size(), std::size_t(2));
    // Neither failing export creates the missing folder.
    QVERIFY(!QDir(dir_.filePath(QStringLiteral("brak"))).exists());
}

void ExportCommandsTest::xlsxReadBackEqualsGrid() {
    // An empty result means no interpreter with openpyxl was found. The test then fails with the
    // hint instead of being skipped.
    const QString python = vorpanel::testing::pythonWithOpenpyxl();
    QVERIFY2(!python.isEmpty(), "python3 with openpyxl is needed (python3-openpyxl)");
    FakeDialogs dialogs;
    dialogs.saveResult = dir_.filePath(QStringLiteral("tabela"));
    QVERIFY(exportTableToXlsx(nullptr, dialogs, kTable, "Tabela FST", ""));
    // The XLSX export brings its own filter and suffix; only the suggested name comes from the
    // caller.
    QCOMPARE(dialogs.lastFilter, QStringLiteral("Microsoft Excel (*.xlsx)"));
    QCOMPARE(dialogs.lastSuffix, QStringLiteral("xlsx"));
    QCOMPARE(dialogs.lastSuggested, QStringLiteral("Tabela FST"));
    const QString path = dir_.filePath(QStringLiteral("tabela.xlsx"));
    QVERIFY(QFile::exists(path));

    bool ok = false;
    // The script loads the workbook and lists the cells of its first sheet row by row, with empty
    // cells as ''. It prints the sheet count and the rows as JSON. ok is false when the tool
    // fails, and its output then serves as the failure message.
    const QByteArray json = vorpanel::testing::runTool(
        python,
        {QStringLiteral("-c"),
         QStringLiteral("import json, sys, openpyxl\n"
                        "wb = openpyxl.load_workbook(sys.argv[1])\n"
                        "ws = wb.worksheets[0]\n"
                        "rows = [['' if c.value is None else c.value for c in r]\n"
                        "        for r in ws.iter_rows(min_row=1, min_col=1)]\n"
                        "print(json.dumps({'sheets': len(wb.worksheets), 'rows': rows,\n"
                        "                  'first': ws.cell(1, 1).coordinate}))\n"),
         path},
        &ok);
    QVERIFY2(ok, json.constData());
    const QJsonObject result = QJsonDocument::fromJson(json).object();
    QCOMPARE(result.value(QStringLiteral("sheets")).toInt(), 1);
    const QJsonArray rows = result.value(QStringLiteral("rows")).toArray();
    QCOMPARE(rows.size(), qsizetype(kTable.size()));
    for (std::size_t r = 0; r < kTable.size(); ++r) {
        const QJsonArray cells = rows[qsizetype(r)].toArray();
        QCOMPARE(cells.size(), qsizetype(7));
        for (std::size_t c = 0; c < 7; ++c) {
            std::string expected = kTable[r][c];
            // The cell holding CR LF reads back with LF only, so CR is dropped from the expected
            // text.
            std::erase(expected, '\r');
            // Cells are compared as strings, so number-like text such as 0042 must be stored as
            // text. A numeric cell would come back as a JSON number, fail the comparison and lose
            // its leading zeros.
            QCOMPARE(cells[qsizetype(c)].toString(), vorpanel::fromCp1250(expected));
        }
    }
}

void ExportCommandsTest::xlsxKeepsTypedExtension() {
    FakeDialogs dialogs;
    // The typed extension is not .xlsx, yet it is kept and no suffix is added.
    dialogs.saveResult = dir_.filePath(QStringLiteral("raport.dane"));
    QVERIFY(exportTableToXlsx(nullptr, dialogs, kTable, "", ""));
    QVERIFY(QFile::exists(dialogs.saveResult));
    QVERIFY(!QFile::exists(dialogs.saveResult + QStringLiteral(".xlsx")));
    // An XLSX file is a ZIP package, whose data begins with the bytes PK.
    QVERIFY(readFile(dialogs.saveResult).startsWith("PK"));
}

QTEST_MAIN(ExportCommandsTest)
#include "export_commands_test.moc"
