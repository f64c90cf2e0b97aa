// The archive page on a generated archive of 100,000 tests: every filter and their
// combination against a count made here from the generator, sorting by the database, the
// count under the table, the export of exactly the filtered tests, new tests arriving
// while the operator looks at the page, the record view and the remembered columns.

#include "archive/archive_store.h"
#include "console/archive_page.h"
#include "console/archive_table_model.h"
#include "console/logic/archive_location.h"
#include "console/logic/csv_export.h"
#include "console_test_support.h"
#include "platform/qt/qstring_cp1250.h"
#include "support/archive_sample.h"
#include "support/run_program.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>

#include <functional>

using namespace vorpanel;
using vorpanel::test::WindowFixture;

namespace {

// Number of generated tests, stored once in initTestCase and regenerated by index in
// expectedCount, so every expected count walks all of them; scrollingHoldsOnlyAFewPages shows that
// the last one, at index kTests - 1, carries test number kTests.
constexpr std::int64_t kTests = 100000;
// Span in days the generator spreads the tests over; the same value goes to storeSample and to
// sampleTest, so the stored tests and those regenerated here agree, and the "all dates" filters
// reach back exactly this far.
constexpr int kDays = 60;

// Local midnight of the day the test case starts; it is taken once into today_ and anchors both
// the stored sample and every regenerated test.
std::time_t todayMidnight() {
    const QDate d = QDate::currentDate();
    return test::localMidnight(d.year(), d.month(), d.day());
}

std::string langFile() {
    return std::string(VORPANEL_SOURCE_DIR) + "/data/lang.ini";
}

// The filter of the page checked here on its own, on the generator's tests.
bool matches(const archive::ArchiveTest& t, const ArchiveFilter& f) {
    // Serial and kind apply only when set, and then a test must equal them exactly.
    if (f.serial && t.serial != *f.serial) {
        return false;
    }
    if (f.grammar && t.grammar != *f.grammar) {
        return false;
    }
    // Times are compared as ISO text; a test without a time gives an empty string, which sorts
    // before any from date, so a set from bound drops it.
    const std::string iso = archive::isoTimeOf(t.testTime).value_or("");
    if (!f.from.empty() && iso < f.from) {
        return false;
    }
    // The to bound is a bare date, so the day's last second is appended to keep the whole day: a
    // test at 18:30 on that day has "<to>T18:30:00", which sorts before "<to>T23:59:59" and is
    // kept, while against the bare date it would sort after and be dropped.
    if (!f.to.empty() && iso > f.to + "T23:59:59") {
        return false;
    }
    // Positive keeps only results above zero, Negative keeps the rest, so a result of exactly 0
    // counts as negative; AtLeast is inclusive, so 0.5 passes an at-least of 0.5.
    switch (f.result) {
    case ArchiveFilter::Result::Positive:
        if (!(t.result > 0)) {
            return false;
        }
        break;
    case ArchiveFilter::Result::Negative:
        if (t.result > 0) {
            return false;
        }
        break;
    case ArchiveFilter::Result::AtLeast:
        if (t.result < f.atLeast) {
            return false;
        }
        break;
    case ArchiveFilter::Result::Any:
        break;
    }
    // When a test type is chosen, only tests whose type equals it pass.
    if (f.testType && t.testType != f.testType) {
        return false;
    }
    // The search text is trimmed and lowered before use, so " Operator 12 " looks for "operator
    // 12"; text that trims to nothing sets no condition, and a field that is absent never matches.
    const QString text = QString::fromStdString(f.text).trimmed().toLower();
    if (!text.isEmpty()) {
        bool any = false;
        for (const auto* field : {&t.subjectId, &t.operatorId, &t.testPlace, &t.protocol}) {
            any = any || (*field && QString::fromStdString(**field).toLower().contains(text));
        }
        if (!any) {
            return false;
        }
    }
    return true;
}

} // namespace

class ArchivePageTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void defaultFilterIsTheLastThirtyDays();
    void eachFilterAndTheirCombination_data();
    void eachFilterAndTheirCombination();
    void typingAppliesAfterAPause();
    void sortsByHeaderInTheDatabase_data();
    void sortsByHeaderInTheDatabase();
    void scrollingHoldsOnlyAFewPages();
    void exportsExactlyTheFilteredTests();
    void exportEqualsTheCommandLine_data();
    void exportEqualsTheCommandLine();
    void printAndXlsTakeTheFilteredTests();
    void newTestsAppearWithoutLosingViewOrSelection();
    void recordViewShowsFieldsAndRawBytes();
    void columnWidthsAndOrderAreRemembered();
    void headersSerialsAndDatesShowWhole();
    void unavailableArchiveShowsItsMessage();

private:
    // The archive page of the current window; usable only between init and cleanup, while fixture_
    // holds a window.
    ArchivePage& page() { return *fixture_->window->archivePage; }
    void showPage();
    void setFilter(const std::function<void(ArchivePage&)>& set);
    ArchiveFilter filterOf(const std::function<void(ArchivePage&)>& set);
    std::size_t expectedCount(const ArchiveFilter& f) const;
    QString saveAs(const QString& name, void (TfMain::*command)());

    // Holds the shared archive file and every exported file; it lives for the whole test case, so
    // the large archive is built once.
    QTemporaryDir dir_;
    std::string location_;
    // Midnight anchor passed to the generator both when storing and when regenerating tests.
    std::time_t today_ = 0;
    // A fresh window for each test function, made in init and destroyed in cleanup; tests that
    // need other settings replace it themselves.
    std::unique_ptr<WindowFixture> fixture_;
};

// Builds the archive once for all test functions; the count check makes sure every generated test
// was stored, since all expected counts below assume the full set.
void ArchivePageTest::initTestCase() {
    QVERIFY(dir_.isValid());
    location_ = dir_.filePath(QStringLiteral("archive.sqlite")).toStdString();
    today_ = todayMidnight();
    auto store = archive::openArchiveStore(location_);
    test::storeSample(*store, 0, kTests, kTests, today_, kDays);
    QCOMPARE(store->count({}), static_cast<std::size_t>(kTests));
}

// The location is copied into the settings closure so it does not reach back into this object; the
// language file gives the page the Polish texts the checks compare with.
void ArchivePageTest::init() {
    const std::string location = location_;
    fixture_ = std::make_unique<WindowFixture>(
        [location](MemorySettingsStore& s) { s.write(kSettingArchiveDatabase, location); }, true,
        langFile());
}

void ArchivePageTest::cleanup() {
    fixture_.reset();
}

// Shows the window and brings the archive page to the front; the store check fails early when the
// archive did not open, before any wait.
void ArchivePageTest::showPage() {
    TfMain& window = *fixture_->window;
    window.show();
    window.AdvOfficePager1->setCurrentWidget(window.archivePage);
    QVERIFY(window.archivePage->store() != nullptr);
    // The filters' choices are filled once the first rows are shown.
    QTRY_VERIFY(window.archivePage->serialBox->count() > 1);
}

// applyFilterNow skips the typing pause, so the model already reflects the filter when this
// returns.
void ArchivePageTest::setFilter(const std::function<void(ArchivePage&)>& set) {
    set(page());
    page().applyFilterNow();
}

// Counts by regenerating each test from its index rather than reading the store, so the expected
// number does not depend on the database query it is checked against.
std::size_t ArchivePageTest::expectedCount(const ArchiveFilter& f) const {
    std::size_t n = 0;
    for (std::int64_t i = 0; i < kTests; ++i) {
        n += matches(test::sampleTest(i, kTests, today_, kDays), f) ? 1 : 0;
    }
    return n;
}

// Saves through `command` into `name` in the test's folder, chosen in the file dialog;
// returns the file's path.
QString ArchivePageTest::saveAs(const QString& name, void (TfMain::*command)()) {
    // The path is queued as the file dialog's answer before the command runs, because the command
    // asks for the file name during the call.
    const QString path = dir_.filePath(name);
    fixture_->dialogs.fileNames.push_back(path);
    (fixture_->window.get()->*command)();
    return path;
}

// The default window is thirty days back from today, written as ISO dates; requiring between a
// third and two thirds of the sixty-day sample makes sure the window actually cuts the tests
// rather than taking all or none.
void ArchivePageTest::defaultFilterIsTheLastThirtyDays() {
    showPage();
    const QDate today = QDate::currentDate();
    QCOMPARE(page().toEdit->date(), today);
    QCOMPARE(page().fromEdit->date(), today.addDays(-30));
    QVERIFY(page().fromEdit->calendarPopup());
    ArchiveFilter f;
    f.from = today.addDays(-30).toString(Qt::ISODate).toStdString();
    f.to = today.toString(Qt::ISODate).toStdString();
    QCOMPARE(page().filter(), f);
    const std::size_t expected = expectedCount(f);
    QVERIFY(expected > kTests / 3 && expected < kTests * 2 / 3);
    QCOMPARE(page().model->matching(), expected);
    QCOMPARE(page().countLabel->text(), QStringLiteral("Testów: %1").arg(expected));
    // The instruments present and the test types received are offered.
    QTRY_COMPARE(page().serialBox->count(), 1 + 5 + 2);
    QCOMPARE(page().serialBox->itemText(0), QStringLiteral("Wszystkie instrumenty"));
    QCOMPARE(page().testTypeBox->count(), 1 + 3 + 2);
    // The tab and the menu item carry their language texts.
    TfMain& window = *fixture_->window;
    QCOMPARE(window.AdvOfficePager1->tabText(2), QStringLiteral("Archiwum"));
    QCOMPARE(window.Archiwum1->text(), QStringLiteral("Archiwum..."));
}

// Each row is a function that sets the page's widgets; rows that never call allDates keep the
// default thirty-day window, so the last three combine their filters with it.
void ArchivePageTest::eachFilterAndTheirCombination_data() {
    using Set = std::function<void(ArchivePage&)>;
    QTest::addColumn<Set>("set");
    const QDate today = QDate::currentDate();
    // Widens the dates to the generator's whole span, so the row's other filter is the only one
    // that narrows.
    const auto allDates = [today](ArchivePage& p) {
        p.fromEdit->setDate(today.addDays(-kDays));
        p.toEdit->setDate(today);
    };
    QTest::newRow("all dates") << Set(allDates);
    QTest::newRow("instrument") << Set([=](ArchivePage& p) {
        allDates(p);
        p.serialBox->setCurrentIndex(p.serialBox->findText(QStringLiteral("1003")));
    });
    QTest::newRow("kind IV") << Set([=](ArchivePage& p) {
        allDates(p);
        p.kindBox->setCurrentIndex(2);
    });
    QTest::newRow("kind FST") << Set([=](ArchivePage& p) {
        allDates(p);
        p.kindBox->setCurrentIndex(1);
    });
    QTest::newRow("one week") << Set([=](ArchivePage& p) {
        p.fromEdit->setDate(today.addDays(-20));
        p.toEdit->setDate(today.addDays(-14));
    });
    QTest::newRow("one day") << Set([=](ArchivePage& p) {
        p.fromEdit->setDate(today.addDays(-3));
        p.toEdit->setDate(today.addDays(-3));
    });
    QTest::newRow("positive") << Set([=](ArchivePage& p) {
        allDates(p);
        p.resultBox->setCurrentIndex(1);
    });
    QTest::newRow("negative") << Set([=](ArchivePage& p) {
        allDates(p);
        p.resultBox->setCurrentIndex(2);
    });
    QTest::newRow("at least 0.5") << Set([=](ArchivePage& p) {
        allDates(p);
        p.resultBox->setCurrentIndex(3);
        p.atLeastEdit->setValue(0.5);
    });
    QTest::newRow("test type") << Set([=](ArchivePage& p) {
        allDates(p);
        p.testTypeBox->setCurrentIndex(p.testTypeBox->findText(QStringLiteral("Road block")));
    });
    QTest::newRow("text: place, any case") << Set([=](ArchivePage& p) {
        allDates(p);
        p.searchEdit->setText(QStringLiteral("kraków"));
    });
    QTest::newRow("text: operator") << Set([=](ArchivePage& p) {
        allDates(p);
        p.searchEdit->setText(QStringLiteral(" Operator 12 "));
    });
    QTest::newRow("text: protocol") << Set([=](ArchivePage& p) {
        allDates(p);
        p.searchEdit->setText(QStringLiteral("p1002"));
    });
    QTest::newRow("text: subject") << Set([=](ArchivePage& p) {
        allDates(p);
        p.searchEdit->setText(QStringLiteral("Badany 99"));
    });
    QTest::newRow("last month's positives of one instrument") << Set([=](ArchivePage& p) {
        p.serialBox->setCurrentIndex(p.serialBox->findText(QStringLiteral("1001")));
        p.resultBox->setCurrentIndex(1);
    });
    QTest::newRow("IV, a place, a type, at least 0.2, two weeks") << Set([=](ArchivePage& p) {
        p.fromEdit->setDate(today.addDays(-14));
        p.kindBox->setCurrentIndex(2);
        p.searchEdit->setText(QStringLiteral("gdańsk"));
        p.testTypeBox->setCurrentIndex(p.testTypeBox->findText(QStringLiteral("Aktywny")));
        p.resultBox->setCurrentIndex(3);
        p.atLeastEdit->setValue(0.2);
    });
    // The expected count here is zero, so the first-rows loop in the test has nothing to compare
    // and only the counts and the label are checked.
    QTest::newRow("nothing matches") << Set([=](ArchivePage& p) {
        p.kindBox->setCurrentIndex(1);
        p.searchEdit->setText(QStringLiteral("Badany"));
    });
}

// The filter is read back from the page rather than built here, so the check covers the page's
// reading of its widgets against the database's counting of the same filter.
void ArchivePageTest::eachFilterAndTheirCombination() {
    using Set = std::function<void(ArchivePage&)>;
    QFETCH(Set, set);
    showPage();
    setFilter(set);
    const ArchiveFilter f = page().filter();
    const std::size_t expected = expectedCount(f);
    QCOMPARE(page().model->matching(), expected);
    // The model reports the full match count as its row count even though it holds only a few
    // pages at a time.
    QCOMPARE(page().model->rowCount(), static_cast<int>(expected));
    QCOMPARE(page().countLabel->text(), QStringLiteral("Testów: %1").arg(expected));
    // The first rows are the first matching tests, oldest first.
    std::vector<std::int32_t> want;
    // The first five matches in generator order, compared by test number in column 2 with the
    // first five rows the page shows.
    for (std::int64_t i = 0; i < kTests && want.size() < 5; ++i) {
        const auto t = test::sampleTest(i, kTests, today_, kDays);
        if (matches(t, f)) {
            want.push_back(t.testNumber);
        }
    }
    for (std::size_t r = 0; r < want.size(); ++r) {
        QCOMPARE(page().model->index(static_cast<int>(r), 2).data().toString(),
                 QString::number(want[r]));
    }
}

// Three key clicks arrive before the pause ends: right after them no filter has been applied and
// the count is unchanged; then exactly one application follows, so the three keystrokes cause a
// single query.
void ArchivePageTest::typingAppliesAfterAPause() {
    showPage();
    const std::size_t before = page().model->matching();
    QSignalSpy applied(&page(), &ArchivePage::filterApplied);
    QTest::keyClicks(page().searchEdit, QStringLiteral("Gda"));
    // Nothing yet: the pause has not passed.
    QCOMPARE(applied.count(), 0);
    QCOMPARE(page().model->matching(), before);
    QVERIFY(applied.wait(5000));
    QCOMPARE(applied.count(), 1);
    QCOMPARE(page().model->matching(), expectedCount(page().filter()));
    QVERIFY(page().model->matching() < before);
}

// Columns 4, 0, 3, 7 and 10 are the date, serial, result, kind and place, as the row names and the
// key function in the test show.
void ArchivePageTest::sortsByHeaderInTheDatabase_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("descending");
    QTest::newRow("date, newest first") << 4 << true;
    QTest::newRow("serial") << 0 << false;
    QTest::newRow("result, highest first") << 3 << true;
    QTest::newRow("kind") << 7 << false;
    QTest::newRow("place, descending") << 10 << true;
}

// Kind index 0 takes every kind within the default thirty-day window; setting the sort indicator
// triggers the sort, which must not change the count.
void ArchivePageTest::sortsByHeaderInTheDatabase() {
    QFETCH(int, column);
    QFETCH(bool, descending);
    showPage();
    setFilter([](ArchivePage& p) { p.kindBox->setCurrentIndex(0); });
    const std::size_t count = page().model->matching();
    page().table->horizontalHeader()->setSortIndicator(column, descending ? Qt::DescendingOrder
                                                                          : Qt::AscendingOrder);
    QCOMPARE(page().model->matching(), count);
    QCOMPARE(page().model->query().sort, archiveSortOfColumn(static_cast<std::size_t>(column)));
    QCOMPARE(page().model->query().descending, descending);

    // The expected order made here: every matching test, sorted on the column's value,
    // then by time.
    const ArchiveFilter f = page().filter();
    std::vector<archive::ArchiveTest> tests;
    for (std::int64_t i = 0; i < kTests; ++i) {
        auto t = test::sampleTest(i, kTests, today_, kDays);
        if (matches(t, f)) {
            tests.push_back(std::move(t));
        }
    }
    // The value the column sorts on; date, the default case, compares as ISO text, which orders by
    // time.
    const auto key = [column](const archive::ArchiveTest& t) -> QVariant {
        switch (column) {
        case 0:
            return t.serial;
        case 3:
            return t.result;
        case 7:
            return QString::fromLatin1(archive::grammarName(t.grammar));
        case 10:
            return QString::fromStdString(t.testPlace.value_or(""));
        default:
            return QString::fromStdString(archive::isoTimeOf(t.testTime).value_or(""));
        }
    };
    // Stable sort on the key keeps generator order, oldest first, among equal keys, which is right
    // for ascending order.
    std::stable_sort(tests.begin(), tests.end(), [&](const auto& a, const auto& b) {
        const QVariant ka = key(a), kb = key(b);
        const int c = QVariant::compare(ka, kb) == QPartialOrdering::Less      ? -1
                      : QVariant::compare(ka, kb) == QPartialOrdering::Greater ? 1
                                                                               : 0;
        return descending ? c > 0 : c < 0;
    });
    // For descending order ties go newest first, so each run of equal keys is reversed: keys B at
    // t1, A at t2, B at t3 sort to B(t1), B(t3), A(t2), and reversing the B run gives B(t3),
    // B(t1), A(t2).
    if (descending) {
        // Equal keys: newest first as well.
        std::stable_sort(tests.begin(), tests.end(), [&](const auto& a, const auto& b) {
            return QVariant::compare(key(a), key(b)) == QPartialOrdering::Greater;
        });
        for (std::size_t i = 0; i < tests.size();) {
            std::size_t j = i;
            while (j < tests.size() && QVariant::compare(key(tests[j]), key(tests[i])) ==
                                           QPartialOrdering::Equivalent) {
                ++j;
            }
            std::reverse(tests.begin() + static_cast<std::ptrdiff_t>(i),
                         tests.begin() + static_cast<std::ptrdiff_t>(j));
            i = j;
        }
    }
    // Rows 0 to 2, row 5000 and the last row; row 5000 exists because the thirty-day window holds
    // over a third of the sample, and it and the last row lie far outside the first pages, so the
    // model must fetch them.
    for (const int row : {0, 1, 2, 5000, static_cast<int>(count) - 1}) {
        QCOMPARE(page().model->index(row, 2).data().toString(),
                 QString::number(tests[static_cast<std::size_t>(row)].testNumber));
    }
}

// Going back kDays makes every stored test match, as the count check confirms; the scroll bar is
// then stepped in 21 positions from top to bottom, with events processed after each so the model
// loads the rows in view, and the rows held must never exceed the page limit.
void ArchivePageTest::scrollingHoldsOnlyAFewPages() {
    showPage();
    setFilter([](ArchivePage& p) { p.fromEdit->setDate(QDate::currentDate().addDays(-kDays)); });
    QCOMPARE(page().model->matching(), static_cast<std::size_t>(kTests));
    QScrollBar* bar = page().table->verticalScrollBar();
    for (int step = 0; step <= 20; ++step) {
        bar->setValue(bar->maximum() * step / 20);
        QCoreApplication::processEvents();
        QVERIFY(page().model->rowsHeld() <=
                ArchiveTableModel::kPageRows * ArchiveTableModel::kPagesKept);
    }
    QCOMPARE(page().model->index(kTests - 1, 2).data().toString(), QString::number(kTests));
    QVERIFY(page().model->rowsHeld() <=
            ArchiveTableModel::kPageRows * ArchiveTableModel::kPagesKept);
}

// Exports the positives of instrument 2002 and compares the file byte for byte with CSV built from
// the same query listed straight from the store, through the same row and CSV functions; the line
// count is the tests plus the header row.
void ArchivePageTest::exportsExactlyTheFilteredTests() {
    showPage();
    setFilter([](ArchivePage& p) {
        p.serialBox->setCurrentIndex(p.serialBox->findText(QStringLiteral("2002")));
        p.resultBox->setCurrentIndex(1);
    });
    const std::size_t count = page().model->matching();
    QVERIFY(count > 100);
    const QString path = saveAs(QStringLiteral("filtered.csv"), &TfMain::EksportujdoCSV1Click);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();

    // The same tests listed straight from the store, through the table's writer.
    auto store = archive::openArchiveStore(location_);
    const auto tests = store->list(page().model->query(), {});
    QCOMPARE(tests.size(), count);
    for (const auto& t : tests) {
        QCOMPARE(t.serial, 2002);
        QVERIFY(t.result > 0);
    }
    const std::string want = tableToCsv(archiveTableRows(
        tests, page().fstTexts(), page().texts().columns, page().regionalFormat()));
    QCOMPARE(written, QByteArray::fromStdString(want));
    QCOMPARE(written.count("\r\n"), static_cast<qsizetype>(count + 1));
    QVERIFY(written.startsWith("Numer seryjny,Protok\xF3\xB3,Numer testu,"));
    QVERIFY(fixture_->dialogs.lastFilter.endsWith(QStringLiteral("(*.csv)")));
}

void ArchivePageTest::exportEqualsTheCommandLine_data() {
    using Set = std::function<void(ArchivePage&)>;
    QTest::addColumn<Set>("set");
    QTest::newRow("the last 30 days") << Set([](ArchivePage&) {});
    QTest::newRow("instrument, positive") << Set([](ArchivePage& p) {
        p.serialBox->setCurrentIndex(p.serialBox->findText(QStringLiteral("2002")));
        p.resultBox->setCurrentIndex(1);
    });
    QTest::newRow("IV, at least, text") << Set([](ArchivePage& p) {
        p.kindBox->setCurrentIndex(2);
        p.resultBox->setCurrentIndex(3);
        p.atLeastEdit->setValue(0.5);
        p.searchEdit->setText(QStringLiteral(" gda "));
    });
    QTest::newRow("FST, test type, negative, 60 days") << Set([](ArchivePage& p) {
        p.fromEdit->setDate(QDate::currentDate().addDays(-kDays));
        p.kindBox->setCurrentIndex(1);
        p.testTypeBox->setCurrentIndex(p.testTypeBox->findText(QStringLiteral("Road block")));
        p.resultBox->setCurrentIndex(2);
    });
}

// The page's CSV of the filtered tests is, byte for byte, what `vorpanel-cli archive
// export` writes for the same archive and filters (under a regional format the command
// line also writes: day.month.year and a decimal comma).
void ArchivePageTest::exportEqualsTheCommandLine() {
    QFETCH(std::function<void(ArchivePage&)>, set);
    // A German default locale makes the page write a decimal comma and day.month.year dates; the
    // scope guard restores the C locale even when a check fails, so later test functions are not
    // affected.
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    const auto restoreLocale = qScopeGuard([] { QLocale::setDefault(QLocale::c()); });
    showPage();
    setFilter(set);
    const ArchiveFilter f = page().filter();
    const std::size_t count = page().model->matching();
    QVERIFY(count > 0);
    const QString path = saveAs(QStringLiteral("page.csv"), &TfMain::EksportujdoCSV1Click);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    QCOMPARE(written.count("\r\n"), static_cast<qsizetype>(count + 1));

    // "--csv -" makes the command line write to its standard output, which is compared with the
    // page's file; the decimal separator matches the German locale set above.
    std::vector<std::string> args = {
        "archive", "export", "--db", location_, "--lang-file", langFile(), "--decimal-separator",
        ",",       "--csv",  "-"};
    // Options are added only for the parts of the page's filter that are set; an at-least value
    // goes out through QString::number, so 0.5 becomes "0.5".
    const auto add = [&](const char* option, const std::string& value) {
        args.push_back(option);
        args.push_back(value);
    };
    if (f.serial) {
        add("--serial", std::to_string(*f.serial));
    }
    if (f.grammar) {
        add("--grammar", archive::grammarName(*f.grammar));
    }
    if (!f.from.empty()) {
        add("--from", f.from);
    }
    if (!f.to.empty()) {
        add("--to", f.to);
    }
    if (f.result == ArchiveFilter::Result::Positive) {
        add("--result", "positive");
    } else if (f.result == ArchiveFilter::Result::Negative) {
        add("--result", "negative");
    } else if (f.result == ArchiveFilter::Result::AtLeast) {
        add("--at-least", QString::number(f.atLeast).toStdString());
    }
    if (f.testType) {
        add("--test-type", *f.testType);
    }
    if (!f.text.empty()) {
        add("--text", f.text);
    }
    // The command line runs in a scratch folder of its own inside the test's folder.
    const std::filesystem::path scratch = dir_.filePath(QStringLiteral("cli")).toStdString();
    std::filesystem::create_directories(scratch);
    const test::ProgramResult cli =
        test::runProgram(VORPANEL_BINARY_DIR "/src/cli/vorpanel-cli", args, "/dev/null", scratch);
    QVERIFY2(cli.started && cli.status == 0, cli.err.c_str());
    QCOMPARE(QByteArray::fromStdString(cli.out), written);
}

// Kind index 2 exports the IV tests to a spreadsheet; the size check only shows the file is more
// than an empty shell.
void ArchivePageTest::printAndXlsTakeTheFilteredTests() {
    showPage();
    setFilter([](ArchivePage& p) { p.kindBox->setCurrentIndex(2); });
    const QString path = saveAs(QStringLiteral("filtered.xlsx"), &TfMain::ZapiszdoXLS1Click);
    QVERIFY(QFile::exists(path));
    QVERIFY(QFileInfo(path).size() > 1000);
    // The FST table page in front: its own (empty) table is exported, not the archive.
    fixture_->window->AdvOfficePager1->setCurrentWidget(fixture_->window->AdvOfficePager12);
    QVERIFY(!fixture_->window->archivePageInFront());
    const QString tablePath = saveAs(QStringLiteral("table.csv"), &TfMain::EksportujdoCSV1Click);
    QFile table(tablePath);
    QVERIFY(table.open(QIODevice::ReadOnly));
    QCOMPARE(table.readAll().count("\r\n"), 2);
}

// The table gets a fixed size so the rows in view are stable; one scroll step moves one row, so
// scrolling to 40000 puts row 40000 at the top, which is checked before going on.
void ArchivePageTest::newTestsAppearWithoutLosingViewOrSelection() {
    showPage();
    setFilter([](ArchivePage& p) { p.fromEdit->setDate(QDate::currentDate().addDays(-kDays)); });
    QTableView* table = page().table;
    table->resize(600, 400);
    // The operator scrolls to the middle and selects two tests.
    const int top = 40000;
    table->verticalScrollBar()->setValue(top);
    QCoreApplication::processEvents();
    const int topRow = table->rowAt(0);
    QCOMPARE(topRow, top);
    table->selectionModel()->setCurrentIndex(page().model->index(top + 3, 1),
                                             QItemSelectionModel::ClearAndSelect |
                                                 QItemSelectionModel::Rows);
    table->selectionModel()->select(page().model->index(top + 5, 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // Tests are remembered by test number, not by row, because tests inserted before the view
    // shift the rows.
    const QString topTest = page().model->index(top, 2).data().toString();
    const QString currentTest = page().model->index(top + 3, 2).data().toString();
    const QString otherSelected = page().model->index(top + 5, 2).data().toString();

    // A download brings tests that fall before and after the view, in batches, as the
    // archive writer stores them; the page is told after each.
    auto writer = archive::openArchiveStore(location_);
    std::size_t expected = page().model->matching();
    // Three batches of 50 tests each; generator indexes k*1000+batch spread them over the sample's
    // span, before and after the view, and test numbers 900000+batch*100+k keep them distinct,
    // from 900000 up to 900249.
    for (int batch = 0; batch < 3; ++batch) {
        archive::ArchiveBatch b;
        for (int k = 0; k < 50; ++k) {
            auto t = test::sampleTest(k * 1000 + batch, kTests, today_, kDays, "live");
            t.serial = 3001;
            t.testNumber = 900000 + batch * 100 + k;
            b.tests.push_back(t);
        }
        writer->store(b);
        expected += 50;
        // The page is told by hand after each store, as the writer would tell it; the top test,
        // the current test and both selected tests must stay the same.
        page().archiveChanged();
        QCOMPARE(page().model->matching(), expected);
        QCOMPARE(page().countLabel->text(), QStringLiteral("Testów: %1").arg(expected));
        QCOMPARE(page().model->index(table->rowAt(0), 2).data().toString(), topTest);
        QCOMPARE(page().model->index(table->currentIndex().row(), 2).data().toString(),
                 currentTest);
        QStringList selected;
        for (const QModelIndex& index : table->selectionModel()->selectedRows()) {
            selected << page().model->index(index.row(), 2).data().toString();
        }
        selected.sort();
        QStringList wantSelected{currentTest, otherSelected};
        wantSelected.sort();
        QCOMPARE(selected, wantSelected);
    }
    // The new instrument is offered, and new tests outside the filter change nothing.
    QVERIFY(page().serialBox->findText(QStringLiteral("3001")) > 0);
    archive::ArchiveBatch old;
    auto t = test::sampleTest(0, kTests, today_, kDays, "live");
    // Moves the test's date out of the filtered span, so storing it must leave the match count as
    // it was.
    t.testTime.year = 10;
    t.testNumber = 999999;
    old.tests.push_back(t);
    writer->store(old);
    page().archiveChanged();
    QCOMPARE(page().model->matching(), expected);
}

// The first IV test placed in Łódź; its record text must carry the place, the subject, the kind
// and the raw bytes it came from.
void ArchivePageTest::recordViewShowsFieldsAndRawBytes() {
    showPage();
    setFilter([](ArchivePage& p) {
        p.kindBox->setCurrentIndex(2);
        p.searchEdit->setText(QStringLiteral("Łódź"));
    });
    QVERIFY(page().model->matching() > 0);
    const QString text = page().recordText(0);
    QVERIFY2(text.contains(QStringLiteral("Miejsce: Łódź")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Badany: Badany ")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Rodzaj: IV")), qPrintable(text));
    QVERIFY2(
        text.contains(QStringLiteral("Surowe dane, z których pochodzi:\r\nraw bytes of sample")),
        qPrintable(text));

    // Double-click opens the view through the seam.
    QString shown;
    // The dialog seam captures the text of the view and returns Rejected, so no modal dialog
    // blocks the test.
    fixture_->dialogs.runDialog = [&](QDialog& dialog) {
        if (auto* view = dialog.findChild<QPlainTextEdit*>(QStringLiteral("archiveRecordText"))) {
            shown = view->toPlainText();
        }
        return int(QDialog::Rejected);
    };
    emit page().table->doubleClicked(page().model->index(0, 3));
    // The record text uses CRLF line ends while the plain text view holds LF, so the captured text
    // is compared with the record text converted.
    QCOMPARE(shown, QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

// Widens section 8 and moves logical column 11 to the first visual place, then starts a new window
// seeded with the settings copied from the old one.
void ArchivePageTest::columnWidthsAndOrderAreRemembered() {
    showPage();
    QHeaderView* header = page().table->horizontalHeader();
    header->resizeSection(8, 177);
    header->moveSection(header->visualIndex(11), 0);
    QCOMPARE(header->logicalIndex(0), 11);
    // The settings are copied before the window is destroyed, so the width and the order must
    // already be written when they change, not only when the window closes.
    const auto settings = fixture_->settings.values();
    cleanup();
    fixture_ = std::make_unique<WindowFixture>(
        [settings](MemorySettingsStore& s) {
            for (const auto& [name, value] : settings) {
                s.write(name, value);
            }
        },
        true, langFile());
    QHeaderView* again = page().table->horizontalHeader();
    QCOMPARE(again->sectionSize(8), 177);
    QCOMPARE(again->logicalIndex(0), 11);
}

// Every bold header, also beside the sort indicator, and the serial numbers, test numbers
// and dates with their time of the rows shown, without the operator widening a column.
void ArchivePageTest::headersSerialsAndDatesShowWhole() {
    // For each column a header style option with a sort indicator is built, so the label's room
    // excludes the indicator's area; the bold header text must fit in that room at the section's
    // current size.
    showPage();
    QTRY_VERIFY(page().model->rowCount() > 0);
    QTableView* table = page().table;
    QHeaderView* header = table->horizontalHeader();
    const QFontMetrics bold(header->font());
    for (int c = 0; c < header->count(); ++c) {
        const QString text = page().model->headerData(c, Qt::Horizontal).toString();
        QStyleOptionHeader option;
        option.initFrom(header);
        option.state |= QStyle::State_Horizontal;
        option.orientation = Qt::Horizontal;
        option.sortIndicator = QStyleOptionHeader::SortDown;
        option.rect = QRect(0, 0, header->sectionSize(c), header->height());
        const int room =
            header->style()->subElementRect(QStyle::SE_HeaderLabel, &option, header).width();
        QVERIFY2(room >= bold.horizontalAdvance(text),
                 qPrintable(QStringLiteral("%1: %2 px").arg(text).arg(header->sectionSize(c))));
    }
    // Columns 0, 2, 4 and 11 must already be as wide as the widest content of the rows shown.
    for (int c : {0, 2, 4, 11}) {
        const int content = static_cast<QAbstractItemView*>(table)->sizeHintForColumn(c);
        QVERIFY2(header->sectionSize(c) >= content, qPrintable(QStringLiteral("column %1: %2 < %3")
                                                                   .arg(c)
                                                                   .arg(header->sectionSize(c))
                                                                   .arg(content)));
    }
}

// A file of 4096 'x' bytes under an SQLite name; the window built on it must have no store and no
// rows, and its count label must name the message and the path instead.
void ArchivePageTest::unavailableArchiveShowsItsMessage() {
    const std::string bad = dir_.filePath(QStringLiteral("not-a-db.sqlite")).toStdString();
    {
        QFile file(QString::fromStdString(bad));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
    }
    fixture_ = std::make_unique<WindowFixture>(
        [bad](MemorySettingsStore& s) { s.write(kSettingArchiveDatabase, bad); }, true, langFile());
    TfMain& window = *fixture_->window;
    window.show();
    window.AdvOfficePager1->setCurrentWidget(window.archivePage);
    QVERIFY(page().store() == nullptr);
    QCOMPARE(page().model->rowCount(), 0);
    QVERIFY2(page().countLabel->text().startsWith(QStringLiteral("Archiwum jest niedostępne:")),
             qPrintable(page().countLabel->text()));
    QVERIFY2(page().countLabel->text().contains(QString::fromStdString(bad)),
             qPrintable(page().countLabel->text()));
}

QTEST_MAIN(ArchivePageTest)
#include "archive_page_test.moc"
