// The find bar on both pages of the main window, under the offscreen platform: keys, marks,
// the count, text arriving while the bar is open, and the texts of the four languages.

#include "console_test_support.h"

#include "console/find_bar.h"
#include "console/find_command.h"
#include "console/fst_table_model.h"
#include "console/table_finder.h"
#include "console/text_page_finder.h"
#include "console/text_page_view.h"
#include "platform/qt/qstring_cp1250.h"

#include <QAction>
#include <QActionGroup>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using namespace vorpanel;
using namespace vorpanel::test;

namespace {

// Opens the main window's find command on the text page and on the FST table and checks what the
// operator sees: which bar is shown, the current match, the "n / m" count and the not-found
// message. It also checks the scroll position, the marks painted on the page and the selected cell
// of the grid. Text reaches the page through setText or through AsIVData, as from the link, and
// FST records arrive through AsFSTItem; refreshDisplay moves both into the widgets before anything
// is read back. The text finder reports its current match as a byte offset into the page, or
// FindQuery::npos for none. The count can settle after the current match, so tests call
// finishCount or wait with QTRY_COMPARE before reading it.
std::string cp(const char* utf8) {
    return toCp1250(QString::fromUtf8(utf8)).value();
}

std::string numberedLines(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += "line " + std::to_string(i) + "\r\n";
    }
    return text;
}

// Records differ only in the test number, so a search for digits such as 17 matches in the test
// number column; the serial 4711 holds no 17.
TASFSTData fstRecord(int testNumber) {
    TASFSTData d;
    d.SerialNumber = 4711;
    d.Protocol.assign("Police");
    d.TestNumber = testNumber;
    d.Result = 0.0456F;
    d.TestTime = p_dt{5, 4, 3, 2, 1, 26};
    d.TestType.assign("PASSIVE");
    d.TestStatus.assign("Sample criteria met");
    d.RecordsReceived = 2;
    d.TestsTotal = 9;
    return d;
}

// The window shown and active, so that its shortcuts work.
void showActive(TfMain& w) {
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
}

// Pixels of the text page painted in `colour`.
int pixelsOf(const TfMain& w, const QColor& colour) {
    const QImage image = w.Memo->viewport()->grab().toImage();
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            count += image.pixelColor(x, y) == colour ? 1 : 0;
        }
    }
    return count;
}

// The page paints the current match in kCurrentMark and the other matches in kOtherMark; pixelsOf
// tells them apart only by these exact values.
const QColor kCurrentMark(255, 150, 50);
const QColor kOtherMark(255, 235, 120);

// The visible lines are the half-open range that starts at firstVisibleLine and spans
// visibleLineCount lines.
bool lineInView(const TfMain& w, std::size_t line) {
    const int first = w.Memo->firstVisibleLine();
    return static_cast<int>(line) >= first &&
           static_cast<int>(line) < first + w.Memo->visibleLineCount();
}

} // namespace

class FindBarTest : public QObject {
    Q_OBJECT
private slots:
    // Test mode keeps QStandardPaths away from the user's own folders, and the C locale fixes
    // number and date formatting for every test.
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        QLocale::setDefault(QLocale::c());
    }

    // Ctrl+F is the window's: it opens the bar even with the locked text page in focus.
    void ctrlFOpensTheBarOfThePageInFront() {
        WindowFixture f;
        TfMain& w = *f.window;
        showActive(w);
        FindCommand& find = *w.findCommand;
        // The action sits on the Edycja1 menu and carries the standard Find key.
        QVERIFY(w.Edycja1->actions().contains(find.action));
        QCOMPARE(find.action->shortcut(), QKeySequence(QKeySequence::Find));
        QVERIFY(find.textBar->isHidden());
        // Focus sits on the locked text page; the keystroke must still reach the window's action.
        w.Memo->setFocus();
        QTest::keyClick(w.Memo, Qt::Key_F, Qt::ControlModifier);
        QVERIFY(find.textBar->isVisible());
        QVERIFY(find.textBar->edit->hasFocus());
        QVERIFY(find.tableBar->isHidden());
        // While its bar is open, the text page holds its view and new text does not move it.
        // Closing the bar releases it.
        QVERIFY(w.Memo->holdsView());

        w.AdvOfficePager1->setCurrentWidget(w.AdvOfficePager12);
        // On the table page the same shortcut opens the table bar instead.
        QTest::keyClick(&w, Qt::Key_F, Qt::ControlModifier);
        QVERIFY(find.tableBar->isVisible());

        QTest::keyClick(find.tableBar->edit, Qt::Key_Escape);
        QVERIFY(find.tableBar->isHidden());
        w.AdvOfficePager1->setCurrentWidget(w.AdvOfficePager11);
        QVERIFY(find.textBar->isVisible()); // each page keeps its own bar
        QTest::keyClick(find.textBar->edit, Qt::Key_Escape);
        QVERIFY(find.textBar->isHidden());
        QVERIFY(!w.Memo->holdsView());
    }

    void textPageMatchScrolledIntoView() {
        WindowFixture f;
        TfMain& w = *f.window;
        showActive(w);
        std::string text = numberedLines(3000);
        const std::size_t offset = text.size() + 6;
        text += cp("Wynik ŻÓŁĆ 17\r\n") + numberedLines(3000);
        w.textPage().setText(text);
        w.refreshDisplay();
        QVERIFY(lineInView(w, 0));

        w.findCommand->open();
        FindBar& bar = *w.findCommand->textBar;
        // A lowercase query finds the uppercase letters of the cp1250 text, so with Aa off the
        // search ignores case for these letters too.
        bar.edit->setText(QString::fromUtf8("żółć"));
        QCOMPARE(w.findCommand->textFinder->current(), offset);
        // Typing the query alone jumps to the match and scrolls it into view.
        QVERIFY(lineInView(w, 3000));
        w.findCommand->textFinder->finishCount();
        QCOMPARE(bar.count->text(), QStringLiteral("1 / 1"));
        QVERIFY(bar.message->text().isEmpty());

        // Case matters once "Aa" is on.
        bar.caseButton->click();
        QCOMPARE(bar.count->text(), QStringLiteral("0"));
        QCOMPARE(w.findCommand->textFinder->current(), FindQuery::npos);
        bar.caseButton->click();
        QCOMPARE(w.findCommand->textFinder->current(), offset);
    }

    void keysStepThroughMatchesAndGoRound() {
        WindowFixture f;
        TfMain& w = *f.window;
        showActive(w);
        // abc in any case starts at bytes 0, 4 and 8. It also starts at 14, after the 13 bytes of
        // the first line with its CR LF and the x.
        w.textPage().setText("abc ABC Abc\r\nxabc");
        w.refreshDisplay();
        QTest::keyClick(&w, Qt::Key_F, Qt::ControlModifier);
        FindBar& bar = *w.findCommand->textBar;
        const TextPageFinder& finder = *w.findCommand->textFinder;
        QTest::keyClicks(bar.edit, QStringLiteral("abc"));
        QCOMPARE(finder.current(), std::size_t{0});
        // Each typed letter starts a new search, and the count is awaited.
        QTRY_COMPARE(bar.count->text(), QStringLiteral("1 / 4"));

        // F3, Return and Enter step forward, Shift with F3 or Return steps back, and both ends
        // wrap round.
        QTest::keyClick(bar.edit, Qt::Key_F3);
        QCOMPARE(finder.current(), std::size_t{4});
        QCOMPARE(bar.count->text(), QStringLiteral("2 / 4"));
        QTest::keyClick(bar.edit, Qt::Key_Return);
        QCOMPARE(finder.current(), std::size_t{8});
        QTest::keyClick(bar.edit, Qt::Key_Enter);
        QCOMPARE(finder.current(), std::size_t{14});
        QTest::keyClick(bar.edit, Qt::Key_F3);
        QCOMPARE(finder.current(), std::size_t{0}); // round to the top
        QTest::keyClick(bar.edit, Qt::Key_F3, Qt::ShiftModifier);
        QCOMPARE(finder.current(), std::size_t{14}); // round to the end
        QCOMPARE(bar.count->text(), QStringLiteral("4 / 4"));
        QTest::keyClick(bar.edit, Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(finder.current(), std::size_t{8});
        bar.previousButton->click();
        QCOMPARE(finder.current(), std::size_t{4});
        bar.nextButton->click();
        QCOMPARE(finder.current(), std::size_t{8});

        // F3 belongs to the bar only while it is open.
        QTest::keyClick(bar.edit, Qt::Key_Escape);
        QVERIFY(bar.isHidden());
        // Sent to the window with the bar closed, F3 does not step the finder.
        QTest::keyClick(&w, Qt::Key_F3);
        QCOMPARE(finder.current(), std::size_t{8});
    }

    void marksPaintedInTheLinesShown() {
        WindowFixture f;
        TfMain& w = *f.window;
        showActive(w);
        w.textPage().setText("Wynik 1\r\nwynik 2\r\nWYNIK 3\r\n");
        w.refreshDisplay();
        // Before any search, nothing on the page has the current-match colour.
        QCOMPARE(pixelsOf(w, kCurrentMark), 0);
        w.findCommand->open();
        w.findCommand->textBar->edit->setText(QStringLiteral("wynik"));
        const int current = pixelsOf(w, kCurrentMark);
        const int others = pixelsOf(w, kOtherMark);
        QVERIFY(current > 0);
        QVERIFY(others > current); // two other matches, each as wide as the current one
        w.findCommand->textBar->close();
        // Closing the bar removes both kinds of mark.
        QCOMPARE(pixelsOf(w, kCurrentMark), 0);
        QCOMPARE(pixelsOf(w, kOtherMark), 0);
    }

    void noMatchShowsTheMessage() {
        // The real language file gives the not-found message its Polish text.
        WindowFixture f({}, true, VORPANEL_SOURCE_DIR "/data/lang.ini");
        TfMain& w = *f.window;
        showActive(w);
        w.textPage().setText("Numer testu 17\r\n");
        w.refreshDisplay();
        w.findCommand->open();
        FindBar& bar = *w.findCommand->textBar;
        // No such text: the message appears and the count is 0.
        bar.edit->setText(QStringLiteral("Numer testu 18"));
        QCOMPARE(bar.message->text(), QStringLiteral("Nie znaleziono"));
        QCOMPARE(bar.count->text(), QStringLiteral("0"));
        // A query that is a prefix of a longer number still matches, and the message clears.
        bar.edit->setText(QStringLiteral("Numer testu 1"));
        QVERIFY(bar.message->text().isEmpty());
        // An empty query shows neither a message nor a count.
        bar.edit->clear();
        QVERIFY(bar.message->text().isEmpty());
        QVERIFY(bar.count->text().isEmpty());
    }

    // Text that arrives keeps the operator's place; the count grows with it.
    void arrivingTextDoesNotMoveTheView() {
        WindowFixture f;
        TfMain& w = *f.window;
        showActive(w);
        w.textPage().setText(numberedLines(100) + "Kod Bledu 3\r\n" + numberedLines(3000));
        w.refreshDisplay();
        w.findCommand->open();
        FindBar& bar = *w.findCommand->textBar;
        bar.edit->setText(QStringLiteral("kod bledu"));
        // This is the view's first line before new text arrives; it must not change.
        const int first = w.Memo->firstVisibleLine();
        QVERIFY(lineInView(w, 100));
        const std::size_t current = w.findCommand->textFinder->current();

        // The match is cut across two chunks. Once both have arrived it counts, making three
        // matches with KOD BLEDU 5, while the current match and the view stay put.
        w.AsIVData(&w.AsIV(), "Kod Bl");
        w.AsIVData(&w.AsIV(), "edu 4\r\nKOD BLEDU 5\r\n");
        w.refreshDisplay();
        QCOMPARE(w.Memo->firstVisibleLine(), first);
        QCOMPARE(w.findCommand->textFinder->current(), current);
        QTRY_COMPARE(bar.count->text(), QStringLiteral("1 / 3"));

        // Replaced text under the current match: no current match, the count follows.
        w.textPage().setText("nothing here\r\n");
        w.refreshDisplay();
        QTRY_COMPARE(bar.count->text(), QStringLiteral("0"));
        QCOMPARE(w.findCommand->textFinder->current(), FindQuery::npos);

        // Closed, the page follows the text again.
        bar.close();
        w.textPage().setText(numberedLines(3000));
        w.AsIVData(&w.AsIV(), "end");
        w.refreshDisplay();
        QVERIFY(lineInView(w, 3000));
    }

    void tableSelectsMatchingRowsAndFiltersNothing() {
        WindowFixture f;
        TfMain& w = *f.window;
        showActive(w);
        // Rows keep arrival order, so 17 and 117 sit at rows 1 and 3.
        for (int number : {5, 17, 30, 117, 8}) {
            TASFSTData d = fstRecord(number);
            w.AsFSTItem(&w.AsFST(), &d);
        }
        w.refreshDisplay();
        w.AdvOfficePager1->setCurrentWidget(w.AdvOfficePager12);
        QTest::keyClick(&w, Qt::Key_F, Qt::ControlModifier);
        FindBar& bar = *w.findCommand->tableBar;
        QVERIFY(bar.isVisible());
        QTest::keyClicks(bar.edit, QStringLiteral("17"));
        // The matching cell becomes current; column 2 holds the test number.
        QCOMPARE(w.Grid->currentIndex().row(), 1);
        QCOMPARE(w.Grid->currentIndex().column(), 2);
        QVERIFY(w.Grid->selectionModel()->isRowSelected(1, {}));
        QCOMPARE(bar.count->text(), QStringLiteral("1 / 2"));
        QTest::keyClick(bar.edit, Qt::Key_F3);
        QCOMPARE(w.Grid->currentIndex().row(), 3);
        QCOMPARE(bar.count->text(), QStringLiteral("2 / 2"));
        QTest::keyClick(bar.edit, Qt::Key_Return);
        QCOMPARE(w.Grid->currentIndex().row(), 1);
        QTest::keyClick(bar.edit, Qt::Key_F3, Qt::ShiftModifier);
        QCOMPARE(w.Grid->currentIndex().row(), 3);
        QCOMPARE(w.gridModel->rowCount(), 5); // nothing filtered

        // A row that arrives changes the count, not the selection.
        TASFSTData d = fstRecord(217);
        w.AsFSTItem(&w.AsFST(), &d);
        w.refreshDisplay();
        // Row 5, number 217, also matches. The current match stays on row 3, which is now the
        // second of three.
        QTRY_COMPARE(bar.count->text(), QStringLiteral("2 / 3"));
        QCOMPARE(w.Grid->currentIndex().row(), 3);

        // Any column: the test type's text.
        bar.edit->setText(QStringLiteral("PASYWNY"));
        QCOMPARE(w.Grid->currentIndex().row(), 3);
        QCOMPARE(w.Grid->currentIndex().column(), 5);
        QCOMPARE(bar.count->text(), QStringLiteral("4 / 6"));

        // No match leaves the selection on row 3 and shows the message.
        bar.edit->setText(QStringLiteral("999"));
        QCOMPARE(bar.count->text(), QStringLiteral("0"));
        QVERIFY(!bar.message->isHidden());
        QCOMPARE(w.Grid->currentIndex().row(), 3);
    }

    void textsOfEveryLanguage() {
        WindowFixture f({}, true, VORPANEL_SOURCE_DIR "/data/lang.ini");
        TfMain& w = *f.window;
        // The find action's caption and the not-found message expected for each language section.
        const struct {
            const char* language;
            const char* caption;
            const char* notFound;
        } expected[] = {{"Polski", "Znajdź", "Nie znaleziono"},
                        {"Česky", "Najít", "Nenalezeno"},
                        {"Slovensky", "Nájsť", "Nenájdené"},
                        {"English", "Find", "Not found"}};
        FindBar& bar = *w.findCommand->textBar;
        w.findCommand->open();
        for (const auto& e : expected) {
            QAction* item = nullptr;
            for (QAction* a : w.languageGroup->actions()) {
                // Menu texts may carry & mnemonics, which are dropped before comparing with the
                // language name.
                if (a->text().remove(QLatin1Char('&')) == QString::fromUtf8(e.language)) {
                    item = a;
                }
            }
            QVERIFY2(item != nullptr, e.language);
            // Switching language retitles the action, the tooltips, the placeholder and the
            // message; the Aa label stays the same in every language.
            w.LanguageItemClick(item);
            QCOMPARE(w.findCommand->action->text(), QString::fromUtf8(e.caption));
            for (QWidget* part :
                 {static_cast<QWidget*>(bar.nextButton), static_cast<QWidget*>(bar.previousButton),
                  static_cast<QWidget*>(bar.caseButton), static_cast<QWidget*>(bar.closeButton)}) {
                QVERIFY2(!part->toolTip().isEmpty(), e.language);
            }
            QVERIFY(!bar.edit->placeholderText().isEmpty());
            QCOMPARE(bar.caseButton->text(), QStringLiteral("Aa"));
            bar.edit->setText(QStringLiteral("no such text"));
            QCOMPARE(bar.message->text(), QString::fromUtf8(e.notFound));
            bar.edit->clear();
        }
    }
};

QTEST_MAIN(FindBarTest)
#include "find_bar_test.moc"
