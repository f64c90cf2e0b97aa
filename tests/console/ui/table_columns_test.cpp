// The FST table's columns on screen: every bold header, a full date and time and a serial
// number fit at the start in every language and font size; the columns grow once to the
// first rows of a download; the operator's widths stay and come back at the next start, as
// do the window's size, position, maximised state and the text page's font size.

#include "console_test_support.h"

#include "console/fst_table_model.h"
#include "console/regional_format.h"
#include "console/table_columns.h"
#include "console/text_page_view.h"
#include "lang/langfile.h"
#include "platform/qt/qstring_cp1250.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTableView>
#include <QTest>

using namespace vorpanel;
using namespace vorpanel::test;

namespace {

// Checks the FST grid's column widths and what the window keeps between starts. Each test builds a
// TfMain through WindowFixture, whose settings store, dispatcher, dialogs and serial opener can be
// handed to a second TfMain, so a later window reads what an earlier one wrote: column widths
// under "Table/ColumnWidths", geometry under "Window/Geometry", and the text page's font size
// under "TextPage/FontSize". Rows go in through AsFSTItem and are read from the grid only after
// refreshDisplay. The font test changes the application font, so cleanup must restore it before
// the next test runs.
const std::string kLanguageFile = VORPANEL_SOURCE_DIR "/data/lang.ini";

// One grid row: a nine-digit serial, the given protocol and test number, and RecordsReceived equal
// to the test number. The time fields read as seconds, minutes, hours, day, month, year, the same
// 23:58:58 on 28 December that the date check formats.
TASFSTData record(int testNumber, const char* protocol) {
    TASFSTData d;
    d.SerialNumber = 123456789;
    d.Protocol.assign(protocol);
    d.TestNumber = testNumber;
    d.Result = 0.0456F;
    d.TestTime = p_dt{58, 58, 23, 28, 12, 24};
    d.TestType.assign("PASSIVE");
    d.TestStatus.assign("Sample criteria met");
    d.RecordsReceived = static_cast<uint16_t>(testNumber);
    d.TestsTotal = 3;
    return d;
}

// Stores the language name under "Jezyk", the key this test gives the window for its language.
void setLanguage(MemorySettingsStore& s, const std::string& name) {
    s.write("Jezyk", name);
}

} // namespace

class TableColumnsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        // The expected date width is measured through regionalFormatOf(QLocale()), so every row of
        // the run checks against the Polish format set here.
        QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    }
    // headersDateAndSerialFit sets the application font for each row; without this reset the last
    // point size would carry into the tests that follow.
    void cleanup() { QApplication::setFont(QFont()); }

    void headersDateAndSerialFit_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("points");
        // One row per language in the file and per point size, so 4 languages give 16 rows. Names
        // are read as CP1250 bytes, converted for the row name and converted back for the
        // settings.
        for (const std::string& name : readLanguageNames(kLanguageFile)) {
            for (int points : {7, 9, 12, 16}) {
                const QString language = fromCp1250(name);
                QTest::addRow("%s %dpt", qPrintable(language), points) << language << points;
            }
        }
    }

    void headersDateAndSerialFit() {
        QFETCH(QString, language);
        QFETCH(int, points);
        QFont font = QApplication::font();
        font.setPointSize(points);
        // Set before the window is built, so its header and cell fonts start from this size.
        QApplication::setFont(font);
        WindowFixture f([&](MemorySettingsStore& s) { setLanguage(s, toCp1250Lossy(language)); },
                        true, kLanguageFile);
        TfMain& w = *f.window;
        QHeaderView* header = w.Grid->horizontalHeader();
        const QFontMetrics bold(header->font());
        QVERIFY(header->font().bold());
        // The sort indicator's width; an unsorted header must still leave room for the text plus
        // this indicator.
        const int mark = header->style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, header);
        for (int c = 0; c < 7; ++c) {
            const QString text = w.gridModel->headerData(c, Qt::Horizontal).toString();
            QVERIFY(!text.isEmpty());
            QVERIFY2(w.Grid->columnWidth(c) >= bold.horizontalAdvance(text) + mark,
                     qPrintable(QStringLiteral("%1: %2 px").arg(text).arg(w.Grid->columnWidth(c))));
            // Whole also beside the sort indicator, when the table is sorted by it.
            QVERIFY2(sortedHeaderLabelWidth(header, w.Grid->columnWidth(c)) >=
                         bold.horizontalAdvance(text),
                     qPrintable(
                         QStringLiteral("%1 sorted: %2 px").arg(text).arg(w.Grid->columnWidth(c))));
        }
        const QFontMetrics cells(w.Grid->font());
        // A late December moment, so day, month, hours, minutes and seconds all take two digits.
        const QString date =
            fromCp1250(regionalFormatOf(QLocale()).formatDateTime({2024, 12, 28, 23, 58, 58}));
        // Strictly wider than the text, so the cell keeps at least a pixel beside the date; the
        // serial check below uses the same nine digits that record writes.
        QVERIFY2(w.Grid->columnWidth(4) > cells.horizontalAdvance(date), qPrintable(date));
        QVERIFY(w.Grid->columnWidth(0) > cells.horizontalAdvance(QStringLiteral("123456789")));
        // Scaled from the design widths, never narrower than them scaled.
        const double scale = QFontInfo(w.Grid->font()).pixelSize() / 11.0;
        QVERIFY(w.Grid->columnWidth(1) >= int(54 * scale) - 1);
    }

    void growOnceThenOperatorWidthsStay() {
        WindowFixture f({}, true, kLanguageFile);
        TfMain& w = *f.window;
        // Width before any row, the baseline that the first row's growth is measured against.
        const int protocolStart = w.Grid->columnWidth(1);
        TASFSTData first = record(1, "A protocol much wider than its column");
        w.AsFSTItem(&w.AsFST(), &first);
        // The width is read only after refreshDisplay, which brings the row into the grid.
        w.refreshDisplay();
        const int grown = w.Grid->columnWidth(1);
        QVERIFY(grown > protocolStart);
        // Later rows of the same download do not move the columns again.
        TASFSTData second = record(2, "An even longer protocol text than the first one had");
        w.AsFSTItem(&w.AsFST(), &second);
        w.refreshDisplay();
        QCOMPARE(w.Grid->columnWidth(1), grown);
        // Growth to content is the program's own sizing and is not counted as the operator's
        // widths.
        QVERIFY(!w.tableColumns->operatorWidths());

        // The operator's drag is kept, stored, and not undone by a new download.
        const int chosen = w.Grid->horizontalHeader()->minimumSectionSize() + 10;
        QVERIFY(chosen < grown);
        w.Grid->horizontalHeader()->resizeSection(1, chosen);
        QVERIFY(w.tableColumns->operatorWidths());
        // The drag alone writes the widths; this stored text is compared with the restarted
        // window's widths below.
        const auto stored = f.settings.read("Table/ColumnWidths");
        QVERIFY(stored.has_value());
        // Test number 1 again, as at the start of another download, with a protocol wide enough to
        // grow the column if the operator's width were not kept.
        TASFSTData next = record(1, "Another download, another wide protocol");
        w.AsFSTItem(&w.AsFST(), &next);
        w.refreshDisplay();
        QCOMPARE(w.Grid->columnWidth(1), chosen);

        // The next start shows the operator's widths.
        TfMain again(f.dispatcher, f.settings, f.dialogs, [&] {
            MainWindowOptions o;
            o.languageFile = kLanguageFile;
            o.serialOpener = f.opener.opener();
            return o;
        }());
        // Serialising the restored widths must give back exactly the stored text, so no column is
        // lost or changed on the way.
        QCOMPARE(QString::fromStdString(columnWidthsSetting(again.tableColumns->widths())),
                 QString::fromStdString(*stored));
        QCOMPARE(again.Grid->columnWidth(1), chosen);
    }

    void windowAndFontSizeComeBack() {
        MainWindowOptions options;
        WindowFixture f({}, true, kLanguageFile);
        {
            TfMain& w = *f.window;
            // The size and the font size chosen in ComboBox1 are expected in the settings once
            // close returns; the block limits the first window's reference to this part.
            w.resize(900, 700);
            w.ComboBox1->setCurrentText(QStringLiteral("18"));
            w.close();
        }
        // value_or gives an empty string when the key is missing, so a missing font size fails the
        // comparison instead of throwing.
        QCOMPARE(f.settings.read("TextPage/FontSize").value_or(""), std::string("18"));
        QVERIFY(f.settings.read("Window/Geometry").has_value());
        options.languageFile = kLanguageFile;
        options.serialOpener = f.opener.opener();
        TfMain again(f.dispatcher, f.settings, f.dialogs, options);
        QCOMPARE(again.size(), QSize(900, 700));
        QCOMPARE(again.ComboBox1->currentText(), QStringLiteral("18"));
        QCOMPARE(again.Memo->font().pointSize(), 18);

        // Waiting for exposure lets the maximised state take effect on screen before close stores
        // it for the third window.
        again.showMaximized();
        QVERIFY(QTest::qWaitForWindowExposed(&again));
        again.close();
        TfMain third(f.dispatcher, f.settings, f.dialogs, options);
        QVERIFY(third.windowState().testFlag(Qt::WindowMaximized));
    }
};

QTEST_MAIN(TableColumnsTest)
#include "table_columns_test.moc"
