// The print command on a real QPrinter writing PDF, read back with pdftotext.

#include "console/print_command.h"
#include "console/print_text_page.h"
#include "print_test_support.h"

#include <QFile>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <map>

using namespace vorpanel;
using vorpanel::testing::FakeDialogs;
using vorpanel::testing::runTool;

namespace {

// Accepts the print dialog with PDF output to `path` and the given copies.
std::function<int(QDialog&)> acceptToPdf(const QString& path, int copies = 1) {
    // The lambda captures the path and copy count by value, so the callback stays valid after
    // acceptToPdf returns; FakeDialogs::exec hands it whatever dialog the print command opens.
    return [path, copies](QDialog& dialog) {
        auto* printDialog = qobject_cast<QPrintDialog*>(&dialog);
        // Any dialog other than a print dialog is rejected, so an unexpected extra dialog ends the
        // command as a cancel instead of printing.
        if (!printDialog)
            return int(QDialog::Rejected);
        // The print command prints with the dialog's own printer, so setting PDF output, the file
        // and the copy count here before accepting means no physical printer is needed.
        printDialog->printer()->setOutputFormat(QPrinter::PdfFormat);
        printDialog->printer()->setOutputFileName(path);
        printDialog->printer()->setCopyCount(copies);
        return int(QDialog::Accepted);
    };
}

// The "-" argument makes pdftotext write to standard output. On failure this only warns, and the
// empty text then makes the callers' contains checks fail.
QString pdfText(const QString& pdf) {
    bool ok = false;
    const QByteArray text = runTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}, &ok);
    if (!ok)
        qWarning("pdftotext failed on %s", qPrintable(pdf));
    return QString::fromUtf8(text);
}

// Reads the count from pdfinfo's "Pages:" line. It returns -1 when the tool fails or the line is
// missing, which never equals an expected count.
int pdfPages(const QString& pdf) {
    bool ok = false;
    const QString info = QString::fromUtf8(runTool(QStringLiteral("pdfinfo"), {pdf}, &ok));
    const auto match = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// The page is 1-based as counted in pdfWords; x and y are the box's xMin and yMin.
struct WordBox {
    int page = 0;
    double x = 0;
    double y = 0;
};

// Every word of the PDF with the page and top-left corner of its box (pdftotext -bbox).
std::multimap<QString, WordBox> pdfWords(const QString& pdf) {
    bool ok = false;
    const QString html = QString::fromUtf8(runTool(
        QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")}, &ok));
    std::multimap<QString, WordBox> words;
    int page = 0;
    // One pattern matches both page starts and word elements. A page match only advances the
    // counter, so each word gets the page it follows; a word before any page element would get
    // page 0.
    const QRegularExpression token(
        QStringLiteral("<page |<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\"[^>]*>([^<]*)</word>"));
    for (auto it = token.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(0).startsWith(QStringLiteral("<page"))) {
            ++page;
            continue;
        }
        // Capture 3, the word text, is the key. A multimap keeps repeated words such as the header
        // on every page.
        words.emplace(m.captured(3),
                      WordBox{page, m.captured(1).toDouble(), m.captured(2).toDouble()});
    }
    return words;
}

// Builds lines "W001", "W002", and so on, zero-padded to three digits (i = 7 gives "W007"), so
// every key is distinct and can be rebuilt with arg(i, 3, 10, '0'). The literal is split so that
// 'd' is not read as part of the preceding hex escape.
std::vector<std::string> numberedLines(int count) {
    std::vector<std::string> lines;
    for (int i = 1; i <= count; ++i)
        lines.push_back("W" + QString::number(i).rightJustified(3, QLatin1Char('0')).toStdString() +
                        " \xA3\xF3"
                        "d\x9F");
    return lines;
}

// The point size is the page's size; the print path may cap it, as
// printFontIsCappedAtFourteenPoints checks.
PrintCommandInput textInput(std::vector<std::string> lines, int pointSize = 14) {
    PrintCommandInput input;
    input.textLines = std::move(lines);
    input.textFont = QFont(QStringLiteral("DejaVu Sans Mono"));
    input.textFont.setPointSize(pointSize);
    input.textFont.setBold(true);
    input.textFont.setItalic(true);
    return input;
}

} // namespace

class PrintTextPageTest : public QObject {
    Q_OBJECT
private slots:
    void printsHeaderPageNumberAndLinesInColumnOrder();
    void twoCopiesEachStartWithHeaderAndNumberOne();
    void cancelledDialogPrintsNothing();
    void emptyTextPagePrintsNothing();
    void printFontIsCappedAtFourteenPoints_data();
    void printFontIsCappedAtFourteenPoints();

private:
    // One temporary directory is shared by all slots. Each slot uses its own file name, and the
    // size test adds the point size, so data rows never overwrite each other's PDFs.
    QTemporaryDir dir_;
};

void PrintTextPageTest::printsHeaderPageNumberAndLinesInColumnOrder() {
    const QString pdf = dir_.filePath(QStringLiteral("text.pdf"));
    FakeDialogs dialogs;
    dialogs.onExec = acceptToPdf(pdf);
    // Exactly one exec call means the print dialog was the only dialog shown.
    QVERIFY(runPrintCommand(nullptr, dialogs, LanguageTexts{}, textInput(numberedLines(120))));
    QCOMPARE(dialogs.execCalls, 1);
    QVERIFY(dialogs.errors.empty());

    const QString text = pdfText(pdf);
    QVERIFY2(text.contains(QStringLiteral("Zentor International - wydruk z Vorpanel v3.2")),
             qPrintable(text.left(400)));
    QVERIFY(text.contains(QStringLiteral("Strona nr 1")));
    QVERIFY(text.contains(QString::fromUtf8("W001 Łódź")));
    QVERIFY(text.contains(QString::fromUtf8("W120 Łódź")));

    // Lines fill a column top to bottom, then the next column to the right starts at the top.
    const auto words = pdfWords(pdf);
    // A missing word maps to page -1, so a failed lookup trips the page >= 1 check. Only the first
    // match of a repeated word is returned.
    auto at = [&](const char* word) {
        const auto it = words.find(QString::fromLatin1(word));
        return it == words.end() ? WordBox{-1, -1, -1} : it->second;
    };
    const WordBox first = at("W001");
    QCOMPARE(first.page, 1);
    int breakAt = 0;
    // Walks from W002 to W120 and stops at the first column change. While page and x stay the
    // same, y must grow. At the break, breakAt = i, and the new column must be on the same page,
    // further right and higher.
    for (int i = 2; i <= 120 && breakAt == 0; ++i) {
        const WordBox previous =
            at(qPrintable(QStringLiteral("W%1").arg(i - 1, 3, 10, QLatin1Char('0'))));
        const WordBox current =
            at(qPrintable(QStringLiteral("W%1").arg(i, 3, 10, QLatin1Char('0'))));
        QVERIFY(current.page >= 1);
        if (current.page == previous.page && current.x == previous.x) {
            QVERIFY(current.y > previous.y);
        } else {
            breakAt = i;
            QCOMPARE(current.page, previous.page);
            QVERIFY(current.x > previous.x);
            QVERIFY(current.y < previous.y);
            // Column 2 starts at Y0, one line step above where column 1's first line stands.
            QVERIFY(current.y < first.y);
        }
    }
    // breakAt stays 0 if all 120 lines share one column, which fails here, as does a first column
    // of ten lines or fewer.
    QVERIFY2(breakAt > 10, "the lines should fill more than one column");
    const WordBox header = at("Zentor");
    QVERIFY(header.y < first.y);
    // The page number must stand below the last line of the first column (breakAt - 1), that is,
    // under the text.
    const WordBox number = at("Strona");
    QVERIFY(number.y >
            at(qPrintable(QStringLiteral("W%1").arg(breakAt - 1, 3, 10, QLatin1Char('0')))).y);
}

// Two copies of a three-line page give two PDF pages. Each copy has its own header and page number
// 1 rather than numbering on to 2.
void PrintTextPageTest::twoCopiesEachStartWithHeaderAndNumberOne() {
    const QString pdf = dir_.filePath(QStringLiteral("copies.pdf"));
    FakeDialogs dialogs;
    dialogs.onExec = acceptToPdf(pdf, 2);
    QVERIFY(runPrintCommand(nullptr, dialogs, LanguageTexts{}, textInput({"abc", "de", "f"})));
    QCOMPARE(pdfPages(pdf), 2);
    const QString text = pdfText(pdf);
    QCOMPARE(text.count(QStringLiteral("Zentor International - wydruk z Vorpanel v3.2")), 2);
    QCOMPARE(text.count(QStringLiteral("Strona nr 1")), 2);
    QCOMPARE(text.count(QStringLiteral("Strona nr 2")), 0);
}

void PrintTextPageTest::cancelledDialogPrintsNothing() {
    const QString pdf = dir_.filePath(QStringLiteral("cancelled.pdf"));
    FakeDialogs dialogs;
    dialogs.onExec = [](QDialog&) { return int(QDialog::Rejected); };
    QVERIFY(!runPrintCommand(nullptr, dialogs, LanguageTexts{}, textInput({"abc"})));
    QVERIFY(!QFile::exists(pdf));
    QVERIFY(dialogs.errors.empty());
}

// An empty page makes the command return false and write no PDF, even though the dialog callback
// would accept.
void PrintTextPageTest::emptyTextPagePrintsNothing() {
    const QString pdf = dir_.filePath(QStringLiteral("empty.pdf"));
    FakeDialogs dialogs;
    dialogs.onExec = acceptToPdf(pdf);
    QVERIFY(!runPrintCommand(nullptr, dialogs, LanguageTexts{}, textInput({})));
    QVERIFY(!QFile::exists(pdf));
    QVERIFY(dialogs.errors.empty());
}

// Each row gives the page size and the expected print size: 20 is cut to 14, while 14 and 8 pass
// unchanged.
void PrintTextPageTest::printFontIsCappedAtFourteenPoints_data() {
    QTest::addColumn<int>("pagePoints");
    QTest::addColumn<int>("printPoints");
    QTest::newRow("20 pt") << 20 << 14;
    QTest::newRow("14 pt") << 14 << 14;
    QTest::newRow("8 pt") << 8 << 8;
}

void PrintTextPageTest::printFontIsCappedAtFourteenPoints() {
    QFETCH(int, pagePoints);
    QFETCH(int, printPoints);
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setPointSize(pagePoints);
    font.setBold(true);
    // Only the size may change: the family and bold must survive textPrintFont.
    const QFont printed = textPrintFont(font);
    QCOMPARE(printed.pointSize(), printPoints);
    QCOMPARE(printed.family(), font.family());
    QVERIFY(printed.bold());

    // The printed glyphs really are of that size: compare line heights in the PDF.
    const QString pdf = dir_.filePath(QStringLiteral("size%1.pdf").arg(pagePoints));
    FakeDialogs dialogs;
    dialogs.onExec = acceptToPdf(pdf);
    QVERIFY(
        runPrintCommand(nullptr, dialogs, LanguageTexts{}, textInput({"AAA", "BBB"}, pagePoints)));
    const auto words = pdfWords(pdf);
    // The step is the distance between the top edges of two consecutive lines.
    const double step =
        words.find(QStringLiteral("BBB"))->second.y - words.find(QStringLiteral("AAA"))->second.y;
    // Line step = font height + 4 device units (1200 per inch): about 1.17 x points.
    const double stepPoints = step; // pdftotext reports PDF points
    // The bounds of 1.0 to 1.5 times the point size bracket the roughly 1.17 expected. For the 20
    // pt row, the capped 14 pt gives a step near 16.4; an uncapped 20 pt font would give about
    // 23.4, above 14 × 1.5 = 21.
    QVERIFY2(stepPoints > printPoints * 1.0 && stepPoints < printPoints * 1.5,
             qPrintable(QString::number(stepPoints)));
}

QTEST_MAIN(PrintTextPageTest)
#include "print_text_page_test.moc"
